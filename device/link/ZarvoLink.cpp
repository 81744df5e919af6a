#include "ZarvoLink.h"

#include <algorithm>

ZarvoLink::ZarvoLink (std::function<void (const juce::MidiMessage&)> sender,
                      std::function<bool (const juce::MidiMessage&)> trySender, std::function<void()> idle, ZarvoClock& time)
    : send (std::move (sender)), trySend (std::move (trySender)), becameIdle (std::move (idle)), clock (time)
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
    return jobRunning || ! jobs.empty() || ! outbox.empty() || draining;
}

void ZarvoLink::sendShort (const juce::MidiMessage& message, bool mustArrive, bool deviceBusy)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        const bool earlierWait = ! outbox.empty() || draining;
        if (deviceBusy && ! mustArrive)
            return;
        if (deviceBusy || earlierWait)
        {
            outbox.push_back (message);
            wake.notify_all();
            return;
        }
    }
    if (trySend (message))
        return;
    // The wire is taken (a chunk going out): the link thread sends it once the wire is free.
    std::lock_guard<std::mutex> lock (mutex);
    outbox.push_back (message);
    wake.notify_all();
}

void ZarvoLink::drainOutbox()
{
    std::deque<juce::MidiMessage> taken;
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (outbox.empty())
            return;
        taken.swap (outbox);
        draining = true;
    }
    for (auto& m : taken)
        send (m);
    {
        std::lock_guard<std::mutex> lock (mutex);
        draining = false;
    }
    if (becameIdle)
        becameIdle();
}

bool ZarvoLink::pauseFor (int milliseconds, const std::function<bool()>& cut)
{
    std::unique_lock<std::mutex> lock (mutex);
    return ! clock.waitFor (lock, wake, milliseconds, [&] { return stopRequested || cut(); });
}

void ZarvoLink::wakeUp()
{
    std::lock_guard<std::mutex> lock (mutex);
    wake.notify_all();
}

void ZarvoLink::run()
{
    for (;;)
    {
        drainOutbox();
        Job job;
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this] { return stopRequested || ! jobs.empty() || ! outbox.empty(); });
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

        {
            std::lock_guard<std::mutex> lock (mutex);
            jobRunning = false;
            if (job.makesBusy && busyJobs > 0)
                --busyJobs;
        }
        if (becameIdle)
            becameIdle();
    }
}
