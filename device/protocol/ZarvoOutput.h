#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What a message object needs of the device to answer on its own (acknowledgements, chunks,
// resends): a send on the device's output, if one is open. Safe from any thread.
class ZarvoOutput
{
public:
    // False when no output is open; nothing is sent then.
    virtual bool sendToDevice (const juce::MidiMessage& message) = 0;
    virtual bool isOutputOpen() const = 0;

protected:
    ~ZarvoOutput() = default;
};
