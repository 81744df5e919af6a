/*
 * Builds the single settings upload. The constructor copies the data header into uploadBuffer
 * once, with bytes 6 and 7 set to 63 and 1 for 191; buildUpload calls build(), discarding the
 * message it returns, and packs the block after those 8 bytes.
 */
#include "ZarvoSendRingSettings.h"
#include "SevenBitPacking.h"
#include "ZarvoRingSettings.h"

ZarvoSendRingSettings::ZarvoSendRingSettings() : ZarvoRespondenceMessage (ZarvoSysex::sysexRingSettingsData, true)
{
    auto header = ZarvoSysex::sysexRingSettingsData;
    header[6] = (uint8_t) (ZarvoRingSettings::blockSize & 0x7F);
    header[7] = (uint8_t) ((ZarvoRingSettings::blockSize >> 7) & 0x7F);
    std::copy (header.begin(), header.end(), uploadBuffer.begin());
}

juce::MidiMessage ZarvoSendRingSettings::buildUpload (const uint8_t* block)
{
    build();
    const auto packed = packSevenBit (uploadBuffer.data() + 8, block, (uint32_t) ZarvoRingSettings::blockSize);
    return juce::MidiMessage::createSysExMessage (uploadBuffer.data(), (int) (8 + packed));
}
