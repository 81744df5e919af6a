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

TEST_F (LostDevice, ALineGoneDeadIsClosedAtTheBoundthUnansweredRequestAndConnectedAgainOnceItIsBack)
{
    const auto level = flippedFilterLevel();
    editFilterLevel (level);
    const auto sentBefore = bus->wireLog().size();
    device->setLineDead (true);

    // The user asks for the upload again whenever the last one went unanswered, while the link stands.
    for (int asked = 0; asked < 10 && zarvo->connectionState == ConnectionState::Connected; ++asked)
    {
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
        ASSERT_TRUE (drive ([&] { return zarvo->waitUntilIdle (0); }));
    }

    EXPECT_EQ (zarvo->connectionState, ConnectionState::ConnectFailed);
    EXPECT_FALSE (zarvo->isOutputOpen());
    EXPECT_FALSE (zarvo->isInputOpen());
    EXPECT_TRUE (containsLine (errors(), "The device stopped answering: the connection was closed."));
    // As many requests as the bound went out unanswered, then only the goodbye.
    const auto wire = bus->wireLog();
    int requests = 0;
    for (auto m = wire.begin() + (std::ptrdiff_t) sentBefore; m != wire.end(); ++m)
        if (m->isSysEx() && ZarvoMessage::bodyOf (*m) != ZarvoSysex::sysexDisconnect)
            ++requests;
    EXPECT_EQ (requests, timings.unansweredBeforeClosing);
    EXPECT_EQ (zarvo->describePendingEdits().size(), 1u) << "the edit waits for the next connection";

    // The line is back: the next scan connects, and the edit goes out over what the device holds.
    device->setLineDead (false);
    zarvo->timerCallback();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (patternOnDevice (*device, pattern).data.instruments[1].filterLevel.get(), level);
    EXPECT_EQ (onDevice(), inCopy());
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
}

//==============================================================================
namespace
{
// How the device answers one request for the pattern names.
enum class Reply
{
    none,                // not at all
    busy,                // busy, each time it is asked again, until the link gives up
    refusal,             // with a failure status
    slow,                // whole and right, a moment before the link would give up on it
    partOfTheTransfer,   // two chunks, then nothing
    onlyAReport,         // not at all, though the device reports its position meanwhile
};

struct InARowCase
{
    const char* name;
    std::vector<Reply> replies;   // one request each, in order
    int closedAfter;              // the request after which the connection is closed; 0: never
};

void PrintTo (const InARowCase& c, std::ostream* os) { *os << c.name; }

constexpr auto none = Reply::none, busy = Reply::busy, refusal = Reply::refusal, slow = Reply::slow,
               partOfTheTransfer = Reply::partOfTheTransfer, onlyAReport = Reply::onlyAReport;

// Counted for the default bound of four.
const InARowCase inARowCases[] = {
    { "FourWithoutAnswer", { none, none, none, none }, 4 },
    { "BusyBetween", { none, none, none, busy, none, none, none }, 0 },
    { "ARefusalBetween", { none, none, none, refusal, none, none, none }, 0 },
    { "ASlowAnswerBetween", { none, none, none, slow, none, none, none }, 0 },
    { "PartOfATransferBetween", { none, none, none, partOfTheTransfer, none, none, none }, 0 },
    { "BusyEveryTime", { busy, busy, busy, busy, busy }, 0 },
    { "SlowEveryTime", { slow, slow, slow, slow, slow }, 0 },
    { "FourWithoutAnswerAfterAnAnswer", { none, busy, none, none, none, none }, 6 },
    // A device whose output still works may go on reporting while it no longer hears the link.
    { "FourWithOnlyReportsMeanwhile", { onlyAReport, onlyAReport, onlyAReport, onlyAReport }, 4 },
};

class InARow : public LostDevice, public ::testing::WithParamInterface<InARowCase>
{
protected:
    // Asks for the pattern names once, the device answering as given, and returns once the link
    // is at rest again.
    void ask (Reply reply)
    {
        using Kind = ZarvoEmulatorFault::Kind;
        const auto request = ZarvoSysex::patternListRequest;
        device->clearFaults();
        switch (reply)
        {
            case Reply::none:
            case Reply::onlyAReport: device->injectFault ({ request, Kind::staySilent, 0, 1 }); break;
            case Reply::busy:
                device->injectFault ({ request, Kind::answerStatus, ZarvoSysex::statusBusy, 1 + timings.busyAsksAgain() });
                break;
            case Reply::refusal: device->injectFault ({ request, Kind::answerStatus, ZarvoSysex::statusIllegalDataSize, 1 }); break;
            case Reply::partOfTheTransfer: device->injectFault ({ request, Kind::goSilentAfter, 2, 1 }); break;
            case Reply::slow: device->holdRepliesFrom (ZarvoSysex::command (request)); break;
        }

        const auto requestsBefore = device->countReceived (ZarvoSysex::command (request));
        std::atomic<bool> done { false };
        ZarvoTestSeam seam (*zarvo);
        ASSERT_TRUE (seam.postAsBlockingCall ([&] {
            try
            {
                seam.requestPatternNames (false);
            }
            catch (const std::exception&)
            {
            }
            done = true;
        }));
        if (reply == Reply::slow)
        {
            // The request is in and its answer held; the link waits for it until its deadline.
            ASSERT_TRUE (drive ([&] { return device->isHolding(); }));
            ASSERT_TRUE (pumpUntil ([&] { return still(); }));
            const auto deadlines = clock.deadlines();
            ASSERT_FALSE (deadlines.empty());
            clock.advance (*std::min_element (deadlines.begin(), deadlines.end()) - 1);
            device->holdReplies (false);
        }
        if (reply == Reply::onlyAReport)
        {
            ASSERT_TRUE (drive ([&] { return device->countReceived (ZarvoSysex::command (request)) > requestsBefore; }));
            device->reportPosition ((uint16_t) (1 + requestsBefore));
        }
        ASSERT_TRUE (drive ([&] { return done.load() && zarvo->waitUntilIdle (0); }));
    }
};
} // namespace

TEST_P (InARow, TheConnectionClosesAtTheBoundthRequestInARowLeftWithoutAnyAnswer)
{
    ASSERT_EQ (timings.unansweredBeforeClosing, 4) << "the rows count to the default bound";
    const auto& replies = GetParam().replies;
    for (size_t i = 0; i < replies.size(); ++i)
    {
        ASSERT_NO_FATAL_FAILURE (ask (replies[i]));
        const bool closed = GetParam().closedAfter > 0 && (int) i + 1 >= GetParam().closedAfter;
        EXPECT_EQ (zarvo->connectionState, closed ? ConnectionState::ConnectFailed : ConnectionState::Connected)
            << "after request " << i + 1;
        EXPECT_EQ (zarvo->isOutputOpen(), ! closed) << "after request " << i + 1;
        EXPECT_EQ (zarvo->isInputOpen(), ! closed) << "after request " << i + 1;
        if (closed)
            break;
    }
}

INSTANTIATE_TEST_SUITE_P (Replies, InARow, ::testing::ValuesIn (inARowCases),
                          [] (const auto& info) { return std::string (info.param.name); });
