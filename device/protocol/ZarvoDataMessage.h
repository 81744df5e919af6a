#pragma once

#include "ZarvoRespondenceMessage.h"

#include <atomic>

// A chunked download: one request, then chunks manufacturerId 00 70 63 20 o0 o1 o2 l0 l1 <packed>
// that are unpacked into the payload at their offset and acknowledged with status 0, until the
// end marker manufacturerId 00 70 63 21.
//
// handleMessage runs on the MIDI input thread and acknowledges from there. The payload belongs
// to the message's lock: readers copy it out with readPayload or look at it in withPayload.
//
// Chunks are taken in order only, each with exactly the bytes its length field claims, so a
// transfer succeeds only when the end marker (or its single chunk) finds the whole payload
// arrived. Answers to an earlier request of the same message may still come in: a first chunk
// starts the transfer over (the device answers the latest request last), and any other chunk
// below the next expected offset repeats one already taken and is ignored (neither written nor
// acknowledged). A failure status, another size, a hole, one that claims more than it carries or
// one that would pass the payload's end ends it as failed; a chunk's unclaimed extra bytes are
// dropped. Nothing is ever written outside the payload. A busy reply ends the arming as busy:
// the waiter asks again.
class ZarvoDataMessage : public ZarvoMessage
{
public:
    explicit ZarvoDataMessage (SysexBody request);

    bool handleMessage (const juce::MidiMessage& message) override;

    // A chunk names no request: a whole transfer that comes in after this arming and before
    // its request went out would pass for its answer.
    void answerOnlyOnceSent() override;
    void requestGoesOut() override { requestOut = true; }

    virtual uint8_t* payload() = 0;
    virtual uint32_t payloadSize() const = 0;
    // Read from a chunk body at least dataStart bytes long.
    virtual uint32_t chunkOffset (const SysexView& body) const;
    virtual uint32_t chunkLength (const SysexView& body) const;

    // Writes the pattern index into request bytes 6 and 7 and arms the message (which clears the
    // payload). Sends nothing.
    juce::MidiMessage startRequest (uint16_t patternIndex);

    // Done, and the whole payload arrived with nothing refused.
    bool transferSucceeded() const noexcept { return isDone() && ! hasFailed(); }
    uint32_t bytesReceived() const noexcept { return received.load(); }

    // Copies the payload out under the lock.
    void readPayload (uint8_t* dest, uint32_t size);
    template <typename Fn>
    auto withPayload (Fn&& fn)
    {
        auto held = lock();
        return fn (payload(), payloadSize());
    }

protected:
    void onArm() override;
    void endTransfer (bool ok);
    void traceSize (uint32_t bytes);

    std::atomic<uint32_t> received { 0 };
    ZarvoRespondenceMessage transferReply;
    SysexBody chunkHeader;
    size_t dataStart = 10;
    bool acknowledgeChunks = true;

private:
    // Under the lock: whether the next arming waits for its request to go out.
    bool closeNextArming = false;
    std::atomic<bool> requestOut { true };

    enum class Take { taken, repeat, stale, refused };
    Take takeChunk (const SysexView& body);
};
