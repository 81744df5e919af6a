#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Short-lived detached workers that their owner can wait for before it goes away.
class WorkerSet
{
public:
    ~WorkerSet() { waitForAll(); }

    // Runs fn on a new detached thread. Exceptions that escape fn end the worker quietly.
    void start (std::function<void()> fn)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            ++running;
        }
        std::thread ([this, fn = std::move (fn)]() mutable
                     {
                         try
                         {
                             fn();
                         }
                         catch (...)
                         {
                         }
                         fn = nullptr;   // release what it captured while the owner still exists
                         std::lock_guard<std::mutex> lock (mutex);
                         if (--running == 0)
                             idle.notify_all();
                     })
            .detach();
    }

    void waitForAll()
    {
        std::unique_lock<std::mutex> lock (mutex);
        idle.wait (lock, [this] { return running == 0; });
    }

    // False when a worker still runs after timeoutMs.
    bool waitForAll (int timeoutMs)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return idle.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return running == 0; });
    }

    int numRunning() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return running;
    }

private:
    mutable std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};
