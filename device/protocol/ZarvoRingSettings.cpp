/*
 * Requests the settings block and takes its one data reply. completeOnMatch is off, so the
 * generic-reply matching set in the constructor serves only waiting. handleMessage checks for busy
 * through the inner settingsReply, compares the data header byte by byte, unpacks into received
 * under blockMutex and answers the device with its own status.
 */
#include "ZarvoRingSettings.h"
#include "DebugTrace.h"
#include "SevenBitPacking.h"

ZarvoRingSettings::ZarvoRingSettings() : ZarvoMessage (ZarvoSysex::sysexRingSettingsRequest)
{
    completeOnMatch = false;
    // Only so that waiting works: the handler below does its own matching.
    setExpectedReply (ZarvoSysex::sysexRespondence, { ZarvoSysex::statusIndex });
}

bool ZarvoRingSettings::handleMessage (const juce::MidiMessage& message)
{
    auto held = lock();
    if (! isPending() || isDone())
        return false;
    const auto view = viewOf (message);
    if (! view.whole || view.size < 5)
        return false;

    // settingsReply takes any generic reply; only busy ends this request, the others then fail the
    // header check below, which differs at index 3.
    if (settingsReply.handleMessage (message) && settingsReply.status() == ZarvoSysex::statusBusy)
    {
        endAsBusy();
        return true;
    }

    const auto body = bodyOf (message);
    const SysexBody header = ZarvoSysex::command (ZarvoSysex::ringSettingsData, { 0x00 });
    for (size_t i = 0; i < header.size(); ++i)
    {
        // A body shorter than the header compares -1, which no byte equals, so it fails without
        // reading past its end.
        const int received = i < body.size() ? body[i] : -1;
        if (received != header[i])
        {
            debugTrace ("Error parsing the data header for %s. Expecting 0x%02X, received 0x%02X @ index %d",
                        name.c_str(), header[i], received & 0xFF, (int) i);
            return false;
        }
    }

    // Exactly 191 bytes, announced and carried; anything else is refused and the block kept.
    const bool sizeOk = body.size() == 8 + packedBlockSize && body[6] + 128 * body[7] == (int) blockSize;
    uint8_t replyStatus = ZarvoSysex::statusIllegalDataSize;
    if (sizeOk)
    {
        {
            std::lock_guard<std::mutex> lock (blockMutex);
            unpackSevenBit (received.data(), body.data() + 8, (uint32_t) packedBlockSize);
        }
        replyStatus = 0;
        complete();
    }

    // Sent on both paths: status 0 after a good block, 7 otherwise while the request stays
    // pending.
    sendToDevice (sysexOf (ZarvoSysex::respondence (replyStatus)));
    return true;
}
