// The rules the copy keeps against the device when an exchange ends: a refused upload ends only
// the edits it carried, a taken one is what the device holds, a part that crossed a report of
// the device's pattern is not trusted, a busy device is asked again after a pause, and a fetch
// keeps a selection still on its way.
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "LinePorts.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

const SysexBody dataUploadOf0 = ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, 0, 0 });
const SysexBody dataRequestOf0 = ZarvoSysex::command (ZarvoSysex::patternRequest, { 1, 0, 0 });
constexpr uint8_t statusRefused = 8;

class CopyRules : public EmulatedDeviceTest
{
protected:
    // The device holds its answers while the user acts: a reply wait that a loaded machine's
    // pauses do not run out, so only the test ends a hold.
    void SetUp() override
    {
        makeDevice (answeringTimings());
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (settled());
    }

    bool settled() { return atRest (10000); }

    void setFilterLevel (int instrument, uint16_t value)
    {
        editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
            r.data.instruments[instrument].filterLevel.set (value);
            note (r.data.instruments[instrument].filterLevel);
        });
    }
    uint16_t copyLevel (int instrument) { return patternInCopy (*zarvo, 0).data.instruments[instrument].filterLevel.get(); }
    uint16_t deviceLevel (int instrument) { return patternOnDevice (*device, 0).data.instruments[instrument].filterLevel.get(); }
    bool copyIsDevice() { return recordBytes (patternInCopy (*zarvo, 0)) == recordBytes (patternOnDevice (*device, 0)); }
};

size_t offsetOfFilterLevel (int instrument)
{
    return offsetof (_DATA_PATTERN_BODY, instruments) + (size_t) instrument * sizeof (_INSTRUMENT_ENTRY)
           + offsetof (_INSTRUMENT_ENTRY, filterLevel);
}
} // namespace

TEST_F (CopyRules, ARefusedUploadEndsOnlyTheEditsItCarriedAndOneMadeMeanwhileGoesOut)
{
    const auto before1 = deviceLevel (1);
    const auto wanted2 = (uint16_t) (deviceLevel (2) ^ 0x0155);
    device->injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, statusRefused, 1 });
    device->holdRepliesFrom (dataUploadOf0);
    UploadAnswers answers;
    whileLinkHeld (*zarvo, [&] {
        setFilterLevel (1, (uint16_t) (before1 ^ 0x0155));
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

    // While the device holds its refusal, the user edits another field of the same part.
    setFilterLevel (2, wanted2);
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    device->holdReplies (false);
    ASSERT_TRUE (settled());
    ASSERT_TRUE (pumpUntil ([&] { return answers.get().size() == 2; }));

    EXPECT_EQ (answers.get(), (std::vector<bool> { false, true }));
    EXPECT_EQ (deviceLevel (1), before1) << "the refused value did not go out with the later upload";
    EXPECT_EQ (deviceLevel (2), wanted2);
    EXPECT_TRUE (copyIsDevice());
    const auto at = offsetOfFilterLevel (1);
    const auto errors = this->errors();
    const auto refusal = std::find (errors.begin(), errors.end(), "Edit not taken by the device: pattern 1, data part bytes "
                                                                      + std::to_string (at) + "-" + std::to_string (at + 1));
    ASSERT_NE (refusal, errors.end()) << "the refused field is named";
    ASSERT_NE (refusal + 1, errors.end());
    EXPECT_EQ (*(refusal + 1), "Error: data did not send correctly!");
    EXPECT_EQ (std::count_if (errors.begin(), errors.end(), [] (const std::string& e) { return e.rfind ("Edit not taken", 0) == 0; }), 1)
        << "the edit made meanwhile is not among them";
}

TEST_F (CopyRules, ATakenUploadIsWhatALaterRefusalBringsTheFieldBackTo)
{
    const auto first = (uint16_t) (deviceLevel (1) ^ 0x0155);
    setFilterLevel (1, first);
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (settled());
    ASSERT_EQ (deviceLevel (1), first);

    // The next value is refused. The fetch that follows is held, so the copy shows only what the
    // link itself knows of the device by then.
    device->injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, statusRefused, 1 });
    device->holdRepliesFrom (dataRequestOf0);
    setFilterLevel (1, (uint16_t) (first ^ 0x0A0A));
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    EXPECT_EQ (copyLevel (1), first) << "the value the taken upload set, not the one before it";
    device->holdReplies (false);
    ASSERT_TRUE (settled());
    EXPECT_EQ (deviceLevel (1), first);
    EXPECT_TRUE (copyIsDevice());
}

TEST_F (CopyRules, AStepNotesPartThatCrossedAReportOfTheDevicesPatternIsNotWrittenIntoTheCopy)
{
    // Pattern 9 loaded, the window back on 0.
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (9, true));
    ASSERT_TRUE (settled());
    ASSERT_EQ (zarvo->currentPattern.load(), 0);
    const auto before = recordBytes (patternInCopy (*zarvo, 0));

    // The device's user switches to 9 while the note's answer, the rhythm part, is on its way:
    // which pattern took the note, and whose part comes back, is not known.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::stepNote));
    zarvo->sendStepNote (70, 4, 100, 480);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    device->reportCurrentPattern (9);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 9; }));
    device->holdReplies (false);
    ASSERT_TRUE (settled());

    EXPECT_EQ (recordBytes (patternInCopy (*zarvo, 0)), before) << "the part that came back is not taken";
    EXPECT_FALSE (ZarvoTestSeam (*zarvo).isPatternLoaded (0)) << "fetched again before it is used";
}

TEST_F (CopyRules, AFetchKeepsASelectionStillOnItsWay)
{
    const auto chosen = (uint8_t) (zarvo->selectedInstrument() == 5 ? 6 : 5);
    // The copy's selection at the moment the fetch has written the record, before anything after it runs.
    struct SelectionAtFetch : ZarvoListener
    {
        explicit SelectionAtFetch (Zarvo& z) : zarvo (z) {}
        void patternDataChanged() override
        {
            if (seen < 0)
                seen = patternInCopy (zarvo, 0).data.selectedInstrument;
        }
        Zarvo& zarvo;
        std::atomic<int> seen { -1 };
    } atFetch (*zarvo);

    // The fetch is out; the selection waits behind it.
    device->holdRepliesFrom (dataRequestOf0);
    auto load = std::async (std::launch::async, [&] { return ZarvoTestSeam (*zarvo).requestPattern (0, true); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    zarvo->selectInstrument (chosen);
    zarvo->addListener (&atFetch);
    const std::unique_ptr<SelectionAtFetch, std::function<void (SelectionAtFetch*)>> listening (
        &atFetch, [this] (SelectionAtFetch* l) { zarvo->removeListener (l); });
    device->holdReplies (false);
    EXPECT_TRUE (load.get());
    ASSERT_TRUE (settled());

    EXPECT_EQ (atFetch.seen.load(), (int) chosen) << "the fetch put the old selection back";
    EXPECT_EQ (patternOnDevice (*device, 0).data.selectedInstrument, chosen);
    EXPECT_TRUE (copyIsDevice());
}

// The device refuses the pick's load and stays where it was; its user then selects there. A
// refused load moved nothing: the selection is not written into the picked pattern's copy, and
// the pattern the device stayed on shows it or is fetched again before use.
TEST_F (CopyRules, ASelectionAfterARefusedLoadIsNotWrittenIntoThePickedPattern)
{
    const int stayedOn = zarvo->currentPattern.load();
    const int picked = (stayedOn + 5) % Zarvo::patternCount;
    const auto pickedBefore = patternInCopy (*zarvo, picked).data.selectedInstrument;
    const uint8_t chosen = pickedBefore == 7 ? 8 : 7;
    device->injectFault ({ ZarvoSysex::patternRequest, ZarvoEmulatorFault::Kind::answerStatus, 127, -1 });
    ASSERT_TRUE (zarvo->setCurrentPattern (picked));
    ASSERT_TRUE (settled());
    device->clearFaults();

    device->reportInstrumentSelected (chosen);
    ASSERT_TRUE (settled());
    EXPECT_EQ (patternOnDevice (*device, stayedOn).data.selectedInstrument, chosen);
    EXPECT_EQ (patternInCopy (*zarvo, picked).data.selectedInstrument, pickedBefore) << "written where the device never went";
    EXPECT_TRUE (patternInCopy (*zarvo, stayedOn).data.selectedInstrument == chosen || ! ZarvoTestSeam (*zarvo).isPatternLoaded (stayedOn))
        << "the copy of the pattern the device stayed on shows the old selection as loaded";
}

//==============================================================================
TEST (BusyDevice, IsAskedAgainAfterAPauseEachTimeAndTakesTheEditOnceFree)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device (*bus);
    auto timings = answeringTimings();
    timings.busyPollMs = 30;
    // When the device object sent each request for the upload.
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> asked;
    Zarvo zarvo (std::make_shared<LinePorts> (bus, [&] (const juce::MidiMessage& m) {
                     if (m.isSysEx() && ZarvoMessage::bodyOf (m) == dataUploadOf0)
                     {
                         std::lock_guard<std::mutex> lock (mutex);
                         asked.push_back (std::chrono::steady_clock::now());
                     }
                 }),
                 timings);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo.connectionState == ConnectionState::Connected; }, 10000));
    ASSERT_TRUE (pumpUntil ([&] { return zarvo.waitUntilIdle (0) && ! zarvo.isBusy(); }, 10000));

    const int busyAnswers = 10;
    ASSERT_LT (busyAnswers, timings.busyAsksAgain());
    device.injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, ZarvoSysex::statusBusy, busyAnswers });
    const auto wanted = (uint16_t) (device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data.instruments[1].filterLevel.get(); })
                                    ^ 0x0155);
    editCurrentRecord (zarvo, [&] (PatternRecord& r, auto note) {
        r.data.instruments[1].filterLevel.set (wanted);
        note (r.data.instruments[1].filterLevel);
    });
    UploadAnswers answers;
    ASSERT_TRUE (zarvo.sendDataPattern (DataPart::Filter, answers.callback()));
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.get().empty(); }, 10000));

    EXPECT_EQ (answers.get(), std::vector<bool> { true });
    EXPECT_EQ (device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data.instruments[1].filterLevel.get(); }), wanted);
    std::lock_guard<std::mutex> lock (mutex);
    ASSERT_EQ (asked.size(), (size_t) busyAnswers + 1) << "asked until free, within one exchange";
    for (size_t i = 1; i < asked.size(); ++i)
        EXPECT_GE (asked[i] - asked[i - 1], std::chrono::milliseconds (timings.busyPollMs)) << "ask " << i;
}
