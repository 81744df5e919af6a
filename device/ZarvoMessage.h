#pragma once

#include "ZarvoSysex.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <future>
#include <mutex>
#include <string>

// The base of every request, reply and report of the protocol.
//
// A request is armed by build() and sent by its caller, who then waits with waitForResponse().
// handleMessage() and complete() run on the MIDI input thread; build(), the send and the wait
// on the requesting thread. The flags are atomics and the reply bytes and the promise are
// guarded, so a reader may look at them from any thread; the reply bytes are meaningful after
// waitForResponse() returned true.
class ZarvoMessage
{
public:
    explicit ZarvoMessage (SysexBody request);
    virtual ~ZarvoMessage() = default;

    ZarvoMessage (const ZarvoMessage&) = delete;
    ZarvoMessage& operator= (const ZarvoMessage&) = delete;

    // Arms the message (pending, not done, a fresh promise) and returns the request as one
    // system-exclusive message. Sends nothing.
    virtual juce::MidiMessage build();

    // True when the message took the incoming message.
    virtual bool handleMessage (const juce::MidiMessage& message);

    // Done, no longer pending, the waiter woken.
    virtual void complete();

    // True when the reply (or the whole transfer) completed within the reply timeout. A second
    // wait without a build in between returns false at once, as does waiting on a message that
    // expects no reply. A waiter whose message is built again meanwhile sees a time-out.
    bool waitForResponse();

    // Not pending, not done: a stale request no longer counts as outstanding.
    void disarm();

    // build() again for a resend from the MIDI input thread, but only while the message is still
    // pending: one that its waiter gave up on (disarm, abandon) in the meantime stays unarmed, so
    // a device that keeps answering busy cannot keep it armed for good. False: nothing to send.
    bool rebuildIfPending (juce::MidiMessage& request);
    // Disarms a pending request and wakes its waiter, which sees no reply: the ports it was
    // sent on are gone.
    void abandon();

    bool isDone() const noexcept { return done.load(); }
    bool isPending() const noexcept { return pending.load(); }

    // The byte at the status index of the last reply, and whether the message is done with 0
    // (and was not ended as failed by its own handler).
    uint8_t status() const;
    bool succeeded() const;

    // The reply template with the bytes last received at the variable positions.
    SysexBody replyBytes() const;
    uint8_t replyByte (size_t index) const;

    SysexBody request() const;
    void setReplyTimeout (int milliseconds) noexcept { replyTimeoutMs = milliseconds; }
    int getReplyTimeout() const noexcept { return replyTimeoutMs.load(); }

    const std::string& getName() const noexcept { return name; }

    // The bytes between F0 and F7 of a whole system-exclusive message. Anything else has no
    // body, also a sysex cut short: JUCE's parser hands on a lone F0 (size -1 to
    // getSysExDataSize), or a sysex without its F7, when the next status byte interrupts one.
    struct SysexView
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        bool whole = false;
    };
    static SysexView viewOf (const juce::MidiMessage& message) noexcept;

    // A copy of the body; empty for a message that has none.
    static SysexBody bodyOf (const juce::MidiMessage& message);
    static juce::MidiMessage sysexOf (const SysexBody& body);

protected:
    // The base matching rule: exact length, fixed bytes equal, variable bytes copied in.
    bool matchesAndCapture (const juce::MidiMessage& message);

    void setRequest (SysexBody body);
    void setRequestByte (size_t index, uint8_t value);
    void setExpectedReply (SysexBody body, std::vector<int> variable);
    void armPermanently();   // receive-only: pending for good, never completes on a match

    // Completes the message as failed: done and the waiter woken, but never succeeded().
    void completeAsFailed();
    bool hasFailed() const noexcept { return failed.load(); }

    std::string name;
    bool completeOnMatch = true;

private:
    SysexBody armLocked();   // build's work, under stateMutex; returns the request body

    mutable std::mutex stateMutex;   // guards the bytes and the promise
    SysexBody requestBytes;
    SysexBody expectedReply;
    std::vector<int> variablePositions;
    std::promise<int> promise;
    bool promiseSet = false;
    // Counts armings; a resend (rebuildIfPending) is one that build() did not make.
    uint64_t armings = 0, armingsAtBuild = 0;

    std::atomic<bool> done { false };
    std::atomic<bool> pending { false };
    std::atomic<bool> failed { false };
    std::atomic<int> replyTimeoutMs { 2500 };
};
