#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

// The device object reaches MIDI only through these three interfaces: JuceMidiPorts in the
// program, the emulator's virtual ports in tests and in the emulated application.

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    // Sends at once on the calling thread. A port may be used by one thread at a time; the
    // device object serialises its senders.
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

class MidiInputPort
{
public:
    // Deleting an input stops it first.
    virtual ~MidiInputPort() = default;
    // From start() on, incoming messages reach the callback given at opening, on a thread of the
    // port's own (never inside a sender's call).
    virtual void start() = 0;
    // After stop() returns, no callback is running or will run. Must not be called from the callback.
    virtual void stop() = 0;
};

// Each port is listed with its name and an identifier. The name is what the user sees and what
// the device is found by; the identifier tells one port from another of the same name, so that a
// device unplugged and plugged in again between two looks is not taken for the one still open.
// Ports open by identifier: what is opened is what was listed, or nothing.
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getInputs() = 0;
    // Null when no port has the identifier (any more) or it cannot be opened.
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
};
