// Edits at the edges of a connection: ports that vanish with an upload on its way, edits made
// before or while a connection fetches its first records, the device's goodbye and its user's
// selection during an upload, records that do not stay loaded across a reconnect, a quit right
// after an edit, and a load that meets an edit of a wide field or of the event list.
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "LinePorts.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

// Builds the request for one part of a pattern, with the pattern number split over two 7-bit data
// bytes as MIDI system exclusive requires: low 7 bits first, then the bits above. Pattern 200
// gives 72, then 1. The tests here use part 0 for the rhythm part and part 1 for the data part.
SysexBody partRequest (uint8_t part, uint16_t pattern)
{
    return ZarvoSysex::command (ZarvoSysex::patternRequest, { part, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
}
// Uses the same encoding behind the upload command, with its part byte fixed at 1. This gives the
// exact body of a data-part upload of that pattern, so the emulator can be told to hold its answer
// to it.
SysexBody dataUploadOf (uint16_t pattern)
{
    return ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
}

// Fixture for these edge cases; its helpers compare the program's copy of a record with the
// emulator's memory byte for byte, and read one filter level straight from that memory.
class ConnectionEdges : public EmulatedDeviceTest
{
protected:
    // Most cases hold the device's answers while the user acts: a reply wait that a loaded
    // machine's pauses do not run out, so only the test ends a hold.
    void connect (ZarvoTimings timings = answeringTimings())
    {
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        // An ASSERT inside a helper only returns from the helper, which is why callers wrap
        // connect in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE (settled());
    }

    bool settled() { return atRest (10000); }

    // copyBytes and deviceBytes flatten a record to raw bytes, so one EXPECT_EQ catches a
    // difference in any field, not only the one a test edits.
    std::vector<uint8_t> copyBytes (int p) { return recordBytes (patternInCopy (*zarvo, p)); }
    std::vector<uint8_t> deviceBytes (int p) { return recordBytes (patternOnDevice (*device, p)); }
    uint16_t deviceFilterLevel (int p, int instrument)
    {
        // Reads the emulator's memory directly, not through the link, so it shows what actually
        // reached the device.
        return patternOnDevice (*device, p).data.instruments[instrument].filterLevel.get();
    }
};
} // namespace

//==============================================================================
namespace
{
struct VanishCase
{
    const char* name;
    bool behindALoad;   // else on the wire, the device holding its answer
};

class PortsVanish : public ConnectionEdges, public ::testing::WithParamInterface<VanishCase>
{
};
} // namespace

TEST_P (PortsVanish, AnEditOnItsWayReachesTheDeviceOnceItIsPluggedBackIn)
{
    ASSERT_NO_FATAL_FAILURE (connect());
    // XOR with a nonzero mask always changes the value, so the final check can only pass if the
    // upload landed.
    const auto wanted = (uint16_t) (deviceFilterLevel (0, 1) ^ 0x0155);

    std::future<void> load;
    if (GetParam().behindALoad)
    {
        // Holds the answer to the rhythm-part request of pattern 5 and starts that load on its own
        // thread, so the upload queues behind a load that cannot finish.
        device->holdRepliesFrom (partRequest (0, 5));
        load = std::async (std::launch::async, [&] {
            try
            {
                ZarvoTestSeam (*zarvo).requestPattern (5, true);
            }
            catch (const std::exception&)
            {
            }
        });
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    }
    else
    {
        // Here the hold is on the upload's own command for pattern 0, so the upload itself is on
        // the wire when the line goes.
        device->holdRepliesFrom (dataUploadOf (0));
    }
    editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set (wanted);
        note (r.data.instruments[1].filterLevel);
    });
    UploadAnswers answers;
    // The callback records each answer the upload gets, read back through answers.get().
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

    // Unplugging while the emulator holds leaves the upload unanswered; reaching Idle shows the
    // link saw the ports go.
    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    device->holdReplies (false);   // what it held is lost with the line
    // Joins the load task before the reconnect, so nothing started in the old connection is still
    // running.
    if (load.valid())
        load.get();
    // The upload reports one result, and it is a failure.
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.get().empty(); }));
    EXPECT_EQ (answers.get(), std::vector<bool> { false }) << "cut off by the end of its connection";
    // Before the reconnect the device still has its old value, so the check after plugIn shows the
    // edit was carried into the new connection.
    ASSERT_NE (deviceFilterLevel (0, 1), wanted);

    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());
    // After reconnecting, the pending edit goes up: the value lands, the copy matches the device
    // in every byte, and nothing remains pending.
    EXPECT_EQ (deviceFilterLevel (0, 1), wanted);
    EXPECT_EQ (copyBytes (0), deviceBytes (0));
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
}

INSTANTIATE_TEST_SUITE_P (WhereTheUploadWas, PortsVanish,
                          ::testing::Values (VanishCase { "queuedBehindALoad", true }, VanishCase { "onTheWire", false }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
enum class EditMade
{
    beforeTheFirstConnection,
    betweenConnections,
    duringTheRhythmPartDownload,
    duringTheDataPartDownload,
};

// Gives each case its test name; the trailing empty return only covers values outside the enum.
std::string nameOf (EditMade when)
{
    switch (when)
    {
        case EditMade::beforeTheFirstConnection: return "beforeTheFirstConnection";
        case EditMade::betweenConnections: return "betweenConnections";
        case EditMade::duringTheRhythmPartDownload: return "duringTheRhythmPartDownload";
        case EditMade::duringTheDataPartDownload: return "duringTheDataPartDownload";
    }
    return {};
}

class FirstDownloads : public ConnectionEdges, public ::testing::WithParamInterface<EditMade>
{
};
} // namespace

TEST_P (FirstDownloads, OnlyARecordTheUserHasSeenTakesEditsThatThenReachTheDevice)
{
    // The device's record as it was before any connection, for comparing afterwards.
    const auto before = patternOnDevice (*device, 0);
    // Both new values differ from the device's: XOR with a nonzero mask for the 16-bit level, and
    // 17 or 18 for swing, whichever is not already there.
    const auto level = (uint16_t) (before.data.instruments[1].filterLevel.get() ^ 0x0155);
    const auto swing = (int8_t) (before.rhythm.swing == 17 ? 18 : 17);
    // Loaded once in this run (and so on the screen), or not yet.
    const bool seen = GetParam() == EditMade::betweenConnections;

    switch (GetParam())
    {
        case EditMade::beforeTheFirstConnection:
            // Starts with no device present and builds the object, so the edit comes before any
            // connection exists.
            device->unplug();
            makeDevice (answeringTimings());
            break;
        case EditMade::betweenConnections:
            // One full connection loads record 0, then the line goes; the edit lands between that
            // connection and the next.
            ASSERT_NO_FATAL_FAILURE (connect());
            device->unplug();
            ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
            break;
        case EditMade::duringTheRhythmPartDownload:
        case EditMade::duringTheDataPartDownload:
            // Holds the answer to pattern 0's rhythm-part (0) or data-part (1) request while the
            // object's first connection fetches it, so the edit arrives mid-download.
            device->holdRepliesFrom (partRequest (GetParam() == EditMade::duringTheDataPartDownload ? 1 : 0, 0));
            makeDevice (answeringTimings());
            ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
            break;
    }

    uint8_t levelBytes[2];
    setU16 (levelBytes, level);
    // Offset of instruments[1].filterLevel within the data part: the start of the instrument
    // array, plus one entry to skip instrument 0, plus the field's offset inside an entry.
    const auto levelAt = offsetof (_DATA_PATTERN_BODY, instruments) + sizeof (_INSTRUMENT_ENTRY) + offsetof (_INSTRUMENT_ENTRY, filterLevel);
    // Only the case with a record loaded in an earlier connection accepts the edits; every other
    // case answers notLoaded.
    const auto expected = seen ? EditResult::edited : EditResult::notLoaded;
    EXPECT_EQ (zarvo->edit (PartRef::data (0), levelAt, levelBytes, 2, DataPart::Filter), expected);
    EXPECT_EQ (zarvo->edit (PartRef::rhythm (0), offsetof (_RHYTHM_PATTERN_VER2, swing), &swing, 1), expected);

    // The download cases still have their device plugged in and only need their held answers
    // released; the others plug it back in.
    if (device->isPluggedIn())
        device->holdReplies (false);
    else
        device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());

    const auto after = patternOnDevice (*device, 0);
    // Accepted edits reach the device, and refused ones leave the device's values, so the same two
    // lines check both outcomes.
    EXPECT_EQ (after.data.instruments[1].filterLevel.get(), seen ? level : before.data.instruments[1].filterLevel.get());
    EXPECT_EQ (after.rhythm.swing, seen ? swing : before.rhythm.swing);
    EXPECT_EQ (copyBytes (0), deviceBytes (0)) << "the rest of the record is the device's";
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
}

INSTANTIATE_TEST_SUITE_P (WhenTheEditWasMade, FirstDownloads,
                          ::testing::Values (EditMade::beforeTheFirstConnection, EditMade::betweenConnections,
                                             EditMade::duringTheRhythmPartDownload, EditMade::duringTheDataPartDownload),
                          [] (const auto& info) { return nameOf (info.param); });

//==============================================================================
TEST_F (ConnectionEdges, TheDevicesGoodbyeDuringAnUploadEndsTheConnection)
{
    ASSERT_NO_FATAL_FAILURE (connect());
    device->holdRepliesFrom (dataUploadOf (0));
    editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set ((uint16_t) (r.data.instruments[1].filterLevel.get() ^ 0x0155));
        note (r.data.instruments[1].filterLevel);
    });
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

    device->reportDisconnect();
    // The device's goodbye gives DisconnectedByDevice rather than Idle, and the output closes with
    // it.
    ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice));
    EXPECT_FALSE (zarvo->isOutputOpen());
    EXPECT_FALSE (zarvo->describePendingEdits().empty()) << "the edit it cut off still waits";
    device->holdReplies (false);
}

TEST_F (ConnectionEdges, ASelectionOnTheDeviceDuringAnUploadReachesTheCopyAndStaysOnTheDevice)
{
    ASSERT_NO_FATAL_FAILURE (connect());
    // The device holds its answer to the upload's request, so the upload's bytes follow the
    // selection; or to the upload's end, so they are on the device before it.
    const std::pair<const char*, SysexBody> holds[] = { { "request held", dataUploadOf (0) },
                                                        { "end held", ZarvoSysex::sysexDataEnd } };
    // Both holds run on the same connection, one after the other. chosen is picked anew each
    // round, so it differs from the selection the previous round left.
    for (const auto& [what, heldFrom] : holds)
    {
        SCOPED_TRACE (what);
        const auto chosen = (uint8_t) (zarvo->selectedInstrument() == 17 ? 18 : 17);
        device->holdRepliesFrom (heldFrom);
        editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
            r.data.instruments[1].filterLevel.set ((uint16_t) (r.data.instruments[1].filterLevel.get() ^ 0x0155));
            note (r.data.instruments[1].filterLevel);
        });
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

        // The device reports its user's selection while the upload waits on the held answer.
        device->reportInstrumentSelected (chosen);
        EXPECT_TRUE (pumpUntil ([&] { return zarvo->selectedInstrument() == chosen; })) << "reached the copy during the upload";
        // Once released, the upload must not bring back the selection the copy had when it began:
        // the device keeps chosen, and copy and device agree.
        device->holdReplies (false);
        ASSERT_TRUE (settled());
        EXPECT_EQ (patternOnDevice (*device, 0).data.selectedInstrument, chosen);
        EXPECT_EQ (copyBytes (0), deviceBytes (0));

        // An edit of another field: its upload carries the record as the copy holds it.
        editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
            r.data.instruments[2].filterLevel.set ((uint16_t) (r.data.instruments[2].filterLevel.get() ^ 0x0155));
            note (r.data.instruments[2].filterLevel);
        });
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
        ASSERT_TRUE (settled());
        EXPECT_EQ (patternOnDevice (*device, 0).data.selectedInstrument, chosen) << "the next upload kept it";
        EXPECT_EQ (copyBytes (0), deviceBytes (0));
    }
}

//==============================================================================
TEST_F (ConnectionEdges, ARecordChangedOnTheDeviceWhileItWasUnpluggedIsFetchedAgainBeforeItsUpload)
{
    // Pattern 2 is loaded in the first connection, so the test can show that the loaded state does
    // not outlast it.
    ASSERT_NO_FATAL_FAILURE (connect());
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (2, true));
    ASSERT_TRUE (settled());
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).isPatternLoaded (2));

    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    // Its own user changes pattern 2 meanwhile, in both parts.
    device->withMemory ([] (ZarvoEmulatorMemory& m) {
        auto& p = m.patterns[2];
        p.data.instruments[4].filterLevel.set ((uint16_t) (p.data.instruments[4].filterLevel.get() ^ 0x0101));
        p.rhythm.tempo.set ((int16_t) (p.rhythm.tempo.get() + 10));
        return 0;
    });
    // Snapshot of the offline changes, the values the later upload must not undo.
    const auto changedOffline = patternOnDevice (*device, 2);
    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());
    EXPECT_FALSE (ZarvoTestSeam (*zarvo).isPatternLoaded (2)) << "what was known of it lasted one connection";

    // The device's user moves to pattern 2 and the copy follows, so the edit below applies to that
    // record.
    device->reportCurrentPattern (2);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 2; }));
    ASSERT_TRUE (settled());
    const auto swing = (int8_t) (changedOffline.rhythm.swing == 17 ? 18 : 17);
    editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
        r.rhythm.swing = swing;
        note (r.rhythm.swing);
    });
    ASSERT_TRUE (zarvo->sendRhythmPattern());
    ASSERT_TRUE (settled());

    // Swing is the edit. The tempo and filter level are the device's offline changes in both
    // parts, and they survive the upload; the copy ends equal to the device.
    const auto after = patternOnDevice (*device, 2);
    EXPECT_EQ (after.rhythm.swing, swing);
    EXPECT_EQ (after.rhythm.tempo.get(), changedOffline.rhythm.tempo.get());
    EXPECT_EQ (after.data.instruments[4].filterLevel.get(), changedOffline.data.instruments[4].filterLevel.get());
    EXPECT_EQ (copyBytes (2), deviceBytes (2));
}

//==============================================================================
namespace
{
// The program's proportions, scaled down: a busy device is asked 25 times an exchange, and a
// shutdown that waited only for one exchange would give up after half a second.
ZarvoTimings quitTimings()
{
    auto t = fastTimings();
    t.replyTimeoutMs = 300;
    t.busyPollMs = 20;
    t.busyPollCount = 10;
    return t;
}

enum class QuitAgainst
{
    aDeviceBusyForLongerThanAnExchangeAsks,
    aSlowLine,
};

class Quit : public ConnectionEdges, public ::testing::WithParamInterface<QuitAgainst>
{
protected:
    void SetUp() override
    {
        // The object is built on LinePorts directly instead of through makeDevice. The callback it
        // is given with each MIDI message sleeps perMessageMs whenever slowLine is set: 150 ms,
        // half of quitTimings' 300 ms reply wait.
        zarvo = std::make_unique<Zarvo> (std::make_shared<LinePorts> (bus, [this] (const juce::MidiMessage&) {
                                             if (slowLine)
                                                 std::this_thread::sleep_for (std::chrono::milliseconds (perMessageMs));
                                         }),
                                         quitTimings());
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (settled());
    }

    // Half the reply wait a message: each answer comes in time, and the upload takes three times
    // as long as a shutdown that waited for one exchange would have allowed.
    const int perMessageMs = quitTimings().replyTimeoutMs / 2;
    // Set only in the test body, after SetUp's connection, so connecting runs at full speed.
    std::atomic<bool> slowLine { false };
};
} // namespace

TEST_P (Quit, RightAfterAnEditLetsItReachADeviceThatKeepsAnswering)
{
    // Both the filter level and settings byte 12 get values that differ from the device's, by XOR
    // with nonzero masks.
    const auto level = (uint16_t) (deviceFilterLevel (0, 1) ^ 0x0155);
    const auto chosen = (uint8_t) (settingsOnDevice (*device)[12] ^ 0x15);
    editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set (level);
        note (r.data.instruments[1].filterLevel);
    });
    // Only the data-part upload is started below; the checks after the quit expect the settings
    // byte on the device too.
    editSettingsByte (*zarvo, 12, chosen);

    if (GetParam() == QuitAgainst::aSlowLine)
    {
        slowLine = true;
    }
    else
    {
        // Gives busyAsksAgain() plus 20 busy answers to both uploads, more than one exchange asks.
        // Only a quit that keeps trying past one exchange gets the edits through.
        const int busyAnswers = quitTimings().busyAsksAgain() + 20;
        device->injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, ZarvoSysex::statusBusy, busyAnswers });
        device->injectFault ({ ZarvoSysex::ringSettingsData, Kind::answerStatus, ZarvoSysex::statusBusy, busyAnswers });
    }
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    // finishAndDisconnect blocks, so it runs on its own thread while the test thread pumps until
    // its future is ready, within the same 60000 bound.
    auto quit = std::async (std::launch::async, [&] { return zarvo->finishAndDisconnect (60000); });
    ASSERT_TRUE (pumpUntilReady (quit, 60000));

    // The quit returns descriptions of edits that did not reach the device; empty means every edit
    // did.
    EXPECT_EQ (quit.get(), std::vector<std::string>()) << "nothing left behind";
    EXPECT_EQ (deviceFilterLevel (0, 1), level);
    EXPECT_EQ (settingsOnDevice (*device)[12], chosen);
    EXPECT_FALSE (zarvo->isOutputOpen());
}

INSTANTIATE_TEST_SUITE_P (Against, Quit, ::testing::Values (QuitAgainst::aDeviceBusyForLongerThanAnExchangeAsks, QuitAgainst::aSlowLine),
                          [] (const auto& info) {
                              return std::string (info.param == QuitAgainst::aSlowLine ? "aSlowLine" : "aDeviceBusyForLongerThanAnExchangeAsks");
                          });

TEST_F (ConnectionEdges, AQuitAfterTheDeviceStoppedAnsweringReturnsAndNamesWhatDidNotReachIt)
{
    ASSERT_NO_FATAL_FAILURE (connect (quitTimings()));
    editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set ((uint16_t) (r.data.instruments[1].filterLevel.get() ^ 0x0155));
        note (r.data.instruments[1].filterLevel);
    });
    // The device falls silent after the edit and before its upload.
    device->setSilent (true);
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    auto quit = std::async (std::launch::async, [&] { return zarvo->finishAndDisconnect (60000); });
    // Far less than the bound: only a wait that ran to the bound fails this.
    ASSERT_TRUE (pumpUntilReady (quit, 20000)) << "it waited for a device that no longer answers";
    const auto left = quit.get();
    // rfind with position 0 only matches at the start, so this is a starts-with check on the
    // single leftover description.
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (left[0].rfind ("pattern 1, data part bytes", 0), 0u) << left[0];
}

//==============================================================================
TEST_F (ConnectionEdges, AWideValueEditedWhileItsRecordLoadsArrivesWhole)
{
    ASSERT_NO_FATAL_FAILURE (connect());
    // 0x1234 is written on the device and loaded into the copy, so the copy's high byte is 0x12.
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patterns[0].data.instruments[1].filterLevel.set (0x1234); return 0; });
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (0, true));
    ASSERT_TRUE (settled());
    // The device's own user changes the value; the copy still shows 0x1234 when the load begins.
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patterns[0].data.instruments[1].filterLevel.set (0x5678); return 0; });

    // Holds the answer to the data-part request of pattern 0, so the reload is under way when the
    // edit is made.
    device->holdRepliesFrom (partRequest (1, 0));
    auto load = std::async (std::launch::async, [&] { return ZarvoTestSeam (*zarvo).requestPattern (0, true); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    // Its high byte is the one the copy held: only its low byte differs from what was there.
    const uint16_t wanted = 0x12AB;
    // If only the changed low byte were laid over the freshly loaded 0x5678, the device would end
    // at 0x56AB; both checks below want 0x12AB, the value as edited.
    editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set (wanted);
        note (r.data.instruments[1].filterLevel);
    });
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    device->holdReplies (false);
    // The reload itself succeeds once the hold ends.
    EXPECT_TRUE (load.get());
    ASSERT_TRUE (settled());

    EXPECT_EQ (deviceFilterLevel (0, 1), wanted);
    EXPECT_EQ (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get(), wanted);
}

TEST_F (ConnectionEdges, AnEditInsideTheEventListIsRefusedAndTheDevicesNotesStay)
{
    // A copy of the list may lack notes the device holds: taking the list from it as an edit
    // would erase them. Notes change through step notes only.
    ASSERT_NO_FATAL_FAILURE (connect());
    // A note in event 700 is set on the device before the load, so the device's list holds
    // something an upload of the list could overwrite.
    device->withMemory ([] (ZarvoEmulatorMemory& m) {
        auto& e = m.patterns[0].rhythm.events[700];
        e.inUse = 1;
        e.type = 1;
        e.note = 61;
        return 0;
    });
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (0, true));
    ASSERT_TRUE (settled());
    // Raw bytes of the device's whole event list, read fresh from the emulator on each call.
    const auto listOnDevice = [&] {
        const auto r = patternOnDevice (*device, 0).rhythm;
        return std::vector<uint8_t> (bytesOf (r.events), bytesOf (r.events) + sizeof (r.events));
    };
    const auto notes = listOnDevice();

    const uint8_t inUse = 1;
    // Offset of events[3].inUse, one byte inside the list.
    const auto eventAt = offsetof (_RHYTHM_PATTERN_VER2, events) + 3 * sizeof (_SEQ_EVENT) + offsetof (_SEQ_EVENT, inUse);
    const auto copyBefore = copyBytes (0);
    EXPECT_EQ (zarvo->edit (PartRef::rhythm (0), eventAt, &inUse, 1), EditResult::eventList);
    EXPECT_EQ (zarvo->edit (PartRef::rhythm (0), offsetof (_RHYTHM_PATTERN_VER2, barLength), &inUse, 20), EditResult::eventList)
        << "a span that reaches into the list";
    EXPECT_EQ (copyBytes (0), copyBefore) << "the copy is untouched";

    // A field beside the list goes up with the part, and the device's list with it.
    const uint8_t swing = (uint8_t) (patternInCopy (*zarvo, 0).rhythm.swing == 9 ? 10 : 9);
    // A swing edit beside the list is accepted and uploaded; afterwards the device's list bytes
    // equal those taken before, and swing has the new value.
    EXPECT_EQ (zarvo->edit (PartRef::rhythm (0), offsetof (_RHYTHM_PATTERN_VER2, swing), &swing, 1), EditResult::edited);
    ASSERT_TRUE (settled());
    EXPECT_EQ (listOnDevice(), notes);
    EXPECT_EQ ((uint8_t) patternOnDevice (*device, 0).rhythm.swing, swing);
}
