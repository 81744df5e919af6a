#pragma once

#include "ZarvoOutput.h"
#include "ZarvoRespondenceMessage.h"

#include <atomic>
#include <mutex>

// A chunked download: one request, then chunks manufacturerId 00 70 63 20 o0 o1 o2 l0 l1 <packed>
// that are unpacked into the payload at their offset and acknowledged with status 0, until the
// end marker manufacturerId 00 70 63 21.
//
// handleMessage runs on the MIDI input thread and answers from there (acknowledgements, the
// resend after a busy reply). The payload is guarded: readers copy it out with readPayload.
//
// Chunks are taken in order only, each with exactly the bytes its length field claims, so a
// transfer succeeds only when the end marker (or its single chunk) finds the whole payload
// arrived. A failure status, another size, a chunk out of order (a hole or a repeat), one that
// claims more than it carries or one that would pass the payload's end ends it as failed; a
// chunk's unclaimed extra bytes are dropped. Nothing is ever written outside the payload.
class ZarvoDataMessage : public ZarvoMessage
{
public:
    explicit ZarvoDataMessage (SysexBody request);

    juce::MidiMessage build() override;
    bool handleMessage (const juce::MidiMessage& message) override;

    virtual uint8_t* payload() = 0;
    virtual uint32_t payloadSize() const = 0;
    // Read from a chunk body at least dataStart bytes long.
    virtual uint32_t chunkOffset (const SysexView& body) const;
    virtual uint32_t chunkLength (const SysexView& body) const;

    // Clears the payload, writes the pattern index into request bytes 6 and 7 and arms the
    // message. Sends nothing.
    juce::MidiMessage startRequest (uint16_t patternIndex);

    // Milliseconds since the request was armed or the last chunk arrived.
    int64_t millisecondsSinceActivity() const noexcept;

    // Done, and the whole payload arrived with nothing refused.
    bool transferSucceeded() const noexcept { return isDone() && ! hasFailed(); }
    uint32_t bytesReceived() const noexcept { return received.load(); }

    // Copies the payload out under its lock.
    void readPayload (uint8_t* dest, uint32_t size);
    template <typename Fn>
    auto withPayload (Fn&& fn)
    {
        std::lock_guard<std::mutex> lock (payloadMutex);
        return fn (payload(), payloadSize());
    }

    void setOutput (ZarvoOutput* deviceOutput) noexcept { output = deviceOutput; }

protected:
    void endTransfer (bool ok);
    void traceSize (uint32_t bytes);

    std::atomic<uint32_t> received { 0 };
    ZarvoRespondenceMessage transferReply;
    SysexBody chunkHeader;
    size_t dataStart = 10;
    bool acknowledgeChunks = true;
    ZarvoOutput* output = nullptr;
    std::mutex payloadMutex;

private:
    void clearPayload();
    void noteActivity() noexcept;
    bool takeChunk (const SysexView& body);
    std::atomic<int64_t> lastActivityMs { 0 };
};
