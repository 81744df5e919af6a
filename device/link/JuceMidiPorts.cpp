/*
 * Adapts JUCE's MIDI device classes to the MidiPorts interfaces by wrapping each opened device in
 * a small owning class. Every listing and opening first checks that the sequencer file exists.
 * When it is missing, the listings return empty arrays and the opens return null without reaching
 * ALSA. An atomic flag limits the warning to one line per object.
 */
#include "JuceMidiPorts.h"

#include <cstdio>

namespace
{
// Owns the opened output, so deleting the wrapper closes the device.
class JuceOutput : public MidiOutputPort
{
public:
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

class JuceInput : public MidiInputPort
{
public:
    explicit JuceInput (std::unique_ptr<juce::MidiInput> i) : input (std::move (i)) {}
    // Stops the input before the unique_ptr destroys it, which keeps the MidiInputPort rule that
    // deleting an input stops it first.
    ~JuceInput() override { input->stop(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};
} // namespace

JuceMidiPorts::JuceMidiPorts (juce::File seq) : sequencer (std::move (seq)) {}

bool JuceMidiPorts::haveMidiSystem()
{
    // The file is checked on every call, so a sequencer that appears later is used from the next
    // listing on.
    if (sequencer.exists())
        return true;
    // exchange returns the previous value, so only the first call that finds the file missing
    // prints. The flag never resets, so later absences print nothing.
    if (! saidMissing.exchange (true))
        std::fprintf (stderr, "No MIDI system found (%s is missing): the device cannot be reached.\n",
                      sequencer.getFullPathName().toRawUTF8());
    return false;
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::getOutputs()
{
    return haveMidiSystem() ? juce::MidiOutput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::getInputs()
{
    return haveMidiSystem() ? juce::MidiInput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
}

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput (const juce::String& identifier)
{
    // An empty identifier names no port, so null comes back without asking ALSA.
    if (identifier.isEmpty() || ! haveMidiSystem())
        return nullptr;
    auto output = juce::MidiOutput::openDevice (identifier);
    // A null from openDevice is passed on as null, which MidiPorts defines as not found or not
    // openable.
    if (output == nullptr)
        return nullptr;
    return std::make_unique<JuceOutput> (std::move (output));
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    if (identifier.isEmpty() || ! haveMidiSystem())
        return nullptr;
    auto input = juce::MidiInput::openDevice (identifier, callback);
    if (input == nullptr)
        return nullptr;
    return std::make_unique<JuceInput> (std::move (input));
}
