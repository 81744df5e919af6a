// What the user did reaches the device, or the user sees that it did not: edits made while an
// upload or a load runs, the settings block the same, follow-ups that fail, selections the device
// refuses, and replies that an earlier attempt still brings in.
#include "DeviceTestSupport.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "LinePorts.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

class CopyInStep : public ConnectedDeviceTest
{
protected:
    bool atRest()
    {
        return pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }, 10000);
    }

    // Edits the current record as a panel does: each field written is one edit, and its upload
    // is due at once.
    template <typename Edit>
    void edit (Edit&& change)
    {
        editCurrentRecord (*zarvo, std::forward<Edit> (change));
    }

    // The pattern loaded, and the window back on pattern 0 with the link at rest.
    void loadThenBackTo0 (int pattern)
    {
        ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern ((uint16_t) pattern, true));
        ASSERT_TRUE (atRest());
        ASSERT_TRUE (zarvo->setCurrentPattern (0));
        ASSERT_TRUE (atRest());
    }

    _DATA_PATTERN_BODY deviceData (int p)
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[(size_t) p].data; });
    }
};

// These hold the device's answer back while the user acts, and count on the hold ending before
// the reply wait does: a reply slowed by a loaded sanitizer run must not time out.
class CopyInStepHeld : public CopyInStep
{
protected:
    void SetUp() override
    {
        auto timings = fastTimings();
        timings.replyTimeoutMs = 2000;
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    }
};
} // namespace

TEST_F (CopyInStepHeld, EditsMadeWhileAnUploadIsHeldAllReachTheDevice)
{
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternUpload, { 1 }));
    edit ([] (PatternRecord& r, auto note) { r.data.instruments[1].filterLevel.set (11); note (r.data.instruments[1].filterLevel); });
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

    // Another part, and the same part again, while the first upload waits for the device.
    edit ([] (PatternRecord& r, auto note) { r.data.midiChannel[2] = 5; note (r.data.midiChannel[2]); });
    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::InstrumentSettings)) << "queued, not refused";
    edit ([] (PatternRecord& r, auto note) { r.data.instruments[3].filterLevel.set (33); note (r.data.instruments[3].filterLevel); });
    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    edit ([] (PatternRecord& r, auto note) { r.rhythm.swing = 7; note (r.rhythm.swing); });
    EXPECT_TRUE (zarvo->sendRhythmPattern());

    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    const auto data = deviceData (0);
    EXPECT_EQ (data.instruments[1].filterLevel.get(), 11);
    EXPECT_EQ (data.midiChannel[2], 5);
    EXPECT_EQ (data.instruments[3].filterLevel.get(), 33);
    EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].rhythm.swing; }), 7);
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}

TEST_F (CopyInStepHeld, UploadsOfOnePartAskedForWhileOneWaitsGoOutOnceWithTheLastState)
{
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternUpload, { 0 }));
    ASSERT_TRUE (zarvo->sendRhythmPattern());
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    const int uploadsBefore = device->countReceived (ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, 0, 0 }));

    std::vector<bool> answers;
    for (int step = 1; step <= 20; ++step)
    {
        edit ([step] (PatternRecord& r, auto note) { r.data.instruments[0].filterLevel.set ((uint16_t) step); note (r.data.instruments[0].filterLevel); });
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, [&answers] (bool ok) { answers.push_back (ok); }));
    }
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    ASSERT_TRUE (pumpUntil ([&] { return answers.size() == 20; })) << "every caller hears back";
    EXPECT_EQ (answers, std::vector<bool> (20, true));
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, 0, 0 })) - uploadsBefore, 1)
        << "twenty edits of one part, one upload";
    EXPECT_EQ (deviceData (0).instruments[0].filterLevel.get(), 20);
}

TEST_F (CopyInStepHeld, ASettingsEditWhileTheSettingsUploadIsHeldReachesTheDevice)
{
    const auto setByte = [&] (size_t index, uint8_t value) {
        zarvo->editSettings (index, value);
    };
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::ringSettingsData));
    setByte (10, 21);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    setByte (11, 22);
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    const auto block = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; });
    EXPECT_EQ (block[10], 21);
    EXPECT_EQ (block[11], 22);
}

TEST_F (CopyInStepHeld, AnEditMadeWhileItsRecordLoadsAgainIsKeptAndGoesOut)
{
    // The upload is asked for at once (it waits behind the load), or only once the load has ended.
    for (const bool uploadAtOnce : { true, false })
    {
        const int pattern = uploadAtOnce ? 7 : 8;
        // Had once in this run: the user has seen its values.
        loadThenBackTo0 (pattern);
        if (HasFatalFailure())
            return;
        // The pick's load stalls at the data part; the user edits the record meanwhile.
        device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternRequest, { 1, (uint8_t) pattern, 0 }));
        ASSERT_TRUE (zarvo->setCurrentPattern (pattern));
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
        edit ([] (PatternRecord& r, auto note) { r.data.instruments[1].filterLevel.set (77); note (r.data.instruments[1].filterLevel); r.rhythm.swing = -9; note (r.rhythm.swing); });
        const auto upload = [&] {
            ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
            ASSERT_TRUE (zarvo->sendRhythmPattern());
        };
        if (uploadAtOnce)
            upload();
        device->holdReplies (false);
        ASSERT_TRUE (atRest());
        if (! uploadAtOnce)
        {
            upload();
            ASSERT_TRUE (atRest());
        }

        EXPECT_EQ (deviceData (pattern).instruments[1].filterLevel.get(), 77) << uploadAtOnce;
        EXPECT_EQ (device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[(size_t) pattern].rhythm.swing; }), -9)
            << uploadAtOnce;
        EXPECT_EQ (storeRecord (pattern), deviceRecord (pattern)) << "the rest of the record is the device's";
    }
}

TEST_F (CopyInStepHeld, APatternNeverLoadedTakesNoEditBeforeItsLoad)
{
    // The device's user goes to a pattern never loaded; its load waits behind a names download.
    // The window has nothing of it to show: an edit then is refused, and nothing of it (zeros
    // around one value) reaches the device.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternListRequest));
    auto names = std::async (std::launch::async, [&] { ZarvoTestSeam (*zarvo).requestPatternNames (false); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    device->reportCurrentPattern (12);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern == 12; }));
    const auto before = deviceRecord (12);
    const uint8_t level[] = { 55, 0 };
    const auto at = offsetof (_DATA_PATTERN_BODY, instruments) + 2 * sizeof (_INSTRUMENT_ENTRY) + offsetof (_INSTRUMENT_ENTRY, filterLevel);
    EXPECT_EQ (zarvo->edit (PartRef::data (12), at, level, 2, DataPart::Filter), EditResult::notLoaded);
    device->holdReplies (false);
    names.get();
    ASSERT_TRUE (atRest());

    EXPECT_EQ (deviceRecord (12), before);
    EXPECT_EQ (storeRecord (12), deviceRecord (12)) << "the copy is the device's once loaded";
    EXPECT_EQ (zarvo->edit (PartRef::data (12), at, level, 2, DataPart::Filter), EditResult::edited) << "and takes edits from then on";
    ASSERT_TRUE (atRest());
    EXPECT_EQ (deviceData (12).instruments[2].filterLevel.get(), 55);
}

TEST_F (CopyInStep, ARecordWhoseFollowUpFailedIsFetchedBeforeItsNextUpload)
{
    // The erase reaches the device, its follow-up download is lost.
    ASSERT_NE (deviceData (0).instruments[3].soundNumber.get(), PatternLimits::soundOff);
    device->injectFault ({ ZarvoSysex::patternRequest, Kind::staySilent, 0, 1 });
    zarvo->sendEditCommand (ZarvoSysex::command (ZarvoSysex::eraseInstrument, { 3, 0 }), -1);
    ASSERT_TRUE (atRest());
    EXPECT_EQ (zarvo->getLastError(), "Error receiving Data Pattern response!");
    EXPECT_FALSE (ZarvoTestSeam (*zarvo).isPatternLoaded (0));

    // A later edit of the same record must not bring the erased instrument back.
    edit ([] (PatternRecord& r, auto note) { r.data.instruments[1].filterLevel.set (12); note (r.data.instruments[1].filterLevel); });
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (deviceData (0).instruments[3].soundNumber.get(), PatternLimits::soundOff);
    EXPECT_EQ (deviceData (0).instruments[1].filterLevel.get(), 12);
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
}

TEST_F (CopyInStep, AFailedUploadIsInTheErrorListAndTheCopyShowsWhatTheDeviceHolds)
{
    const auto held = storeRecord (0);
    device->injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, 8 });
    std::promise<bool> answered;
    whileLinkHeld (*zarvo, [&] {
        edit ([] (PatternRecord& r, auto note) { r.data.instruments[1].filterLevel.set ((uint16_t) (r.data.instruments[1].filterLevel.get() + 1)); note (r.data.instruments[1].filterLevel); });
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, [&] (bool ok) { answered.set_value (ok); }));
    });
    auto result = answered.get_future();
    ASSERT_TRUE (pumpUntil ([&] { return result.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }));
    EXPECT_FALSE (result.get());
    ASSERT_TRUE (atRest());
    EXPECT_EQ (zarvo->getLastError(), "Error: data did not send correctly!");
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
    EXPECT_EQ (storeRecord (0), held) << "the edit that did not get through is gone from the screen";
}

TEST_F (CopyInStep, ASelectionTheDeviceRefusesIsTakenBackOutOfTheCopy)
{
    const auto before = zarvo->selectedInstrument();
    const uint8_t wanted = before == 5 ? 6 : 5;
    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::answerStatus, 6 });
    zarvo->selectInstrument (wanted);   // shown at once, until the device's answer comes
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && zarvo->selectedInstrument() == before; }));
    EXPECT_EQ (deviceData (0).selectedInstrument, before);
    EXPECT_NE (zarvo->getLastError(), "No errors");

    zarvo->selectInstrument (wanted);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && deviceData (0).selectedInstrument == wanted; }));
    EXPECT_EQ (zarvo->selectedInstrument(), wanted);
}

TEST_F (CopyInStep, OnlyTheThreeAutosaveModesGoOutAsAnEditMode)
{
    const std::pair<uint8_t, bool> cases[] = { { 0x00, false }, { 0x20, false }, { 0x7C, false }, { 0xFD, false },
                                               { 0x7D, true },  { 0x7E, true },  { 0x7F, true } };
    for (auto [value, sent] : cases)
    {
        device->clearReceived();
        zarvo->sendEditMode (value);
        ASSERT_TRUE (atRest());
        EXPECT_EQ (device->countReceived (ZarvoSysex::command (ZarvoSysex::selectInstrument, { value })), sent ? 1 : 0) << (int) value;
        EXPECT_EQ (device->received().size(), sent ? 1u : 0u) << (int) value;
    }
}

TEST_F (CopyInStep, RepliesAnEarlierAttemptStillBringsInDoNotFailTheLastOne)
{
    // The device is slow: what it still owes the first request arrives during the third. That is
    // the whole answer, or the rest of it from a chunk further on, or only its end marker; none
    // of it can be the answer to the third request, which the device has yet to read.
    // The test lets the device's answers through one by one; a reply wait longer than a loaded
    // machine's pauses keeps the first attempt going until the test means it to end.
    auto timings = fastTimings();
    timings.replyTimeoutMs = 1000;
    ASSERT_NO_FATAL_FAILURE (reconnectWith (timings));
    const auto ack = ZarvoSysex::respondence (0);
    const std::pair<uint16_t, int> cases[] = { { 9, 0 }, { 10, 1 }, { 11, 10 } };   // pattern, chunks through
    for (auto [pattern, through] : cases)
    {
        const auto rhythmRequest = ZarvoSysex::command (ZarvoSysex::patternRequest, { 0, (uint8_t) pattern, 0 });
        device->holdRepliesFrom (rhythmRequest);
        const int acksBefore = device->countReceived (ack);
        auto load = std::async (std::launch::async, [&, pattern = pattern] { return ZarvoTestSeam (*zarvo).requestPattern (pattern, true); });
        ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (rhythmRequest) >= 1; }));
        for (int chunk = 0; chunk < through; ++chunk)
        {
            device->releaseHeldReplies (1);
            ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (ack) == acksBefore + chunk + 1; })) << through;
        }
        ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (rhythmRequest) == 3; })) << through;
        device->holdReplies (false);
        EXPECT_TRUE (load.get()) << through;
        EXPECT_EQ (zarvo->getLastError(), "No errors") << through;
        ASSERT_TRUE (atRest());
        EXPECT_EQ (storeRecord (pattern), deviceRecord (pattern)) << through;
        EXPECT_EQ (device->countReceived (rhythmRequest), 3) << "asked no more than the three times";
    }
}

TEST (SlowLine, TransfersLongerThanTheReplyWaitGoThroughWhileEachStepIsAnswered)
{
    // Every message takes a fifth of the reply wait on the line: a pattern part of ten chunks
    // takes twice the wait in all, though no single answer is late.
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device (*bus);
    auto timings = fastTimings();
    timings.replyTimeoutMs = 200;
    const int perMessageMs = timings.replyTimeoutMs / 5;
    Zarvo zarvo (std::make_shared<LinePorts> (bus, [perMessageMs] (const juce::MidiMessage&) {
                     std::this_thread::sleep_for (std::chrono::milliseconds (perMessageMs));
                 }),
                 timings);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo.connectionState == ConnectionState::Connected; }, 60000));
    EXPECT_EQ (zarvo.getLastError(), "No errors");

    std::promise<bool> uploaded;
    whileLinkHeld (zarvo, [&] {
        const uint8_t swing = 17;
        ASSERT_EQ (zarvo.edit (PartRef::rhythm (0), offsetof (_RHYTHM_PATTERN_VER2, swing), &swing, 1), EditResult::edited);
        ASSERT_TRUE (zarvo.sendRhythmPattern ([&] (bool ok) { uploaded.set_value (ok); }));
    });
    auto result = uploaded.get_future();
    ASSERT_TRUE (pumpUntil ([&] { return result.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 60000));
    EXPECT_TRUE (result.get());
    EXPECT_EQ (device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].rhythm.swing; }), 17);
    EXPECT_EQ (zarvo.getLastError(), "No errors");
}

TEST (WireHeld, AnAnswerToAGivenUpRequestThatComesInWhileTheNextRequestWaitsForTheWireIsNotItsAnswer)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device (*bus);
    const auto note = ZarvoSendNote (60, 1, 100).build();
    WireGate gate (note);
    Zarvo zarvo (std::make_shared<LinePorts> (bus, [&] (const juce::MidiMessage& m) { gate.pass (m); }), fastTimings());
    const auto atRest = [&] { return pumpUntil ([&] { return zarvo.waitUntilIdle (0) && ! zarvo.isBusy(); }, 10000); };
    ASSERT_TRUE (pumpUntil ([&] { return zarvo.connectionState == ConnectionState::Connected; }, 10000));
    ASSERT_TRUE (atRest());

    // The device holds back its answer to a request for the effect table, which is given up;
    // then the table changes on the device.
    device.holdRepliesFrom (ZarvoSysex::sysexRequestEffects);
    try { ZarvoTestSeam (zarvo).requestEffects(); } catch (const std::exception&) {}
    ASSERT_EQ (zarvo.getLastError(), "Error receiving Effects!");
    ASSERT_TRUE (atRest());
    const auto changedTable = device.withMemory ([] (ZarvoEmulatorMemory& m) { m.effectTable[3] ^= 0x15; return m.effectTable; });

    // A note from the window holds the wire while the table is asked for again; the held answer
    // comes in then, ahead of a report that shows when it has been handled.
    auto played = std::async (std::launch::async, [&] { zarvo.sendNote (60, 1, 100); });
    ASSERT_TRUE (gate.waitUntilHolding());
    auto askedAgain = std::async (std::launch::async, [&] { ZarvoTestSeam (zarvo).requestEffects(); });
    ASSERT_TRUE (pumpUntil ([&] { return ZarvoTestSeam (zarvo).requestEffectsMessage().isPending(); }));
    device.holdReplies (false);
    device.reportPosition (77);
    ASSERT_TRUE (pumpUntil ([&] { return ZarvoTestSeam (zarvo).positionMessage().position == 77; }));

    gate.open();
    played.get();
    EXPECT_NO_THROW (askedAgain.get());
    ASSERT_TRUE (atRest());
    EXPECT_EQ (zarvo.effectTypeTable(), changedTable) << "the table the device held when it was asked again";
}

TEST_F (CopyInStep, AFirstChunkOfAnEarlierRequestForAnotherPatternEndsUpInNoRecord)
{
    // The device holds back its answers to a load that is given up; a load of another pattern
    // follows, and the held answers come in ahead of its own.
    const auto rhythmOf40 = ZarvoSysex::command (ZarvoSysex::patternRequest, { 0, 40, 0 });
    const auto rhythmOf41 = ZarvoSysex::command (ZarvoSysex::patternRequest, { 0, 41, 0 });
    device->holdRepliesFrom (rhythmOf40);
    EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPattern (40, true), std::runtime_error);
    auto load = std::async (std::launch::async, [&] { return ZarvoTestSeam (*zarvo).requestPattern (41, true); });
    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (rhythmOf41) >= 1; }));
    device->holdReplies (false);
    EXPECT_TRUE (load.get());
    ASSERT_TRUE (atRest());
    EXPECT_EQ (storeRecord (41), deviceRecord (41));
}

TEST_F (CopyInStep, AnInstrumentTheDevicesUserSelectsIsInTheCopyOfItsPattern)
{
    const uint8_t chosen = deviceData (0).selectedInstrument == 17 ? 18 : 17;
    device->reportInstrumentSelected (chosen);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && zarvo->selectedInstrument() == chosen; }));
    // The window moves on to another pattern; the one the selection was made in keeps it.
    ASSERT_TRUE (zarvo->setCurrentPattern (5));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
    EXPECT_EQ (deviceData (0).selectedInstrument, chosen);
}

TEST_F (CopyInStep, AFailedSettingsUploadWhoseBlockCannotBeFetchedShowsWhatTheDeviceLastHeld)
{
    const auto block = [&] {
        return settingsInCopy (*zarvo);
    };
    const auto deviceBlock = [&] { return device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; }); };
    ASSERT_EQ (block(), deviceBlock());
    device->injectFault ({ ZarvoSysex::ringSettingsData, Kind::answerStatus, 8 });
    device->injectFault ({ ZarvoSysex::ringSettingsRequest, Kind::staySilent, 0, -1 });
    zarvo->editSettings (12, (uint8_t) (settingsInCopy (*zarvo)[12] ^ 0x15));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (zarvo->getLastError(), "Error receiving Ring Settings!");
    EXPECT_EQ (block(), deviceBlock()) << "the choice that did not get through is gone from the overlay";
    device->clearFaults();
}

TEST_F (CopyInStep, ASelectionTheDeviceLeavesUnansweredLeavesItsRecordToBeFetchedAgain)
{
    // The device may have taken it: neither the copy's nor the device's word can be trusted.
    const uint8_t wanted = zarvo->selectedInstrument() == 5 ? 6 : 5;
    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::staySilent, 0, 1 });
    zarvo->selectInstrument (wanted);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! ZarvoTestSeam (*zarvo).isPatternLoaded (0); }));
    EXPECT_EQ (zarvo->getLastError(), "Error: instrument selection not answered!");
    EXPECT_EQ (zarvo->selectedInstrument(), wanted) << "the user's choice stays on the screen";
}

TEST_F (CopyInStep, ASettingsBlockAnUnansweredUploadLeftInDoubtIsFetchedOnceTheDeviceAnswersAgain)
{
    // The device takes the block but its answers stay away: the device may hold the choice or
    // not, so it stays in the overlay, pending, until the device answers again.
    const auto block = [&] {
        return settingsInCopy (*zarvo);
    };
    const auto deviceBlock = [&] { return device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; }); };
    const uint8_t chosen = (uint8_t) (block()[12] ^ 0x15);
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::ringSettingsData));
    {
        zarvo->editSettings (12, chosen);
    }
    ASSERT_TRUE (atRest());
    ASSERT_EQ (deviceBlock()[12], chosen);
    ASSERT_EQ (block()[12], chosen);
    EXPECT_TRUE (ZarvoTestSeam (*zarvo).isSettingsBlockInDoubt());
    device->holdReplies (false);

    // The next exchange the device answers brings the block in again.
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (3, true));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (block(), deviceBlock());
    EXPECT_FALSE (ZarvoTestSeam (*zarvo).isSettingsBlockInDoubt());
}

TEST_F (CopyInStepHeld, AChoiceMadeWhileTheSettingsBlockIsFetchedIsKeptAndGoesOut)
{
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.ringSettings[31] ^= 0x2A; return 0; });
    device->holdRepliesFrom (ZarvoSysex::sysexRingSettingsRequest);
    auto fetch = std::async (std::launch::async, [&] { ZarvoTestSeam (*zarvo).requestRingSettings(); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    uint8_t chosen;
    chosen = (uint8_t) (settingsInCopy (*zarvo)[30] ^ 0x11);
    zarvo->editSettings (30, chosen);
    device->holdReplies (false);
    fetch.get();
    ASSERT_TRUE (atRest());
    const auto onDevice = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; });
    EXPECT_EQ (onDevice[30], chosen) << "the choice made during the fetch";
    EXPECT_EQ (settingsInCopy (*zarvo), onDevice) << "and what the device held besides";
}

TEST_F (CopyInStep, ARecordInDoubtStaysInDoubtWhenItsDownloadFails)
{
    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::staySilent, 0, 1 });
    zarvo->selectInstrument (zarvo->selectedInstrument() == 5 ? 6 : 5);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! ZarvoTestSeam (*zarvo).isPatternLoaded (0); }));
    device->injectFault ({ ZarvoSysex::patternRequest, Kind::staySilent, 0, -1 });
    EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPattern (0, true), std::runtime_error);
    ASSERT_TRUE (atRest());
    EXPECT_FALSE (ZarvoTestSeam (*zarvo).isPatternLoaded (0)) << "a failed download takes no doubt away";
    device->clearFaults();
}

TEST_F (CopyInStep, AChoiceWaitingToGoOutSurvivesTheFetchOfABlockInDoubt)
{
    const auto block = [&] {
        return settingsInCopy (*zarvo);
    };
    const auto setByte = [&] (size_t index, uint8_t value) {
        zarvo->editSettings (index, value);
    };
    // An upload the device never answers leaves the block in doubt.
    device->injectFault ({ ZarvoSysex::ringSettingsData, Kind::staySilent, 0, 1 });
    device->injectFault ({ ZarvoSysex::ringSettingsRequest, Kind::staySilent, 0, 1 });
    setByte (40, (uint8_t) (block()[40] ^ 0x0F));
    ASSERT_TRUE (atRest());

    // A choice made while a load runs waits behind it; the fetch that follows the load must not
    // take it back out of the block before its upload carries it.
    const auto rhythmOf3 = ZarvoSysex::command (ZarvoSysex::patternRequest, { 0, 3, 0 });
    device->holdRepliesFrom (rhythmOf3);
    auto load = std::async (std::launch::async, [&] { return ZarvoTestSeam (*zarvo).requestPattern (3, true); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    const auto chosen = (uint8_t) (block()[41] ^ 0x33);
    setByte (41, chosen);
    device->holdReplies (false);
    EXPECT_TRUE (load.get());
    ASSERT_TRUE (atRest());
    const auto onDevice = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; });
    EXPECT_EQ (onDevice[41], chosen);
    EXPECT_EQ (block(), onDevice);
}

TEST_F (CopyInStep, APatternTheDevicesUserSwitchesToWhileAnExchangeActsOnTheDeviceIsFetchedAgain)
{
    // The selection may land in the pattern the device's user switched to as it went out: that
    // record no longer counts as loaded, though it was, unless it is fetched again. The device's
    // user moves on to another pattern before the selection's answer comes.
    loadThenBackTo0 (9);
    if (HasFatalFailure())
        return;
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patterns[9].data.selectedInstrument ^= 3; return 0; });

    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::selectInstrument));
    zarvo->selectInstrument (zarvo->selectedInstrument() == 5 ? 6 : 5);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    device->reportCurrentPattern (9);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 9; }));
    device->reportCurrentPattern (0);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 0; }));
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    EXPECT_TRUE (! ZarvoTestSeam (*zarvo).isPatternLoaded (9) || storeRecord (9) == deviceRecord (9));
}

TEST_F (CopyInStep, ASelectionTheDevicesUserMakesOnAPatternSwitchedToDuringALoadLeavesThatPatternInDoubt)
{
    loadThenBackTo0 (60);
    if (HasFatalFailure())
        return;
    const uint8_t chosen = deviceData (60).selectedInstrument == 16 ? 17 : 16;

    // While the pick's load is out, the device's user switches to pattern 60, selects there, and
    // switches on: the link cannot tell which pattern took the selection.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternRequest, { 0, 50, 0 }));
    ASSERT_TRUE (zarvo->setCurrentPattern (50));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    device->reportCurrentPattern (60);
    device->reportInstrumentSelected (chosen);
    device->reportCurrentPattern (0);
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    ASSERT_EQ (deviceData (60).selectedInstrument, chosen);
    EXPECT_TRUE (! ZarvoTestSeam (*zarvo).isPatternLoaded (60) || storeRecord (60) == deviceRecord (60));
}

TEST_F (CopyInStep, AnEditGoesToThePatternOfItsRecordThoughTheDevicesUserSwitchedBeforeItsUploadWasAskedFor)
{
    loadThenBackTo0 (9);
    if (HasFatalFailure())
        return;
    // The edit of pattern 0 is due at once; the device's user moving to 9 before it runs does not
    // send it there.
    whileLinkHeld (*zarvo, [&] {
        edit ([] (PatternRecord& r, auto note) {
            r.data.instruments[2].filterLevel.set (66);
            note (r.data.instruments[2].filterLevel);
        });
        device->reportCurrentPattern (9);
        ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 9; }));
    });
    ASSERT_TRUE (atRest());
    EXPECT_EQ (deviceData (0).instruments[2].filterLevel.get(), 66);
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
}

TEST_F (CopyInStep, ALoadTheDeviceNeverAnsweredLeavesTheLinkNotBelievingTheDeviceWentThere)
{
    // The device ignores the request and stays where it was: the link must not count on the move.
    device->injectFault ({ ZarvoSysex::patternRequest, Kind::staySilent, 0, -1 });
    ASSERT_TRUE (zarvo->setCurrentPattern (7));
    ASSERT_TRUE (atRest());
    device->clearFaults();
    EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), 0);
    EXPECT_NE (ZarvoTestSeam (*zarvo).deviceCurrentPattern(), 7);
}

TEST_F (CopyInStep, AReportThatReachesTheLinkAfterItGaveUpOnALoadDoesNotOutweighTheLoad)
{
    // The device's user switches to pattern 9 just before a slow device takes the pick's load of
    // pattern 7. The report reaches the link only after it gave up on the load, and the load's
    // answer is lost on the way: the device is on 7, whatever the report says.
    loadThenBackTo0 (9);
    if (HasFatalFailure())
        return;
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternRequest));
    ASSERT_TRUE (zarvo->setCurrentPattern (7));
    ASSERT_TRUE (atRest());
    device->dropRepliesHeldLongerThan (std::chrono::milliseconds (0));
    device->holdReplies (false);
    ASSERT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), 7);

    device->sendToEditor (ZarvoSysex::command (ZarvoSysex::currentPattern, { 9, 0 }));
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 9; }));
    ASSERT_TRUE (atRest());
    const int deviceOn = device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; });
    EXPECT_EQ (deviceOn, 9);
    EXPECT_EQ (ZarvoTestSeam (*zarvo).deviceCurrentPattern(), deviceOn);
}

TEST_F (CopyInStep, APatternTheDevicesUserSwitchedToBeforeAnUnansweredSoundChoiceIsFetchedAgain)
{
    // The device's user switches to pattern 9 just before a slow device takes a sound choice meant
    // for pattern 0, and the choice's answer is lost. The report of the switch reaches the link
    // only after it gave up on the choice, while the refresh that follows it is out, and the user
    // moves back before the link goes to 9: the choice may have landed in pattern 9 all the same.
    loadThenBackTo0 (9);
    if (HasFatalFailure())
        return;
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.currentPattern = 9; return 0; });

    device->holdReplies (true);
    const auto before = deviceRecord (9);
    const auto refresh = ZarvoSysex::command (ZarvoSysex::patternRequest, { 1, 0, 0 });
    const int refreshes = device->countReceived (refresh);
    ASSERT_TRUE (zarvo->setOscillator ((int) DataPart::Oscillator, 77, true));
    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (refresh) > refreshes; }));
    ASSERT_NE (deviceRecord (9), before) << "the choice landed in pattern 9";
    // The choice's answer is lost; the refresh's stays held until the report is in.
    device->dropRepliesHeldLongerThan (std::chrono::milliseconds (fastTimings().replyTimeoutMs / 2));
    device->reportCurrentPattern (9);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 9; }));
    device->reportCurrentPattern (0);   // and moves on before the link goes to 9
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern.load() == 0; }));
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    EXPECT_TRUE (! ZarvoTestSeam (*zarvo).isPatternLoaded (9) || storeRecord (9) == deviceRecord (9));
}

TEST_F (CopyInStepHeld, ASelectionOfTheDevicesUserThatCrossesTheWindowsIsWhatTheCopyShowsAtRest)
{
    // The window's selection waits for its answer; the device's user selects another meanwhile.
    // Which came last on the device is not known from here: the record is fetched, and the copy
    // shows what the device holds once the link is at rest.
    const uint8_t mine = zarvo->selectedInstrument() == 2 ? 3 : 2, theirs = 9;
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::selectInstrument, { mine }));
    zarvo->selectInstrument (mine);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    device->reportInstrumentSelected (theirs);
    // Crossing the window's, the report leaves the record in doubt.
    ASSERT_TRUE (pumpUntil ([&] { return ! ZarvoTestSeam (*zarvo).isPatternLoaded (0); }));
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    EXPECT_EQ (deviceData (0).selectedInstrument, theirs);
    EXPECT_EQ (zarvo->patternRecord (0).data.selectedInstrument, theirs);
    EXPECT_TRUE (ZarvoTestSeam (*zarvo).isPatternLoaded (0));
}

TEST_F (CopyInStep, ASelectionTheDeviceRefusesLeavesTheScreenThoughTheRecordWasInDoubt)
{
    // The first selection goes unanswered, which leaves the record in doubt; the next is refused.
    // The copy then shows the device's selection, fetched, not the refused one.
    const uint8_t held = zarvo->selectedInstrument(), first = held == 5 ? 6 : 5, refused = 11;
    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::staySilent, 0, 1 });
    zarvo->selectInstrument (first);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! ZarvoTestSeam (*zarvo).isPatternLoaded (0); }));
    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::answerStatus, 8 });
    zarvo->selectInstrument (refused);
    ASSERT_TRUE (atRest());
    EXPECT_NE (zarvo->patternRecord (0).data.selectedInstrument, refused);
    EXPECT_EQ (zarvo->patternRecord (0).data.selectedInstrument, deviceData (0).selectedInstrument);
}
