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

class ClockedLink : public EmulatedDeviceTest, public ::testing::WithParamInterface<ClockedWait>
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

    void TearDown() override
    {
        if (caller.joinable())
            caller.join();
        EmulatedDeviceTest::TearDown();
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

    DrivenClock clock;
    ZarvoTimings timings;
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
