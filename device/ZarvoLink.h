#pragma once

#include "ZarvoOwnedThread.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <deque>
#include <functional>
#include <string>

// The device object's one link thread: it runs exchanges with the device one at a time, in the
// order they were posted, so no exchange can interleave with, re-arm or see half of another.
//
// Beside the exchanges it keeps the outbox of short messages (notes, transport), which reach the
// device in the order they were made: directly from the caller while the device is free and
// nothing waits in the outbox, otherwise from the link thread between two exchanges.
//
// Threads: post, sendShort, hasBusyWork and isLinkThread may be called from any thread and never
// wait for an exchange. The jobs and the outbox drain run on the link thread.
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

    // requestPending: whether a request message is armed (the device is busy on the wire).
    // send: sends one message on the device's output.
    // pollMs, maxPolls: how the outbox waits for a pending request to end before sending anyway.
    ZarvoLink (std::function<bool()> requestPending, std::function<void (const juce::MidiMessage&)> send,
               int pollMs, int maxPolls);
    ~ZarvoLink() override;

    // False when the key is already queued, or the link is not running.
    bool post (Job job);

    bool isLinkThread() const noexcept { return isOwnThread(); }
    // A busy-making job is queued or running.
    bool hasBusyWork() const;
    // Jobs queued or running, of any kind.
    bool hasWork() const;

    // A short message. While the device is busy (isBusy), one that may be dropped is dropped and
    // one that must arrive waits in the outbox; otherwise it goes out now, unless earlier ones
    // still wait, which it then follows.
    void sendShort (const juce::MidiMessage& message, bool mustArrive, bool deviceBusy);

private:
    void run() override;
    void dropPending() override;
    // Sends what waits in the outbox unless a request is pending (then false, up to maxPolls).
    bool drainOutbox();

    const std::function<bool()> requestPending;
    const std::function<void (const juce::MidiMessage&)> send;
    const int pollMs, maxPolls;

    std::deque<Job> jobs;
    int busyJobs = 0;   // queued or running busy-making jobs
    bool jobRunning = false;

    std::mutex outboxMutex;   // held while an outbox message is sent, so the order holds
    std::deque<juce::MidiMessage> outbox;
    int outboxPolls = 0;
};
