#pragma once

#include "MidiPorts.h"

// The program's ports: ALSA through JUCE's MidiOutput and MidiInput.
class JuceMidiPorts : public MidiPorts
{
public:
    juce::StringArray getOutputNames() override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;
    std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback* callback) override;
};
