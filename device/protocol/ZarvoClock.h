#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>

// The time the device link's waits go by: the reply wait, the pause before asking a busy device
// again, the close after the device's goodbye and a quit's bound. The program runs on the steady
// clock. A clock driven by hand (the fuzzer's) moves only when told to; every wait then tells it
// who waits, until when, and how to look at and wake the waiter, so that it can tell when
// nothing runs and move time on to the next deadline.
class ZarvoClock
{
public:
    virtual ~ZarvoClock() = default;

    virtual int64_t nowMs() const = 0;

    // One wait on a clock driven by hand. Both functions take the waiter's lock without waiting
    // for it, and answer -1 (look) or false (wake) when it is taken: the waiter is not asleep.
    struct Waiter
    {
        int64_t deadlineMs = 0;
        // 1 when the waiter's condition holds, 0 when it does not.
        std::function<int()> look;
        // Wakes the waiter, which then sees the time.
        std::function<bool()> wake;
    };

    // Waits on `condition` under `lock` until `ready` holds or the clock reaches deadlineMs;
    // returns ready().
    template <typename Lock, typename Condition, typename Ready>
    bool waitUntil (Lock& lock, Condition& condition, int64_t deadlineMs, Ready ready)
    {
        if (! drivenByHand())
            return condition.wait_until (lock, std::chrono::steady_clock::time_point (std::chrono::milliseconds (deadlineMs)), ready);

        using Mutex = std::remove_pointer_t<decltype (lock.mutex())>;
        Mutex& mutex = *lock.mutex();
        Waiter waiter;
        waiter.deadlineMs = deadlineMs;
        waiter.look = [&] {
            std::unique_lock<Mutex> held (mutex, std::try_to_lock);
            return held.owns_lock() ? (ready() ? 1 : 0) : -1;
        };
        waiter.wake = [&] {
            {
                // Taken and let go: the waiter is asleep now, or will see the new time.
                std::unique_lock<Mutex> held (mutex, std::try_to_lock);
                if (! held.owns_lock())
                    return false;
            }
            condition.notify_all();
            return true;
        };
        enter (waiter);
        condition.wait (lock, [&] { return ready() || nowMs() >= deadlineMs; });
        leave (waiter);
        return ready();
    }

    template <typename Lock, typename Condition, typename Ready>
    bool waitFor (Lock& lock, Condition& condition, int milliseconds, Ready ready)
    {
        // On the steady clock to the nanosecond: a whole number of milliseconds from now would
        // end the wait up to one early.
        if (! drivenByHand())
            return condition.wait_for (lock, std::chrono::milliseconds (std::max (0, milliseconds)), ready);
        return waitUntil (lock, condition, nowMs() + std::max (0, milliseconds), ready);
    }

    // The steady clock, which the program runs on.
    static ZarvoClock& steady();

protected:
    virtual bool drivenByHand() const { return false; }
    // Called under the waiter's lock, before it sleeps and once it woke.
    virtual void enter (Waiter&) {}
    virtual void leave (Waiter&) {}
};
