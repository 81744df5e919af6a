#pragma once

#include "ZarvoClock.h"
#include "ZarvoOwnedThread.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <deque>
#include <functional>
#include <string>

// The device object's one link thread: it runs exchanges with the device one at a time, in the
// order they were posted, so no exchange can interleave with, re-arm or see half of another.
// Only this thread arms requests.
//
// Beside the exchanges it keeps the outbox of short messages (notes, transport), which reach the
// device in the order they were made: directly from the caller while the device is free, the
// wire is free and nothing waits in the outbox, otherwise from the link thread between two
// exchanges.
//
// Threads: post, sendShort, hasBusyWork, hasWork, wakeUp and isLinkThread may be called from any
// thread and never wait for an exchange or for the wire. The jobs, the outbox drain and
// pauseFor run on the link thread; becameIdle is called there after every job and drain.
class ZarvoLink : public ZarvoOwnedThread
{
public:
    struct Job
    {
        // A job whose key is already waiting in the queue is not posted again (empty: no key).
        std::string key;
        // Whether the job counts as the device being busy while it waits or runs.
        bool makesBusy = true;
        std::function<void()> run;
    };

    // send: sends one message on the device's output, waiting for the wire if need be.
    // trySend: sends it only when the wire is free at once; false when it did not.
    // becameIdle: told whenever the link may have run out of work.
    ZarvoLink (std::function<void (const juce::MidiMessage&)> send, std::function<bool (const juce::MidiMessage&)> trySend,
               std::function<void()> becameIdle, ZarvoClock& clock);
    ~ZarvoLink() override;

    // False when the key is already queued, or the link is not running.
    bool post (Job job);

    bool isLinkThread() const noexcept { return isOwnThread(); }
    // A busy-making job is queued or running.
    bool hasBusyWork() const;
    // Jobs queued or running, or short messages waiting, of any kind.
    bool hasWork() const;

    // A short message. While the device is busy (deviceBusy), one that may be dropped is dropped
    // and one that must arrive waits in the outbox; otherwise it goes out now, unless earlier ones
    // still wait or the wire is taken, when it follows them from the link thread.
    void sendShort (const juce::MidiMessage& message, bool mustArrive, bool deviceBusy);

    // On the link thread: waits milliseconds, or less once cut() holds (checked at every wakeUp).
    // False when cut short.
    bool pauseFor (int milliseconds, const std::function<bool()>& cut);
    void wakeUp();

private:
    void run() override;
    void dropPending() override;
    void drainOutbox();

    const std::function<void (const juce::MidiMessage&)> send;
    const std::function<bool (const juce::MidiMessage&)> trySend;
    const std::function<void()> becameIdle;
    ZarvoClock& clock;

    std::deque<Job> jobs;
    int busyJobs = 0;   // queued or running busy-making jobs
    bool jobRunning = false;

    std::deque<juce::MidiMessage> outbox;
    bool draining = false;   // the link thread is sending what it took out of the outbox
};
