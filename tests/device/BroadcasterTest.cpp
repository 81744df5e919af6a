/*
 * Tests two pieces of shared device state: ThreadSafeBroadcaster, which keeps listener pointers
 * and runs a callback on each, and ErrorReporter, which collects error texts. RecordingListener
 * writes its id into a shared vector on each call, so the vector shows which listeners were called
 * and in what order. broadcastPosition runs one broadcast whose callback always lets it go on. The
 * tests cover order and duplicates, stopping early, an empty callback, removal during a broadcast,
 * and removal from another thread while a call is running.
 */
#include "ErrorReporter.h"
#include "ThreadSafeBroadcaster.h"
#include "ZarvoListener.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// Each call appends `me` to the caller's vector, so the vector must outlive every broadcast that
// reaches this listener.
struct RecordingListener : ZarvoListener
{
    explicit RecordingListener (std::vector<int>& log, int id) : calls (log), me (id) {}
    void positionChanged (uint16_t) override { calls.push_back (me); }
    std::vector<int>& calls;
    int me;
};

using Broadcaster = ThreadSafeBroadcaster<ZarvoListener*>;

void broadcastPosition (Broadcaster& b)
{
    // Returning true lets callEach go on to the next listener; the second test shows that a false
    // return stops it.
    b.callEach ([] (ZarvoListener*& l) { l->positionChanged (1); return true; });
}
} // namespace

// Trace: b and a are added, the second b is refused, c is added, a is removed and a second removal
// of a is refused; the list is then b, c, so the log is {2, 3}, in the order the listeners were
// added.
TEST (Broadcaster, CallsListenersInRegistrationOrderAndRefusesDuplicates)
{
    std::vector<int> log;
    RecordingListener a (log, 1), b (log, 2), c (log, 3);
    Broadcaster broadcaster;
    EXPECT_TRUE (broadcaster.addListener (&b));
    EXPECT_TRUE (broadcaster.addListener (&a));
    EXPECT_FALSE (broadcaster.addListener (&b));
    EXPECT_TRUE (broadcaster.addListener (&c));
    EXPECT_TRUE (broadcaster.removeListener (&a));
    EXPECT_FALSE (broadcaster.removeListener (&a));

    broadcastPosition (broadcaster);
    EXPECT_EQ (log, (std::vector<int> { 2, 3 }));
}

TEST (Broadcaster, StopsAtTheFirstCallThatReturnsFalseAndThrowsForAnEmptyFunction)
{
    std::vector<int> log;
    RecordingListener a (log, 1), b (log, 2);
    Broadcaster broadcaster;
    broadcaster.callEach ({});   // no listeners: nothing is called, nothing thrown
    broadcaster.addListener (&a);
    broadcaster.addListener (&b);

    // The first listener returns false, so b is never reached and the log holds only 1.
    broadcaster.callEach ([] (ZarvoListener*& l) { l->positionChanged (0); return false; });
    EXPECT_EQ (log, (std::vector<int> { 1 }));
    // With listeners present, the empty function is actually invoked, so std::bad_function_call
    // comes out of callEach.
    EXPECT_THROW (broadcaster.callEach ({}), std::bad_function_call);
    // The lock was released by the throw: the list still works.
    EXPECT_TRUE (broadcaster.removeListener (&b));
}

TEST (Broadcaster, ListenerMayRemoveItselfAndOthersDuringABroadcast)
{
    Broadcaster broadcaster;
    std::vector<int> log;
    RecordingListener later (log, 2);

    struct SelfRemover : ZarvoListener
    {
        Broadcaster* b = nullptr;
        ZarvoListener* other = nullptr;
        int calls = 0;
        void positionChanged (uint16_t) override
        {
            ++calls;
            // Both removals happen inside the running broadcast: `later` is not called on this
            // pass, and the second broadcast finds an empty list, so `calls` stays at 1.
            b->removeListener (this);
            b->removeListener (other);
        }
    } remover;
    remover.b = &broadcaster;
    remover.other = &later;

    broadcaster.addListener (&remover);
    broadcaster.addListener (&later);
    broadcastPosition (broadcaster);
    broadcastPosition (broadcaster);
    EXPECT_EQ (remover.calls, 1);
    EXPECT_TRUE (log.empty());   // removed before its turn came
}

TEST (Broadcaster, ListenerIsNeverCalledAfterRemoveListenerReturned)
{
    Broadcaster broadcaster;
    struct Slow : ZarvoListener
    {
        std::atomic<bool> removed { false }, calledAfterRemoval { false }, entered { false };
        void positionChanged (uint16_t) override
        {
            entered = true;
            // The pause keeps each call running long enough for removeListener to overlap one.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (removed)
                calledAfterRemoval = true;
        }
    } slow;
    broadcaster.addListener (&slow);

    std::atomic<bool> quit { false };
    std::thread broadcasting ([&] {
        while (! quit)
            broadcastPosition (broadcaster);
    });
    while (! slow.entered)
        std::this_thread::yield();
    broadcaster.removeListener (&slow);
    // `removed` is set only after removeListener returned, so a call that sees it set was made or
    // still running after removal.
    slow.removed = true;
    // Gives the broadcasting thread time for many more broadcasts, which would reach `slow` if it
    // were still listed.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    quit = true;
    broadcasting.join();
    EXPECT_FALSE (slow.calledAfterRemoval);
}

TEST (ErrorReporter, KeepsTextsInOrderUntilCleared)
{
    ErrorReporter errors;
    EXPECT_EQ (errors.getLastError(), "No errors");
    errors.addError ("first");
    errors.addError ("second");
    EXPECT_EQ (errors.getLastError(), "second");

    std::vector<std::string> out { "stale" };
    // getErrors replaces the vector's contents, so "stale" does not survive.
    errors.getErrors (out);
    EXPECT_EQ (out, (std::vector<std::string> { "first", "second" }));

    errors.clearErrors();
    EXPECT_EQ (errors.getLastError(), "No errors");
    errors.getErrors (out);
    EXPECT_TRUE (out.empty());
}
