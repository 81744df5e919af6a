#pragma once

#include "ZarvoRespondenceMessage.h"

#include <array>

// Uploads the 191-byte settings block as one message manufacturerId 00 70 63 16 00 3F 01
// <219 packed bytes>; the device's generic reply completes it, whatever its status.
class ZarvoSendRingSettings : public ZarvoRespondenceMessage
{
public:
    ZarvoSendRingSettings();

    // Arms the message and returns the upload of the block.
    juce::MidiMessage buildUpload (const uint8_t* block);

private:
    std::array<uint8_t, 382> uploadBuffer {};
};
