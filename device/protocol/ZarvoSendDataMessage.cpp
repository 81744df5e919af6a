/*
 * Runs a chunked upload from the MIDI input thread. startUpload writes the pattern index and
 * builds the request; each later status 0 makes handleMessage send the next chunk, or the end
 * marker once sent reaches payloadSize, and the uploadDone receiver decides success. sent counts
 * bytes already out and onArm resets it. chunkBuffer keeps the 5 command bytes copied in the
 * constructor and is rewritten from byte 5 for every chunk.
 */
#include "ZarvoSendDataMessage.h"
#include "DebugTrace.h"
#include "SevenBitPacking.h"

#include <algorithm>
#include <cstring>

// A full chunk is 10 header bytes plus 1024 bytes packed into 7-bit groups; it must fit
// chunkBuffer.
static_assert (10 + packedSize (ZarvoSendDataMessage::maxChunk) <= 2058, "a full chunk fits the chunk buffer");

ZarvoSendDataMessage::ZarvoSendDataMessage (SysexBody request) : ZarvoRespondenceMessage (std::move (request), true)
{
    completeOnMatch = false;
    std::copy (ZarvoSysex::sysexDataChunk.begin(), ZarvoSysex::sysexDataChunk.end(), chunkBuffer.begin());
}

void ZarvoSendDataMessage::setPayload (const uint8_t* data, uint32_t size)
{
    auto held = lock();
    // At most payloadSize bytes are copied; a shorter block leaves the rest of the payload as it
    // was.
    std::memcpy (payload(), data, std::min (size, payloadSize()));
}

juce::MidiMessage ZarvoSendDataMessage::startUpload (uint16_t patternIndex)
{
    // Pattern 300 gives 300 & 0x7F = 44 in byte 6 and 300 >> 7 = 2 in byte 7.
    setRequestByte (6, (uint8_t) (patternIndex & 0x7F));
    setRequestByte (7, (uint8_t) ((patternIndex >> 7) & 0x7F));
    return build();
}

void ZarvoSendDataMessage::sendNextChunk()
{
    const auto from = sent.load();
    // A 2500-byte payload goes out as 1024, 1024 and 452 bytes at offsets 0, 1024 and 2048; the
    // offset takes three 7-bit groups, the count two.
    const auto n = std::min (payloadSize() - from, maxChunk);
    chunkBuffer[5] = (uint8_t) (from & 0x7F);
    chunkBuffer[6] = (uint8_t) ((from >> 7) & 0x7F);
    chunkBuffer[7] = (uint8_t) ((from >> 14) & 0x7F);
    chunkBuffer[8] = (uint8_t) (n & 0x7F);
    chunkBuffer[9] = (uint8_t) ((n >> 7) & 0x7F);
    const auto packed = packSevenBit (chunkBuffer.data() + 10, payload() + from, n);
    // Advanced before the send, so the acknowledgement of this chunk already sees it counted.
    sent = from + n;
    sendToDevice (juce::MidiMessage::createSysExMessage (chunkBuffer.data(), (int) (10 + packed)));
}

bool ZarvoSendDataMessage::handleMessage (const juce::MidiMessage& message)
{
    auto held = lock();
    if (! isPending())
        return false;

    if (matchesAndCapture (message))
    {
        const auto st = status();
        if (st == ZarvoSysex::statusBusy && sent.load() == 0)
        {
            endAsBusy();
        }
        else if (st != 0)
        {
            debugTrace ("ERROR sending data! %s", respondenceText().c_str());
            complete();
        }
        else if (sent.load() >= payloadSize())
        {
            noteProgress();
            sendToDevice (sysexOf (ZarvoSysex::sysexDataEnd));
        }
        else
        {
            noteProgress();
            sendNextChunk();
        }
        return true;
    }

    // Anything but the generic reply is tried against uploadDone; a non-match returns false and
    // the message is left unclaimed.
    if (! uploadDone.handleMessage (message))
        return false;   // the device's reports reach their own handlers meanwhile

    // The device cannot hold the block yet: some of it never left.
    const auto bytes = sent.load();
    if (bytes < payloadSize())
    {
        debugTrace ("ERROR sending data! Upload done after %d of %d bytes", (int) bytes, (int) payloadSize());
        completeAsFailed();
    }
    else
    {
        complete();
    }
    return true;
}
