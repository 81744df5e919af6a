// Rules of the copy that show only end to end, each as what the device holds afterwards: a step
// note the copy missed is not erased by the next upload, and lands in its own pattern; what the
// link knows the device holds follows the selections it took; a download that a doubt crossed
// is fetched again before use; a rhythm field edited during a load arrives whole; and the quit
// waits for a device that keeps answering and names everything that did not reach one that
// stopped.
//
// Every wait of the device object and the emulated device goes by a clock the test drives: time
// moves only while nothing runs, to the next deadline. A held answer is never given up on, and a
// reply wait ends only when the test lets time run out, however loaded the machine.
#include "DrivenClock.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

SysexBody partRequest (uint8_t part, uint16_t pattern)
{
    return ZarvoSysex::command (ZarvoSysex::patternRequest, { part, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
}

size_t filterLevelAt (int instrument)
{
    return offsetof (_DATA_PATTERN_BODY, instruments) + (size_t) instrument * sizeof (_INSTRUMENT_ENTRY)
           + offsetof (_INSTRUMENT_ENTRY, filterLevel);
}

constexpr size_t tempoAt = offsetof (_RHYTHM_PATTERN_VER2, tempo);

// The step note the tests enter: instrument, note, velocity and start.
constexpr uint8_t noteInstrument = 4, noteNumber = 70, noteVelocity = 100;
constexpr uint16_t noteStart = 480;

template <typename T>
bool isReady (std::future<T>& f)
{
    return f.valid() && f.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

class CopyRulesGuard : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        device->setClock (clock);
        timings = fastTimings();
        timings.clock = &clock;
        // A few busy asks an exchange: a busy device outlasts one exchange in a few steps.
        timings.busyPollMs = 20;
        timings.busyPollCount = 5;
        makeDevice (timings);
        ASSERT_TRUE (driveUntil ([&] { return zarvo->connectionState == ConnectionState::Connected && atRestNow(); }));
    }

    void TearDown() override
    {
        // A test that failed half way may leave a call waiting: the device answers again and time
        // moves on (the quit's bound ends the quit) before the object goes.
        if (zarvo != nullptr && (blocking.valid() || quit.valid()))
        {
            device->holdReplies (false);
            device->setSilent (false);
            driveUntil ([&] { return (! blocking.valid() || isReady (blocking)) && (! quit.valid() || isReady (quit)); });
        }
        if (blocking.valid())
            blocking.wait();
        if (quit.valid())
            quit.wait();
        EmulatedDeviceTest::TearDown();
    }

    // Nothing of the device object, the emulated device or the line between them runs: every
    // thread is free or asleep on the clock, and no message is on its way to the object. The
    // counters read before and after the look tell that nothing started or ended meanwhile.
    bool nothingRuns()
    {
        const auto waitsOnClock = [this] (std::thread::id thread) { return clock.isWaiting (thread); };
        const auto changes = clock.changes();
        const auto handled = bus->messagesHandled();
        const auto pushed = bus->messagesPushed();
        return pushed == handled && ZarvoTestSeam (*zarvo).isStill (waitsOnClock) && clock.allAsleep() && clock.changes() == changes
               && bus->messagesHandled() == handled && bus->messagesPushed() == pushed;
    }

    bool atRestNow() { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }

    // Lets everything run; whenever nothing runs and done does not hold yet, the waiter whose
    // deadline passed is woken, or time moves on to the next deadline.
    bool driveUntil (const std::function<bool()>& done)
    {
        return pumpUntil (
            [&] {
                if (! nothingRuns())
                    return false;
                if (done())
                    return true;
                if (clock.wakeExpired() == DrivenClock::Woke::none)
                    clock.advance (INT64_MAX);
                return false;
            },
            60000);
    }

    bool settle() { return driveUntil ([&] { return atRestNow(); }); }

    // Time passes with nothing said on the line: a wait of the test's own on the clock.
    void letTimePass (int ms)
    {
        const auto until = clock.nowMs() + ms;
        std::mutex mutex;
        std::condition_variable stopped;
        bool stop = false;
        auto waiter = std::async (std::launch::async, [&] {
            std::unique_lock<std::mutex> lock (mutex);
            clock.waitUntil (lock, stopped, until, [&] { return stop; });
        });
        const bool passed = driveUntil ([&] { return isReady (waiter); });
        {
            std::lock_guard<std::mutex> lock (mutex);
            stop = true;
        }
        stopped.notify_all();
        waiter.wait();
        ASSERT_TRUE (passed);
        ASSERT_GE (clock.nowMs(), until);
    }

    // Starts the quit while the link is held, so that what is due waits for it; returns once the
    // quit waits on the clock (or has returned).
    void quitWithTheLinkHeld (const std::function<void()>& meanwhile)
    {
        whileLinkHeld (*zarvo, [&] {
            meanwhile();
            quit = std::async (std::launch::async, [this] { return zarvo->finishAndDisconnect (100 * timings.replyTimeoutMs); });
            // Nothing else waits on the clock while the link is held.
            ASSERT_TRUE (pumpUntil ([&] { return isReady (quit) || ! clock.deadlines().empty(); }, 20000));
        });
    }

    EditResult editFilterLevel (int pattern, int instrument, uint16_t value)
    {
        uint8_t bytes[2];
        setU16 (bytes, value);
        return zarvo->edit (PartRef::data (pattern), filterLevelAt (instrument), bytes, 2, DataPart::Filter);
    }
    EditResult editTempo (int pattern, uint16_t value)
    {
        uint8_t bytes[2];
        setU16 (bytes, value);
        return zarvo->edit (PartRef::rhythm (pattern), tempoAt, bytes, 2);
    }

    int notesOnDevice (int pattern)
    {
        const auto rhythm = patternOnDevice (*device, pattern).rhythm;
        int n = 0;
        for (const auto& e : rhythm.events)
            n += e.inUse != 0 && e.instrument == noteInstrument && e.note == noteNumber && e.start.get() == (int16_t) noteStart;
        return n;
    }
    std::vector<uint8_t> eventsOnDevice (int pattern)
    {
        const auto rhythm = patternOnDevice (*device, pattern).rhythm;
        return std::vector<uint8_t> (bytesOf (rhythm.events), bytesOf (rhythm.events) + sizeof (rhythm.events));
    }
    uint16_t tempoOnDevice (int pattern) { return (uint16_t) patternOnDevice (*device, pattern).rhythm.tempo.get(); }
    uint8_t selectionOnDevice (int pattern) { return patternOnDevice (*device, pattern).data.selectedInstrument; }
    bool copyIsDevice (int pattern) { return recordBytes (patternInCopy (*zarvo, pattern)) == recordBytes (patternOnDevice (*device, pattern)); }

    DrivenClock clock;
    ZarvoTimings timings;
    // A blocking call of the seam, and the quit, run on threads of their own.
    std::future<bool> blocking;
    std::future<std::vector<std::string>> quit;
};

//==============================================================================
struct BadAnswer
{
    const char* name;
    Kind kind;
    int value;
};

void PrintTo (const BadAnswer& a, std::ostream* os) { *os << a.name; }

class AStepNoteWithoutAGoodAnswer : public CopyRulesGuard, public ::testing::WithParamInterface<BadAnswer>
{
};
} // namespace

// The device takes the note, but the rhythm part it answers with never comes whole: the copy
// lacks the note. The tempo's upload carries the whole part, so it must fetch the part first.
TEST_P (AStepNoteWithoutAGoodAnswer, LeavesItsRecordToBeFetchedSoTheNextTempoChangeKeepsTheNote)
{
    const int notesBefore = notesOnDevice (0);
    device->injectFault ({ ZarvoSysex::stepNote, GetParam().kind, GetParam().value, 1 });
    zarvo->sendStepNote (noteNumber, noteInstrument, noteVelocity, noteStart);
    ASSERT_TRUE (settle());
    ASSERT_EQ (notesOnDevice (0), notesBefore + 1) << "the device took the note";

    const auto tempo = (uint16_t) (tempoOnDevice (0) ^ 0x0055);
    ASSERT_EQ (editTempo (0, tempo), EditResult::edited);
    ASSERT_TRUE (settle());

    EXPECT_EQ (notesOnDevice (0), notesBefore + 1) << "the tempo's upload erased the note";
    EXPECT_EQ (tempoOnDevice (0), tempo);
    EXPECT_TRUE (copyIsDevice (0));
}

INSTANTIATE_TEST_SUITE_P (Answers, AStepNoteWithoutAGoodAnswer,
                          ::testing::Values (BadAnswer { "thatEndsEarly", Kind::endTransferEarly, 1 },
                                             BadAnswer { "thatStopsAfterItsFirstChunk", Kind::goSilentAfter, 1 },
                                             BadAnswer { "thatNeverComes", Kind::goSilentAfter, 0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The note is made in pattern 0; the device's user is on 9 when it goes out, so the link first
// brings the device back to 0 with a fetch. The user moves to 9 again while that fetch is out:
// the device is not where the fetch left it, and the note must not go out until it is.
TEST_F (CopyRulesGuard, AStepNoteWhoseBringingBackFetchAReportCrossedLandsInItsOwnPattern)
{
    const int movedTo = 9;
    const int notesBefore = notesOnDevice (0);
    const auto eventsThere = eventsOnDevice (movedTo);

    device->holdRepliesFrom (partRequest (1, 0));
    whileLinkHeld (*zarvo, [&] {
        zarvo->sendStepNote (noteNumber, noteInstrument, noteVelocity, noteStart);
        device->reportCurrentPattern (movedTo);
        ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == movedTo; }));
    });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); })) << "the fetch that brings the device back to 0";
    device->reportCurrentPattern (movedTo);
    ASSERT_TRUE (pumpUntil ([&] { return bus->messagesPushed() == bus->messagesHandled(); })) << "the report reached the link";
    device->holdReplies (false);
    ASSERT_TRUE (settle());

    EXPECT_EQ (notesOnDevice (0), notesBefore + 1) << "the note is in the pattern it was made in";
    EXPECT_TRUE (eventsOnDevice (movedTo) == eventsThere) << "the pattern the device's user moved to took a note";
    EXPECT_TRUE (! ZarvoTestSeam (*zarvo).isPatternLoaded (0) || copyIsDevice (0));
}

//==============================================================================
namespace
{
enum class HeldSelection
{
    madeByTheDevicesUser,
    madeInTheWindowAndTaken,
};

void PrintTo (HeldSelection h, std::ostream* os)
{
    *os << (h == HeldSelection::madeByTheDevicesUser ? "madeByTheDevicesUser" : "madeInTheWindowAndTaken");
}

class ASelectionTheDeviceHolds : public CopyRulesGuard, public ::testing::WithParamInterface<HeldSelection>
{
};
} // namespace

// What the link knows the device holds is what a refused selection falls back to, and what the
// next upload of the data part carries.
TEST_P (ASelectionTheDeviceHolds, IsWhatARefusedSelectionFallsBackToAndWhatTheNextUploadKeeps)
{
    const auto before = selectionOnDevice (0);
    const uint8_t held = before == 7 ? 8 : 7;
    const uint8_t refused = before == 11 ? 12 : 11;

    if (GetParam() == HeldSelection::madeByTheDevicesUser)
        device->reportInstrumentSelected (held);
    else
        zarvo->selectInstrument (held);
    ASSERT_TRUE (settle());
    ASSERT_EQ (selectionOnDevice (0), held);
    ASSERT_EQ (zarvo->selectedInstrument(), held);

    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::answerStatus, 6, 1 });
    zarvo->selectInstrument (refused);
    ASSERT_TRUE (settle());
    EXPECT_EQ (zarvo->selectedInstrument(), held) << "the refused selection fell back to one the device no longer holds";

    ASSERT_EQ (editFilterLevel (0, 1, (uint16_t) (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get() ^ 0x0155)),
               EditResult::edited);
    ASSERT_TRUE (settle());
    EXPECT_EQ (selectionOnDevice (0), held) << "the upload wrote an older selection over the one the device held";
    EXPECT_TRUE (copyIsDevice (0));
}

INSTANTIATE_TEST_SUITE_P (Selections, ASelectionTheDeviceHolds,
                          ::testing::Values (HeldSelection::madeByTheDevicesUser, HeldSelection::madeInTheWindowAndTaken),
                          [] (const auto& info) { return ::testing::PrintToString (info.param); });

//==============================================================================
// The device has sent the data part of the pattern being loaded when its user selects an
// instrument, before the load ends: the link cannot tell where the selection landed, so the
// record is in doubt, and what the load brings lacks the selection. Counted as loaded, the
// record's next upload would go out unfetched and write the older selection over the user's.
TEST_F (CopyRulesGuard, APatternLoadADoubtCrossedDoesNotCountAsLoadedAndItsNextUploadFetchesItFirst)
{
    const int picked = 5;
    const uint8_t chosen = selectionOnDevice (picked) == 9 ? 10 : 9;
    const auto doubtsBefore = ZarvoTestSeam (*zarvo).copy().doubts (picked);

    device->holdRepliesFrom (partRequest (1, (uint16_t) picked));
    ASSERT_TRUE (zarvo->setCurrentPattern (picked));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    device->reportInstrumentSelected (chosen);
    ASSERT_TRUE (pumpUntil ([&] { return ZarvoTestSeam (*zarvo).copy().doubts (picked) != doubtsBefore; })) << "the doubt crossed the load";
    device->holdReplies (false);
    ASSERT_TRUE (settle());
    ASSERT_EQ (zarvo->currentPattern.load(), picked);
    EXPECT_FALSE (ZarvoTestSeam (*zarvo).isPatternLoaded (picked));

    ASSERT_EQ (editFilterLevel (picked, 1, (uint16_t) (patternInCopy (*zarvo, picked).data.instruments[1].filterLevel.get() ^ 0x0155)),
               EditResult::edited);
    ASSERT_TRUE (settle());
    EXPECT_EQ (selectionOnDevice (picked), chosen) << "the upload wrote the older selection over the user's";
    EXPECT_TRUE (copyIsDevice (picked));
}

//==============================================================================
// The tempo is the rhythm part's first field, two bytes. The device's own user changed both
// bytes; the window, still showing the old value, changes only its low byte while the load is
// out. The edit is the whole field: the load puts both bytes back over what the device sent.
TEST_F (CopyRulesGuard, ATempoEditedWhileItsRecordLoadsArrivesWhole)
{
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patterns[0].rhythm.tempo.set (0x1234); return 0; });
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (0, true));
    ASSERT_TRUE (settle());
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patterns[0].rhythm.tempo.set (0x5678); return 0; });

    device->holdRepliesFrom (partRequest (0, 0));
    blocking = std::async (std::launch::async, [&] { return ZarvoTestSeam (*zarvo).requestPattern (0, true); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    const uint16_t wanted = 0x12AB;
    ASSERT_EQ (editTempo (0, wanted), EditResult::edited);
    device->holdReplies (false);
    ASSERT_TRUE (driveUntil ([&] { return isReady (blocking); }));
    EXPECT_TRUE (blocking.get());
    ASSERT_TRUE (settle());

    EXPECT_EQ (tempoOnDevice (0), wanted);
    EXPECT_EQ ((uint16_t) patternInCopy (*zarvo, 0).rhythm.tempo.get(), wanted);
    EXPECT_TRUE (copyIsDevice (0));
}

//==============================================================================
// The device last said something long before the quit, and then answers the settings upload
// busy for longer than one exchange asks. It keeps answering: the quit waits until the choice
// is on the device.
TEST_F (CopyRulesGuard, AQuitLongAfterTheDevicesLastWordWaitsForASettingsChoiceABusyDeviceDelays)
{
    ASSERT_NO_FATAL_FAILURE (letTimePass (10 * timings.replyTimeoutMs));
    const auto chosen = (uint8_t) (settingsOnDevice (*device)[12] ^ 0x15);
    device->injectFault ({ ZarvoSysex::ringSettingsData, Kind::answerStatus, ZarvoSysex::statusBusy, timings.busyAsksAgain() + 5 });

    ASSERT_NO_FATAL_FAILURE (quitWithTheLinkHeld ([&] { ASSERT_EQ (zarvo->editSettings (12, chosen), EditResult::edited); }));
    ASSERT_TRUE (driveUntil ([&] { return isReady (quit); }));

    EXPECT_EQ (quit.get(), std::vector<std::string>()) << "the quit gave up on a device that kept answering";
    EXPECT_EQ (settingsOnDevice (*device)[12], chosen);
    EXPECT_FALSE (zarvo->isOutputOpen());
}

// The device stops answering as the quit begins: its list names each part the user edited.
TEST_F (CopyRulesGuard, AQuitAgainstADeviceThatStoppedAnsweringNamesTheDataPartTheRhythmPartAndTheSettingsBlock)
{
    ASSERT_NO_FATAL_FAILURE (quitWithTheLinkHeld ([&] {
        ASSERT_EQ (editFilterLevel (0, 1, (uint16_t) (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get() ^ 0x0155)),
                   EditResult::edited);
        ASSERT_EQ (editTempo (0, (uint16_t) (patternInCopy (*zarvo, 0).rhythm.tempo.get() ^ 0x0055)), EditResult::edited);
        ASSERT_EQ (zarvo->editSettings (12, (uint8_t) (settingsInCopy (*zarvo)[12] ^ 0x15)), EditResult::edited);
        device->setSilent (true);
    }));
    ASSERT_TRUE (driveUntil ([&] { return isReady (quit); }));

    const auto level = filterLevelAt (1);
    EXPECT_EQ (quit.get(), (std::vector<std::string> { "pattern 1, data part bytes " + std::to_string (level) + "-" + std::to_string (level + 1),
                                                       "pattern 1, rhythm part bytes 0-1", "pad and MIDI settings, bytes 12" }));
    EXPECT_FALSE (zarvo->isOutputOpen());
}
