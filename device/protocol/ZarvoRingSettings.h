#pragma once

#include "ZarvoRespondenceMessage.h"

#include <array>
#include <mutex>

// The device's pad and MIDI settings: request manufacturerId 00 70 63 15 00, answered by one
// message manufacturerId 00 70 63 16 00 3F 01 <191 bytes packed into 219>. The editor answers
// that with status 0, or 7 when the size is wrong (the block is then kept as it was).
class ZarvoRingSettings : public ZarvoMessage
{
public:
    static constexpr size_t blockSize = 191;
    static constexpr size_t packedBlockSize = 219;

    ZarvoRingSettings();
    bool handleMessage (const juce::MidiMessage& message) override;

    // Edited in place by the settings overlay on the message thread, under blockMutex (never
    // held while anything is sent).
    std::array<uint8_t, blockSize> ringSettingsBlock {};
    // The last whole block the device sent, written on the MIDI input thread under blockMutex;
    // the link takes it into ringSettingsBlock.
    std::array<uint8_t, blockSize> received {};
    mutable std::mutex blockMutex;

private:
    ZarvoRespondenceMessage settingsReply { {}, false };
};
