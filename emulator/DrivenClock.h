#pragma once

#include "ZarvoClock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A clock that a test or the fuzzer drives: time stands still until the driver moves it, which
// the fuzzer does only while nothing runs, to the next deadline some wait of the device object
// (or of the emulated device) goes by. An input then meets the same time-outs, in the same
// places, however fast or loaded the machine is.
//
// The clock knows every wait on it: who waits, until when, and (through the waiter's own lock,
// taken without waiting) whether the waiter would go on now. It never holds a lock of its own
// while it looks at a waiter, so a waiter may enter or leave meanwhile.
class DrivenClock final : public ZarvoClock
{
public:
    int64_t nowMs() const override { return now.load(); }

    // Waits entered and left so far: unchanged over a look, nobody entered or left meanwhile.
    uint64_t changes() const noexcept { return changeCount.load(); }
    // The thread waits on this clock now.
    bool isWaiting (std::thread::id thread) const;
    // Every waiter sleeps and would sleep on: its condition does not hold, nobody holds its lock,
    // and it was not woken for its deadline and still on its way out. One whose condition holds
    // is woken (as a spurious wake-up might), in case nobody told it.
    bool allAsleep() const;
    // Wakes the waiter whose deadline passed first (in the order of the waits, on a tie) and that
    // was not woken yet. busy: there was one, but it was not asleep.
    enum class Woke { none, one, busy };
    Woke wakeExpired();
    // Moves time on to the earliest deadline, at most to `limitMs`: false when time did not move.
    bool advance (int64_t limitMs);
    // The deadlines of the waits on it now, in the order they began.
    std::vector<int64_t> deadlines() const;
    // The waits and their deadlines, for a report.
    std::string describe() const;

protected:
    bool drivenByHand() const override { return true; }
    void enter (Waiter& waiter) override;
    void leave (Waiter& waiter) override;

private:
    struct Entry
    {
        Waiter* waiter = nullptr;   // looked at only under use, while alive
        int64_t deadlineMs = 0;
        std::thread::id thread;
        uint64_t order = 0;
        std::mutex use;       // held while the clock looks at or wakes the waiter
        bool alive = true;    // under use: the waiter has not left
        std::atomic<bool> woken { false };
    };
    std::vector<std::shared_ptr<Entry>> snapshot() const;

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;
    uint64_t nextOrder = 0;
    // Starts far from zero: "never" and "long ago" stay apart from the first moments.
    std::atomic<int64_t> now { 1000000 };
    std::atomic<uint64_t> changeCount { 0 };
};
