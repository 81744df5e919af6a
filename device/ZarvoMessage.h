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
//
// Taking a message and arming go one at a time: a message is taken whole, for the arming it
// arrived under, before the request can be armed again. A reply to a request that was given up
// on, taken while the next request is armed, would otherwise answer (or fill, or move on) the
// next one. Every handleMessage that can complete a request holds takingLock() throughout, and
// so does every arming (build, a resend, and whatever a subclass resets for a new transfer).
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
    // expects no reply. A waiter whose message is built again meanwhile, or sent again after a
    // busy reply (also one sent before the wait began), sees a time-out.
    bool waitForResponse();

    // Not pending, not done: a stale request no longer counts as outstanding.
    void disarm();
    // What build() does, for a resend from the handler: only while still pending, so an exchange
    // that ended (disarmed or abandoned meanwhile) is not started again. Nothing otherwise. The
    // resent request's answer is none for the waiter of the first one.
    std::optional<juce::MidiMessage> rebuildIfPending();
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

    // Held while a message is taken and while the request is armed (see above). Recursive: a
    // handler may resend its request, which arms it again.
    std::unique_lock<std::recursive_mutex> takingLock() const { return std::unique_lock<std::recursive_mutex> (takeMutex); }

    std::string name;
    bool completeOnMatch = true;

private:
    SysexBody armLocked();   // build's work, under stateMutex; returns the request body

    mutable std::recursive_mutex takeMutex;   // taking a message against arming; before stateMutex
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
