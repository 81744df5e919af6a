#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A long-lived thread that its owner starts once and joins when it goes away: the device
// object's link and delivery threads. A subclass runs its loop in run(), sleeps on `wake`
// under `mutex`, and returns once stopRequested is set. Its destructor must call stop().
class ZarvoOwnedThread
{
public:
    virtual ~ZarvoOwnedThread() = default;

    // False when the system cannot make the thread (nothing runs then); true when it runs.
    bool start();
    // Drops what waits (dropPending), lets run() return and joins. Not from the thread itself.
    void stop();
    bool isRunning() const;
    bool isOwnThread() const noexcept { return std::this_thread::get_id() == threadId.load(); }
    std::thread::id ownThread() const noexcept { return threadId.load(); }

protected:
    virtual void run() = 0;
    // Called under mutex when stopping: forget what was not done yet.
    virtual void dropPending() = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    bool running = false;   // under mutex

private:
    std::thread thread;
    std::atomic<std::thread::id> threadId {};
};
