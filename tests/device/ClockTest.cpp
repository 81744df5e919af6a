// The link's waits go by the clock in its timings: whoever drives that clock (the fuzzer) decides
// when each of them ends, and nothing ends while it stands still.
#include "DeviceTestSupport.h"
#include "DrivenClock.h"
#include "ZarvoTestSeam.h"

#include <algorithm>
#include <thread>

namespace
{
enum class Wait { reply, busyPause, closeAfterGoodbye };

struct ClockedWait
{
    Wait wait;
    const char* name;
};

void PrintTo (const ClockedWait& w, std::ostream* os) { *os << w.name; }

const ClockedWait clockedWaits[] = {
    { Wait::reply, "TheReplyWait" },
    { Wait::busyPause, "ThePauseBeforeAskingABusyDeviceAgain" },
    { Wait::closeAfterGoodbye, "TheCloseAfterTheDevicesGoodbye" },
};
} // namespace

// A connected device object whose waits go by a clock the test drives.
class ClockedDevice : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        device->setClock (clock);
        timings = fastTimings();
        timings.clock = &clock;
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (atRest());
    }

    // Moves time on, deadline after deadline, until the condition holds.
    bool runUntil (const std::function<bool()>& condition)
    {
        return pumpUntil ([&] {
            clock.advance (INT64_MAX);
            clock.wakeExpired();
            return condition();
        });
    }

    uint8_t deviceSelection (int pattern)
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[(size_t) pattern].data.selectedInstrument; });
    }

    DrivenClock clock;
    ZarvoTimings timings;
};

class ClockedLink : public ClockedDevice, public ::testing::WithParamInterface<ClockedWait>
{
protected:

    void TearDown() override
    {
        if (caller.joinable())
            caller.join();
        ClockedDevice::TearDown();
    }

    // Starts the wait the row names; returns how long it must last.
    int startWait()
    {
        switch (GetParam().wait)
        {
            case Wait::reply:
                device->setSilent (true);
                caller = std::thread ([this] {
                    try
                    {
                        ZarvoTestSeam (*zarvo).requestEffects();
                    }
                    catch (const std::exception&)
                    {
                    }
                });
                return timings.replyTimeoutMs;
            case Wait::busyPause:
                device->injectFault ({ ZarvoSysex::selectInstrument, ZarvoEmulatorFault::Kind::answerStatus, ZarvoSysex::statusBusy, 1 });
                zarvo->selectInstrument (3);
                return timings.busyPollMs;
            case Wait::closeAfterGoodbye:
                device->reportDisconnect();
                return timings.disconnectDelayMs;
        }
        return 0;
    }

    bool ended()
    {
        switch (GetParam().wait)
        {
            case Wait::reply: return errorSaid ("Error receiving Effects!");
            case Wait::busyPause: return device->countReceived (ZarvoSysex::command (ZarvoSysex::selectInstrument, { 3 })) == 2;
            case Wait::closeAfterGoodbye: return ! zarvo->isOutputOpen();
        }
        return false;
    }

    bool errorSaid (const std::string& text)
    {
        const auto all = errors();
        return std::find (all.begin(), all.end(), text) != all.end();
    }

    std::thread caller;
};

TEST_P (ClockedLink, GoesByTheTimingsClock)
{
    const auto startedAt = clock.nowMs();
    const auto lasts = startWait();

    // The wait is on the clock, until its deadline there, and does not end while time stands still.
    ASSERT_TRUE (pumpUntil ([&] {
        const auto d = clock.deadlines();
        return std::find (d.begin(), d.end(), startedAt + lasts) != d.end();
    }));
    EXPECT_FALSE (ended());

    // Time moves on to the deadline: the wait ends, and the link goes on.
    ASSERT_TRUE (pumpUntil ([&] {
        clock.advance (startedAt + lasts);
        clock.wakeExpired();
        return ended();
    }));
    EXPECT_EQ (clock.nowMs(), startedAt + lasts);
}

INSTANTIATE_TEST_SUITE_P (Waits, ClockedLink, ::testing::ValuesIn (clockedWaits),
                          [] (const auto& info) { return std::string (info.param.name); });

// The device answers a selection busy, and its user moves to another pattern before the link asks
// again: asked again there, the selection would land in that pattern and replace the one chosen
// there. It goes back to the pattern it was made for.
TEST_F (ClockedDevice, ABusySelectionGoesBackToItsPatternWhenTheDevicesUserMovedMeanwhile)
{
    const int madeFor = zarvo->currentPattern.load();
    const int movedTo = (madeFor + 7) % Zarvo::patternCount;
    const auto chosenThere = deviceSelection (movedTo);
    const uint8_t selection = chosenThere == 5 ? 6 : 5;
    device->injectFault ({ ZarvoSysex::selectInstrument, ZarvoEmulatorFault::Kind::answerStatus, ZarvoSysex::statusBusy, 1 });
    zarvo->selectInstrument (selection);

    // Busy: the link pauses on the clock before it asks again, and the device's user moves now.
    ASSERT_TRUE (pumpUntil ([&] { return ! clock.deadlines().empty(); }));
    device->reportCurrentPattern ((uint16_t) movedTo);
    ASSERT_TRUE (pumpUntil ([&] { return (int) zarvo->currentPattern.load() == movedTo; }));

    ASSERT_TRUE (runUntil ([&] { return deviceSelection (madeFor) == selection && zarvo->waitUntilIdle (0); }));
    EXPECT_EQ (deviceSelection (movedTo), chosenThere) << "the pattern the device's user moved to keeps its selection";
}
