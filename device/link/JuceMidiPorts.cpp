#include "JuceMidiPorts.h"

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.name);
    return names;
}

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
    ~JuceInput() override { input->stop(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};
} // namespace

juce::StringArray JuceMidiPorts::getOutputNames() { return namesOf (juce::MidiOutput::getAvailableDevices()); }
juce::StringArray JuceMidiPorts::getInputNames() { return namesOf (juce::MidiInput::getAvailableDevices()); }

std::unique_ptr<MidiOutputPort> JuceMidiPorts::openOutput (int index)
{
    const auto devices = juce::MidiOutput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return nullptr;
    auto output = juce::MidiOutput::openDevice (devices[index].identifier);
    if (output == nullptr)
        return nullptr;
    return std::make_unique<JuceOutput> (std::move (output));
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput (int index, juce::MidiInputCallback* callback)
{
    const auto devices = juce::MidiInput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return nullptr;
    auto input = juce::MidiInput::openDevice (devices[index].identifier, callback);
    if (input == nullptr)
        return nullptr;
    return std::make_unique<JuceInput> (std::move (input));
}
