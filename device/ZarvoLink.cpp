#include "ZarvoLink.h"

#include <algorithm>

ZarvoLink::ZarvoLink (std::function<bool()> pending, std::function<void (const juce::MidiMessage&)> sender, int poll,
                      int polls)
    : requestPending (std::move (pending)), send (std::move (sender)), pollMs (std::max (1, poll)), maxPolls (polls)
{
}

ZarvoLink::~ZarvoLink() { stop(); }

void ZarvoLink::dropPending()
{
    // Callers waiting on a dropped job see it as not run; the running job counts until it ends.
    for (auto& job : jobs)
        if (job.makesBusy && busyJobs > 0)
            --busyJobs;
    jobs.clear();
}

bool ZarvoLink::post (Job job)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (! running)
            return false;
        if (! job.key.empty()
            && std::any_of (jobs.begin(), jobs.end(), [&] (const Job& queued) { return queued.key == job.key; }))
            return false;
        if (job.makesBusy)
            ++busyJobs;
        jobs.push_back (std::move (job));
        // Under the lock: once a poster is past it, the object may go away.
        wake.notify_all();
    }
    return true;
}

bool ZarvoLink::hasBusyWork() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return busyJobs > 0;
}

bool ZarvoLink::hasWork() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return jobRunning || ! jobs.empty();
}

void ZarvoLink::sendShort (const juce::MidiMessage& message, bool mustArrive, bool deviceBusy)
{
    {
        std::lock_guard<std::mutex> lock (outboxMutex);
        if (! deviceBusy && outbox.empty())
        {
            send (message);
            return;
        }
        if (deviceBusy && ! mustArrive)
            return;
        outbox.push_back (message);
    }
    // Under the queue's lock, so the link thread cannot be between its look and its sleep.
    std::lock_guard<std::mutex> lock (mutex);
    wake.notify_all();
}

bool ZarvoLink::drainOutbox()
{
    std::lock_guard<std::mutex> lock (outboxMutex);
    if (outbox.empty())
        return true;
    // A request still armed on the wire is given its time; in the end the messages go anyway, as
    // a note left sounding or a sequencer left running is worse than a message the device drops.
    if (requestPending() && outboxPolls < maxPolls)
    {
        ++outboxPolls;
        return false;
    }
    for (auto& m : outbox)
        send (m);
    outbox.clear();
    outboxPolls = 0;
    return true;
}

void ZarvoLink::run()
{
    for (;;)
    {
        const bool outboxWaits = ! drainOutbox();
        Job job;
        {
            std::unique_lock<std::mutex> lock (mutex);
            const auto ready = [this] { return stopRequested || ! jobs.empty(); };
            if (outboxWaits)
                wake.wait_for (lock, std::chrono::milliseconds (pollMs), ready);
            else
                wake.wait (lock, [&] {
                    if (ready())
                        return true;
                    std::lock_guard<std::mutex> outboxLock (outboxMutex);
                    return ! outbox.empty();
                });
            if (stopRequested)
                return;
            if (jobs.empty())
                continue;
            job = std::move (jobs.front());
            jobs.pop_front();
            jobRunning = true;
        }

        try
        {
            if (job.run)
                job.run();
        }
        catch (...)
        {
            // A job records its own failures; nothing may end the link thread.
        }
        job.run = nullptr;   // release what it captured before the link counts as free

        std::lock_guard<std::mutex> lock (mutex);
        jobRunning = false;
        if (job.makesBusy && busyJobs > 0)
            --busyJobs;
    }
}
