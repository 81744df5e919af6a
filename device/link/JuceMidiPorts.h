#pragma once

#include "MidiPorts.h"

#include <atomic>

// The program's ports: ALSA through JUCE's MidiOutput and MidiInput.
//
// On a machine without a MIDI system (no sequencer device) every listing through JUCE would have
// ALSA complain on standard error, at every look for the device. There the ports list and open
// nothing without asking ALSA, and say so once, in one line of their own on standard error. The
// sequencer is looked for at every listing, so one that appears later is used.
//
// Threads: the device object's port scan and connect, on the message thread.
class JuceMidiPorts : public MidiPorts
{
public:
    explicit JuceMidiPorts (juce::File sequencer = juce::File ("/dev/snd/seq"));

    juce::Array<juce::MidiDeviceInfo> getOutputs() override;
    juce::Array<juce::MidiDeviceInfo> getInputs() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;

private:
    bool haveMidiSystem();

    const juce::File sequencer;
    std::atomic<bool> saidMissing { false };
};
