// Edits at the edges of a connection: ports that vanish with an upload on its way, edits made
// before or while a connection fetches its first records, and the device's goodbye and its
// user's selection during an upload.
#include "EditingSupport.h"

#include <future>

namespace
{
SysexBody partRequest (uint8_t part, uint16_t pattern)
{
    return ZarvoSysex::command (ZarvoSysex::patternRequest, { part, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
}
SysexBody dataUploadOf (uint16_t pattern)
{
    return ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) });
}

class ConnectionEdges : public EmulatedDeviceTest
{
protected:
    // Most cases hold the device's answers while the user acts: a reply wait that a loaded
    // machine's pauses do not run out, so only the test ends a hold.
    void connect (ZarvoTimings timings = answeringTimings())
    {
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (settled());
    }

    bool settled() { return atRest (10000); }

    std::vector<uint8_t> copyBytes (int p) { return recordBytes (patternInCopy (*zarvo, p)); }
    std::vector<uint8_t> deviceBytes (int p) { return recordBytes (patternOnDevice (*device, p)); }
    uint16_t deviceFilterLevel (int p, int instrument)
    {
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
    const auto wanted = (uint16_t) (deviceFilterLevel (0, 1) ^ 0x0155);

    std::future<void> load;
    if (GetParam().behindALoad)
    {
        device->holdRepliesFrom (partRequest (0, 5));
        load = std::async (std::launch::async, [&] {
            try
            {
                zarvo->requestPattern (5, true);
            }
            catch (const std::exception&)
            {
            }
        });
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    }
    else
    {
        device->holdRepliesFrom (dataUploadOf (0));
    }
    editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set (wanted);
        note (r.data.instruments[1].filterLevel);
    });
    UploadAnswers answers;
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    device->holdReplies (false);   // what it held is lost with the line
    if (load.valid())
        load.get();
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.get().empty(); }));
    EXPECT_EQ (answers.get(), std::vector<bool> { false }) << "cut off by the end of its connection";
    ASSERT_NE (deviceFilterLevel (0, 1), wanted);

    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());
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

TEST_P (FirstDownloads, EditsMadeBeforeTheConnectionHasTheRecordReachTheDevice)
{
    const auto before = patternOnDevice (*device, 0);
    const auto level = (uint16_t) (before.data.instruments[1].filterLevel.get() ^ 0x0155);
    const auto swing = (int8_t) (before.rhythm.swing == 17 ? 18 : 17);

    switch (GetParam())
    {
        case EditMade::beforeTheFirstConnection:
            device->unplug();
            makeDevice (answeringTimings());
            break;
        case EditMade::betweenConnections:
            ASSERT_NO_FATAL_FAILURE (connect());
            device->unplug();
            ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
            break;
        case EditMade::duringTheRhythmPartDownload:
        case EditMade::duringTheDataPartDownload:
            device->holdRepliesFrom (partRequest (GetParam() == EditMade::duringTheDataPartDownload ? 1 : 0, 0));
            makeDevice (answeringTimings());
            ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
            break;
    }

    editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set (level);
        note (r.data.instruments[1].filterLevel);
        r.rhythm.swing = swing;
        note (r.rhythm.swing);
    });
    UploadAnswers answers;
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    ASSERT_TRUE (zarvo->sendRhythmPattern (answers.callback()));

    if (device->isPluggedIn())
        device->holdReplies (false);
    else
        device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());

    const auto after = patternOnDevice (*device, 0);
    EXPECT_EQ (after.data.instruments[1].filterLevel.get(), level);
    EXPECT_EQ (after.rhythm.swing, swing);
    EXPECT_EQ (copyBytes (0), deviceBytes (0)) << "the rest of the record is the device's";
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    ASSERT_TRUE (pumpUntil ([&] { return answers.get().size() == 2; }));
    EXPECT_EQ (answers.get(), (std::vector<bool> { true, true })) << "each caller hears that it went out";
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

        device->reportInstrumentSelected (chosen);
        EXPECT_TRUE (pumpUntil ([&] { return zarvo->selectedInstrument() == chosen; })) << "reached the copy during the upload";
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
