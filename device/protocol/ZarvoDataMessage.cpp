#include "ZarvoDataMessage.h"
#include "DebugTrace.h"
#include "SevenBitPacking.h"

#include <cstring>
#include <utility>

ZarvoDataMessage::ZarvoDataMessage (SysexBody request)
    : ZarvoMessage (request), transferReply (request, false), chunkHeader (ZarvoSysex::sysexDataChunk)
{
    completeOnMatch = false;
    setExpectedReply (ZarvoSysex::sysexDataEnd, {});
}

uint32_t ZarvoDataMessage::chunkOffset (const SysexView& body) const
{
    return body.size < 8 ? 0u : (uint32_t) body.data[5] + 128u * body.data[6] + 16384u * body.data[7];
}

uint32_t ZarvoDataMessage::chunkLength (const SysexView& body) const
{
    return body.size < 10 ? 0u : (uint32_t) (uint16_t) (body.data[8] + 128u * body.data[9]);
}

void ZarvoDataMessage::onArm()
{
    // Under the lock: a late chunk of an abandoned transfer never lands in the state of the next
    // one (its received count over a cleared payload).
    received = 0;
    std::memset (payload(), 0, payloadSize());
    requestOut = ! std::exchange (closeNextArming, false);
}

void ZarvoDataMessage::answerOnlyOnceSent()
{
    auto held = lock();
    closeNextArming = true;
}

juce::MidiMessage ZarvoDataMessage::startRequest (uint16_t patternIndex)
{
    debugTrace ("Creating request for pattern %d: %s (size: %d)", (int) patternIndex, name.c_str(), (int) payloadSize());
    setRequestByte (6, (uint8_t) (patternIndex & 0x7F));
    setRequestByte (7, (uint8_t) ((patternIndex >> 7) & 0x7F));
    return build();
}

void ZarvoDataMessage::readPayload (uint8_t* dest, uint32_t size)
{
    auto held = lock();
    std::memcpy (dest, payload(), std::min (size, payloadSize()));
}

void ZarvoDataMessage::traceSize (uint32_t bytes)
{
    if (bytes == payloadSize())
        debugTrace ("All data received (%d bytes) for %s", (int) bytes, name.c_str());
    else
        debugTrace ("WARNING: Incorrect data size received (%d bytes recv - expecting %d) for %s!",
                    (int) bytes, (int) payloadSize(), name.c_str());
}

void ZarvoDataMessage::endTransfer (bool ok)
{
    if (ok)
        complete();
    else
        completeAsFailed();
}

bool ZarvoDataMessage::handleMessage (const juce::MidiMessage& message)
{
    auto held = lock();
    if (! isPending() || ! requestOut)
        return false;

    // The end marker closes the transfer; it is not acknowledged.
    if (matchesAndCapture (message))
    {
        const auto bytes = received.load();
        // The device answers in order: before this request's first chunk, an end marker closes
        // an older transfer, and the device has yet to answer this one.
        if (bytes == 0)
        {
            debugTrace ("end marker before any chunk of %s: an earlier request's", name.c_str());
            return true;
        }
        traceSize (bytes);
        endTransfer (bytes == payloadSize());
        return true;
    }

    // A generic reply is looked at before the header length, since a header may be longer
    // than the reply (the effects reply's is).
    if (transferReply.handleMessage (message))
    {
        const auto status = transferReply.status();
        if (status == ZarvoSysex::statusBusy)
        {
            endAsBusy();
            return true;
        }
        if (status != 0)
        {
            debugTrace ("Respondence received: %s. Completing request", transferReply.respondenceText().c_str());
            endTransfer (false);
            return true;
        }
        // Status 0 is no chunk: it fails the header test below and goes on to the next receiver.
    }

    const auto body = viewOf (message);
    if (! body.whole || body.size < chunkHeader.size())
        return false;

    for (size_t i = 0; i < chunkHeader.size(); ++i)
    {
        if (body.data[i] != chunkHeader[i])
        {
            debugTrace ("Error parsing the data header for %s. Expecting 0x%02X, received 0x%02X @ index %d",
                        name.c_str(), chunkHeader[i], body.data[i], (int) i);
            return false;
        }
    }

    if (body.size < dataStart)
        return false;   // too short to hold its own offset and length

    switch (takeChunk (body))
    {
        case Take::refused: endTransfer (false); return true;
        case Take::repeat:
        case Take::stale:   return true;
        case Take::taken:   break;
    }

    if (! acknowledgeChunks)
    {
        const auto bytes = received.load();
        traceSize (bytes);
        endTransfer (bytes == payloadSize());
        return true;
    }

    noteProgress();
    sendToDevice (sysexOf (ZarvoSysex::respondence (0)));
    return true;
}

ZarvoDataMessage::Take ZarvoDataMessage::takeChunk (const SysexView& body)
{
    const auto offset = chunkOffset (body);
    const auto length = chunkLength (body);
    const auto carried = unpackedSize ((uint32_t) (body.size - dataStart));
    const auto expected = received.load();

    if (offset == 0 && expected > 0)
    {
        // A transfer's first chunk again: the answer to the latest request, which the device
        // sends after every older one's. What came before it belonged to an older request.
        debugTrace ("chunk at 0 starts %s over (%d bytes taken before)", name.c_str(), (int) expected);
        std::memset (payload(), 0, payloadSize());
        received = 0;
        return takeChunk (body);
    }
    if (offset < expected)
    {
        debugTrace ("chunk at %d repeats one taken (expecting %d) for %s", (int) offset, (int) expected, name.c_str());
        return Take::repeat;
    }
    if (expected == 0 && offset != 0)
    {
        // A transfer starts at 0: a chunk further on is the rest of an earlier request's answer,
        // and this request is still to be answered.
        debugTrace ("chunk at %d before the first of %s: an earlier request's", (int) offset, name.c_str());
        return Take::stale;
    }
    if (offset != expected)
    {
        debugTrace ("WARNING: chunk at %d out of order (expecting %d) for %s!", (int) offset, (int) expected, name.c_str());
        return Take::refused;
    }
    if (length > carried)
    {
        debugTrace ("WARNING: chunk at %d claims %d bytes but carries %d for %s!", (int) offset, (int) length,
                    (int) carried, name.c_str());
        return Take::refused;
    }
    if ((uint64_t) offset + length > payloadSize())
    {
        debugTrace ("WARNING: chunk at %d of %d bytes passes the end of %s (%d bytes)!", (int) offset, (int) length,
                    name.c_str(), (int) payloadSize());
        return Take::refused;
    }

    // Exactly the claimed bytes: the packed length of `length` unpacks to `length`.
    unpackSevenBit (payload() + offset, body.data + dataStart, packedSize (length));
    received = offset + length;
    return Take::taken;
}
