// The link notices a device it lost though its port names stayed: one plugged in again between
// two scans (new ports under the same names), and a line that went dead with the ports still
// listed. Each runs on a clock the test drives, and the test runs each scan itself, so nothing
// here ends by a time-out that a loaded machine brought early or late.
#include "DrivenClock.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"

#include <thread>

namespace
{
SysexBody dataUploadOf (uint16_t pattern)
{
    return ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
}

class LostDevice : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        bus->keepWireLog();
        device->setClock (clock);
        timings = fastTimings();
        timings.clock = &clock;
        // Only the constructor's scan comes on its own; the test runs every later one itself.
        timings.scanIntervalMs = 600000;
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (atRest());
        pattern = zarvo->currentPattern.load();
    }

    // Nothing runs: no message on its way either way, the device object's threads free or asleep
    // on the clock, and every wait on the clock asleep. Looked at twice, with nothing moving between.
    bool still()
    {
        const auto waitsOnClock = [this] (std::thread::id t) { return clock.isWaiting (t); };
        const auto changes = clock.changes();
        const auto pushed = bus->messagesPushed(), handled = bus->messagesHandled();
        return pushed == handled && ZarvoTestSeam (*zarvo).isStill (waitsOnClock) && clock.allAsleep()
               && clock.changes() == changes && bus->messagesPushed() == pushed && bus->messagesHandled() == handled;
    }

    // Lets the device object go on until done holds, moving the clock to the next deadline only
    // while nothing runs: a wait ends by its time-out only where no answer was on its way.
    bool drive (const std::function<bool()>& done)
    {
        return pumpUntil ([&] {
            if (done())
                return true;
            if (still() && clock.wakeExpired() == DrivenClock::Woke::none)
                clock.advance (INT64_MAX);
            return done();
        }, 30000);
    }

    uint16_t flippedFilterLevel() { return (uint16_t) (patternOnDevice (*device, pattern).data.instruments[1].filterLevel.get() ^ 0x0155); }

    void editFilterLevel (uint16_t level)
    {
        editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
            r.data.instruments[1].filterLevel.set (level);
            note (r.data.instruments[1].filterLevel);
        });
    }

    std::vector<uint8_t> onDevice() { return recordBytes (patternOnDevice (*device, pattern)); }
    std::vector<uint8_t> inCopy() { return recordBytes (patternInCopy (*zarvo, pattern)); }

    DrivenClock clock;
    ZarvoTimings timings;
    int pattern = 0;
};
} // namespace

TEST_F (LostDevice, OnePluggedInAgainBetweenTwoScansIsConnectedAgainAndGetsTheEditMadeBeforeIt)
{
    const auto level = flippedFilterLevel();
    // The edit's upload is on the wire, the device holding its answer, when the cable comes out.
    device->holdRepliesFrom (dataUploadOf ((uint16_t) pattern));
    editFilterLevel (level);
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    const auto identities = device->countReceived (ZarvoSysex::identityRequest);

    // Out and in again before the next scan: the same names, new ports.
    device->replug();
    zarvo->timerCallback();

    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (ZarvoSysex::identityRequest) == identities + 1; }))
        << "the scan took the new ports for the ones it had open";
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (patternOnDevice (*device, pattern).data.instruments[1].filterLevel.get(), level);
    EXPECT_EQ (onDevice(), inCopy());
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    EXPECT_TRUE (zarvo->isOutputOpen());
    EXPECT_TRUE (zarvo->isInputOpen());
}
