#pragma once

#include "ZarvoListener.h"
#include "ZarvoMessage.h"

// Receive-only messages for what the device reports on its own. Each listens for as long as it
// lives; its handler runs on the MIDI input thread and tells the device object.

class ZarvoDisconnectRecv : public ZarvoMessage
{
public:
    explicit ZarvoDisconnectRecv (ZarvoListener& deviceOwner);
    bool handleMessage (const juce::MidiMessage& message) override;

private:
    ZarvoListener& owner;
};
