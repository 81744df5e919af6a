#pragma once

#include "ZarvoClock.h"
#include "ZarvoOutput.h"
#include "ZarvoSysex.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The base of every request, reply and report of the protocol.
//
// A request is armed by build() and sent by its caller, who then waits for the answer to that
// arming with awaitAnswer(). Each arming is a generation of its own: a waiter only ever sees the
// answer to the arming it waits for, and a message taken under one arming can never act on the
// next, because taking a message and arming hold the same lock.
//
// Threads: handleMessage() and complete() run on the MIDI input thread, and a handler may answer
// the device from there (acknowledgements, chunks) while it holds the lock; build(), the send and
// the wait run on the device object's link thread. The window only reads the flags, which are
// atomics; the reply bytes are read by the link thread.
class ZarvoMessage
{
public:
    // What became of one arming.
    enum class Answer
    {
        replied,     // the reply or the whole transfer arrived (possibly with a failure status)
        busy,        // the device answered busy: ask again later
        noReply,     // nothing within the reply timeout, or armed again meanwhile
        abandoned,   // the ports it was sent on closed
    };

    explicit ZarvoMessage (SysexBody request);
    virtual ~ZarvoMessage() = default;

    ZarvoMessage (const ZarvoMessage&) = delete;
    ZarvoMessage& operator= (const ZarvoMessage&) = delete;

    // Arms the message (a new generation: pending, not done) and returns the request as one
    // system-exclusive message. Sends nothing.
    virtual juce::MidiMessage build();

    // True when the message took the incoming message.
    virtual bool handleMessage (const juce::MidiMessage& message);

    // Around one exchange: the next arming takes nothing until its request goes out, since no
    // answer to it can come before. What comes in between answers an older request that was
    // given up. Messages whose answers name nothing that tells them apart keep to this.
    virtual void answerOnlyOnceSent() {}
    virtual void requestGoesOut() {}

    // Done, no longer pending, the waiter woken. Called under the lock by the handlers.
    virtual void complete();

    // The generation of the latest arming.
    uint64_t armedGeneration() const;
    // Waits for the answer to the given arming (by default the latest), at most the reply
    // timeout from the request or from the transfer's last step. Only one wait per arming: a second one, one for an arming that is no longer the
    // latest, or one on a message that expects no reply, answers noReply at once.
    Answer awaitAnswer();
    Answer awaitAnswer (uint64_t arming);
    // awaitAnswer() == replied.
    bool waitForResponse();

    // A request still pending is no longer: a stale one does not count as outstanding. What an
    // answered arming received stays readable.
    void disarm();
    // Ends a pending request and wakes its waiter, which sees abandoned: the ports it was sent on
    // are gone. A receive-only message keeps listening.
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
    // The clock the reply wait goes by; set before any wait.
    void setClock (ZarvoClock& c) noexcept { clock = &c; }

    // Where a message that answers the device on its own sends (acknowledgements, chunks).
    void setOutput (ZarvoOutput* deviceOutput) noexcept { output = deviceOutput; }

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
    using Lock = std::unique_lock<std::recursive_mutex>;
    // Held while a message is taken and while the message is armed. Recursive, so that a handler
    // may call the public accessors.
    Lock lock() const { return Lock (mutex); }

    // The base matching rule: exact length, fixed bytes equal, variable bytes copied in.
    bool matchesAndCapture (const juce::MidiMessage& message);

    // Called under the lock by build(): a subclass resets what belongs to one arming.
    virtual void onArm() {}

    void setRequest (SysexBody body);
    void setRequestByte (size_t index, uint8_t value);
    void setExpectedReply (SysexBody body, std::vector<int> variable);
    void armPermanently();   // receive-only: pending for good, never completes on a match

    // A transfer moved on (a chunk taken, an acknowledgement answered): its waiter's time for the
    // next answer starts again, so a long transfer over a slow line is not cut short.
    void noteProgress();
    // Completes the message as failed: done and the waiter woken, but never succeeded().
    void completeAsFailed();
    // The device answered busy: the arming ends, and its waiter asks again.
    void endAsBusy();
    bool hasFailed() const noexcept { return failed.load(); }

    // Sends on the device's output, if one was given; false when nothing went out.
    bool sendToDevice (const juce::MidiMessage& message) const { return output != nullptr && output->sendToDevice (message); }
    bool outputIsOpen() const { return output != nullptr && output->isOutputOpen(); }

    std::string name;
    bool completeOnMatch = true;

private:
    enum class State { idle, pending, done, busy, abandoned };
    void setState (State s);   // under the lock; wakes the waiter

    mutable std::recursive_mutex mutex;
    std::condition_variable_any answered;
    SysexBody requestBytes;
    SysexBody expectedReply;
    std::vector<int> variablePositions;
    State state = State::idle;
    uint64_t generation = 0;         // armings so far
    uint64_t waitedGeneration = 0;   // the arming last waited for
    uint64_t progress = 0;           // steps of the transfer so far
    bool permanent = false;
    ZarvoOutput* output = nullptr;

    std::atomic<bool> done { false };
    std::atomic<bool> pending { false };
    std::atomic<bool> failed { false };
    std::atomic<int> replyTimeoutMs { 2500 };
    ZarvoClock* clock = &ZarvoClock::steady();
};
