#include "ZarvoRelay.h"

#include <algorithm>
#include <utility>

ZarvoRelay::ZarvoRelay (std::function<void (uint8_t)> selected, std::function<void (int)> transported,
                        std::function<void()> idle, ZarvoClock& time)
    : deliverSelection (std::move (selected)), deliverTransport (std::move (transported)), becameIdle (std::move (idle)),
      clock (time)
{
}

ZarvoRelay::~ZarvoRelay() { stop(); }

void ZarvoRelay::dropPending()
{
    selection.reset();
    transport.reset();
    delayed = nullptr;
}

void ZarvoRelay::postSelection (uint8_t instrument)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        selection = instrument;
        wake.notify_all();   // under the lock: once a poster is past it, the object may go away
    }
}

void ZarvoRelay::postTransport (int value)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        transport = value;
        wake.notify_all();
    }
}

void ZarvoRelay::postDelayed (int delayMs, std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        delayed = std::move (fn);
        delayedAtMs = clock.nowMs() + std::max (0, delayMs);
        wake.notify_all();
    }
}

bool ZarvoRelay::hasWork() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return delivering || selection || transport || delayed;
}

void ZarvoRelay::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        const auto ready = [this] {
            return stopRequested || selection || transport || (delayed && clock.nowMs() >= delayedAtMs);
        };
        // One wait at a time, then look again: a delayed job posted meanwhile sets a deadline.
        if (! ready())
        {
            if (delayed)
            {
                // A job posted meanwhile with a new deadline ends this wait: its own begins.
                const auto until = delayedAtMs;
                clock.waitUntil (lock, wake, until,
                                 [&] { return stopRequested || selection || transport || ! delayed || delayedAtMs != until; });
            }
            else
                wake.wait (lock);
            continue;
        }
        if (stopRequested)
            return;

        auto s = std::exchange (selection, std::nullopt);
        auto t = std::exchange (transport, std::nullopt);
        std::function<void()> due;
        if (delayed && clock.nowMs() >= delayedAtMs)
            due = std::exchange (delayed, nullptr);

        delivering = true;
        lock.unlock();
        try
        {
            if (s)
                deliverSelection (*s);
            if (t)
                deliverTransport (*t);
            if (due)
                due();
        }
        catch (...)
        {
            // A listener that throws must not end the delivery of the reports after it.
        }
        lock.lock();
        delivering = false;
        // Whoever waits for the object at rest looks again.
        if (becameIdle && ! selection && ! transport && ! delayed)
        {
            lock.unlock();
            becameIdle();
            lock.lock();
        }
    }
}
