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

class MidiPorts
{
public:
    virtual ~MidiPorts() = default;
    virtual juce::StringArray getOutputNames() = 0;
    virtual juce::StringArray getInputNames() = 0;
    // Null when the index is out of range or the port cannot be opened.
    virtual std::unique_ptr<MidiOutputPort> openOutput (int index) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback* callback) = 0;
};
