#pragma once

#include "ZarvoRespondenceMessage.h"
#include "ZarvoResponseOnlyMessage.h"

#include <array>
#include <atomic>

// A chunked upload: after the device accepts the request with status 0, every further status 0
// brings the next chunk of at most 1024 bytes, then the end marker; the device's upload-done
// message completes it. A non-zero status, or an upload-done before every byte went out, ends it
// at once as failed (succeeded() is then false); only a busy answer to the request itself, before
// any chunk went out, ends the arming as busy, to be asked again.
//
// handleMessage runs on the MIDI input thread and sends the chunks from there, under the
// message's lock, so an acknowledgement of an upload given up on never sends a chunk of the next
// one. While the upload is pending it takes only its own messages: the device's reports, its
// goodbye and its user's selections reach their handlers whatever is in flight.
class ZarvoSendDataMessage : public ZarvoRespondenceMessage
{
public:
    static constexpr uint32_t maxChunk = 1024;

    explicit ZarvoSendDataMessage (SysexBody request);

    bool handleMessage (const juce::MidiMessage& message) override;

    virtual uint8_t* payload() = 0;
    virtual uint32_t payloadSize() const = 0;

    // Copies the block into the payload under the lock (after a message being taken).
    void setPayload (const uint8_t* data, uint32_t size);

    // Writes the pattern index into request bytes 6 and 7 and arms the message. Sends nothing.
    juce::MidiMessage startUpload (uint16_t patternIndex);

    uint32_t bytesSent() const noexcept { return sent.load(); }

protected:
    void onArm() override { sent = 0; }

private:
    void sendNextChunk();

    std::atomic<uint32_t> sent { 0 };
    // Allocated once: the MIDI input thread writes into it while an upload runs.
    std::array<uint8_t, 2058> chunkBuffer {};
    ZarvoResponseOnlyMessage uploadDone { ZarvoSysex::sysexUploadDone };
};
