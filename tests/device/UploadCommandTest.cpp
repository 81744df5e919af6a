/*
 * Tests the upload and edit-command paths of a Zarvo object against an emulated device, comparing
 * the store's copy of the current pattern record with the emulator's memory after each transfer.
 * Uploads connects in SetUp, and its helpers read matching byte ranges from both sides and count
 * the data chunks the emulator received. uploadAndWait queues the edits and the upload together
 * under a held link, then pumps until the single completion answer arrives. Commands adds an
 * EventLog listener that records each callback's name, and for some callbacks the thread it
 * arrived on, so tests can check order, counts and threads.
 */
#include "EditingSupport.h"

#include <set>
#include <thread>

namespace
{
using Fault = ZarvoEmulatorFault;
using Kind = ZarvoEmulatorFault::Kind;
using Announce = ZarvoEmulatorCore::Observations::Announce;

// Copies n raw bytes starting at p, so whole records or parts can be compared byte for byte with
// EXPECT_EQ; the caller must make sure n bytes are readable there.
std::vector<uint8_t> bytes (const void* p, size_t n) { return std::vector<uint8_t> ((const uint8_t*) p, (const uint8_t*) p + n); }

using Answers = UploadAnswers;

class Uploads : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        makeDevice();
        // An ASSERT inside SetUp ends the test before its body runs, so every test body starts
        // from a device that reached Connected.
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    }

    // A copy of the current record: the device object may be writing it from another thread.
    PatternRecord current() { return zarvo->patternRecord (zarvo->currentPattern); }
    std::vector<uint8_t> storeDataPart()
    {
        const auto r = current();
        // Reads the same 5440 bytes that deviceDataPart reads from the emulator, so the two sides
        // always compare at equal length.
        return bytes (&r.data, 5440);
    }
    std::vector<uint8_t> storeRhythmPart()
    {
        const auto r = current();
        // 9236 bytes, matching deviceRhythmPart.
        return bytes (&r.rhythm, 9236);
    }

    std::vector<uint8_t> deviceDataPart()
    {
        // Indexes the emulator's memory by the store's currentPattern, so both sides describe the
        // same pattern slot; the lambda's result is what withMemory hands back.
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return bytes (m.dataPart (zarvo->currentPattern), 5440); });
    }
    std::vector<uint8_t> deviceRhythmPart()
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return bytes (m.rhythmPart (zarvo->currentPattern), 9236); });
    }

    int chunksReceived()
    {
        // The count covers every message received so far, so tests take the difference between a
        // count before and one after an upload.
        int n = 0;
        for (auto& m : device->received())
        {
            const auto body = ZarvoMessage::bodyOf (m);
            // A message counts as a chunk only when it is longer than 10 bytes and bytes 3 and 4
            // are 0x63 and the dataChunk command.
            n += body.size() > 10 && body[3] == 0x63 && body[4] == ZarvoSysex::dataChunk ? 1 : 0;
        }
        return n;
    }

    // The edits first, then the upload asked for, while the link waits: one upload carries both.
    bool uploadAndWait (const std::function<bool (std::function<void (bool)>)>& send, const std::function<void()>& edits = {})
    {
        Answers answers;
        bool asked = false;
        whileLinkHeld (*zarvo, [&] {
            if (edits)
                edits();
            asked = send (answers.callback());
        });
        // A refused request has no callback to wait for, so return at once instead of pumping
        // until the timeout.
        if (! asked)
            return false;
        // Succeeds only when the callback answered exactly once and with true; a false answer or a
        // second answer fails the comparison.
        return pumpUntil ([&] { return ! answers.get().empty(); }) && answers.get() == std::vector<bool> { true };
    }
};
} // namespace

TEST_F (Uploads, EveryDataPartLeavesTheDeviceHoldingTheEditedDataAfterItsAnnounce)
{
    // Each data part paired with the part number its announce must carry; PatternSettings also
    // puts 33 in the instrument field, checked below.
    const std::pair<DataPart, int> parts[] = {
        { DataPart::Noise, 2 },       { DataPart::InsertEffect, 3 }, { DataPart::Filter, 4 },
        { DataPart::AmpEnvelope, 5 }, { DataPart::Output, 6 },       { DataPart::EffectSend, 7 },
        { DataPart::Modulation, 8 },  { DataPart::Scale, 9 },        { DataPart::InstrumentSettings, 10 },
        { DataPart::PatternSettings, 33 },
    };
    // Instrument 3 is selected first because the expected announce carries instrument 3's sound
    // number.
    zarvo->selectInstrument (3);
    pumpFor (50);
    for (auto [part, announced] : parts)
    {
        const int chunksBefore = chunksReceived();
        // Structured bindings cannot be captured by a lambda in C++17, so part is copied into an
        // init-capture.
        const auto edits = [&, part = part] {
            editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
                auto& entry = r.data.instruments[3];
                // Both fields are incremented, so every round makes a real change that must reach
                // the device; note hands each changed field to editCurrentRecord for the given
                // part.
                entry.filterFrequency.set ((uint16_t) (entry.filterFrequency.get() + 1));
                r.data.arpeggiatorStyle++;
                note (entry.filterFrequency);
                note (r.data.arpeggiatorStyle);
            }, part);
        };
        ASSERT_TRUE (uploadAndWait ([&] (auto done) { return zarvo->sendDataPattern (part, done); }, edits)) << announced;
        EXPECT_EQ (deviceDataPart(), storeDataPart()) << announced;
        EXPECT_EQ (device->observations().lastAnnounce,
                   (Announce { (uint8_t) (announced == 33 ? 33 : 3), (uint8_t) announced, current().data.instruments[3].soundNumber.get() }))
            << announced;
        // Six chunks per data-part upload, whichever part was edited.
        EXPECT_EQ (chunksReceived() - chunksBefore, 6) << announced;
    }
}

TEST_F (Uploads, TheOscillatorPartIsAnnouncedFromTheSelectedSound)
{
    // Sound numbers paired with the expected announce part: 600 and 539 give 1, 538 and 12 give 0,
    // so the part changes between 538 and 539.
    const std::pair<uint16_t, uint8_t> cases[] = { { 600, 1 }, { 539, 1 }, { 538, 0 }, { 12, 0 } };
    for (auto [sound, part] : cases)
    {
        const auto edits = [&, sound = sound] {
            editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
                r.data.instruments[zarvo->selectedInstrument()].soundNumber.set (sound);
                note (r.data.instruments[zarvo->selectedInstrument()].soundNumber);
            }, DataPart::Oscillator);
        };
        ASSERT_TRUE (uploadAndWait ([&] (auto done) { return zarvo->sendDataPattern (DataPart::Oscillator, done); }, edits));
        EXPECT_EQ (device->observations().lastAnnounce, (Announce { zarvo->selectedInstrument(), part, sound })) << sound;
    }
    // The count is cumulative over all four rounds, so at least one such command is enough.
    EXPECT_GE (device->countReceived (ZarvoSysex::command (0x1B, { zarvo->selectedInstrument(), 1, 0x58, 0x04 })), 1);
}

TEST_F (Uploads, TheRhythmPartGoesInTenChunksAfterAPatternSettingsAnnounce)
{
    const int chunksBefore = chunksReceived();
    const auto edits = [&] {
        editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
            r.rhythm.tempo.set (1234);
            r.rhythm.swing = -25;
            note (r.rhythm.tempo);
            note (r.rhythm.swing);
        });
    };
    ASSERT_TRUE (uploadAndWait ([&] (auto done) { return zarvo->sendRhythmPattern (done); }, edits));
    EXPECT_EQ (deviceRhythmPart(), storeRhythmPart());
    EXPECT_EQ (device->observations().lastAnnounce->instrument, 33);
    EXPECT_EQ (device->observations().lastAnnounce->part, 33);
    EXPECT_EQ (chunksReceived() - chunksBefore, 10);
}

TEST_F (Uploads, ABusyDeviceDelaysAnUploadARefusedAnnounceSaysSoAndNoConnectionDefersIt)
{
    Answers answers;

    // Busy: queued all the same, and answered once it ran.
    ZarvoTestSeam (*zarvo).setOscillatorMessage().build();
    // The seam leaves the object busy with an oscillator message, yet the upload is still accepted
    // and answered once it has run.
    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    ASSERT_TRUE (pumpUntil ([&] { return answers.get().size() == 1 && ! zarvo->isBusy(); }));
    EXPECT_EQ (answers.get(), std::vector<bool> { true });

    // Announce refused by the device: the callback once with false, no upload, and the text.
    zarvo->clearErrors();
    // The fault makes the emulator answer the setOscillator message with status 6, which refuses
    // the announce.
    device->injectFault ({ ZarvoSysex::setOscillator, Kind::answerStatus, 6 });
    // The upload-request count before the refusal, so the check below proves that no upload
    // request followed it.
    const int uploadRequests = device->countReceived (ZarvoSysex::command (0x01, { 1, 0, 0 }));
    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    ASSERT_TRUE (pumpUntil ([&] { return answers.get().size() == 2 && ! zarvo->isBusy(); }));
    EXPECT_EQ (answers.get(), (std::vector<bool> { true, false }));
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (0x01, { 1, 0, 0 })), uploadRequests);
    EXPECT_EQ (zarvo->getLastError(), "Error: data did not send correctly!");

    // Not connected: taken, to go out with the next connection; nothing answers yet. A sound
    // choice is a command and needs the connection.
    zarvo->disconnect();
    // The state is forced after disconnect so the object sees a failed connection rather than a
    // fresh one.
    zarvo->connectionState = ConnectionState::ConnectFailed;
    device->clearReceived();
    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::Filter, answers.callback()));
    EXPECT_TRUE (zarvo->sendRhythmPattern (answers.callback()));
    EXPECT_FALSE (zarvo->setOscillator (0, 5, false));
    ASSERT_TRUE (zarvo->waitUntilIdle (3000));
    // Both requests were accepted yet neither answered: the list still holds only the two earlier
    // answers.
    EXPECT_EQ (answers.get(), (std::vector<bool> { true, false }));
    EXPECT_TRUE (device->received().empty());
}

TEST_F (Uploads, AnUploadTheDeviceEndsWithAFailureStatusAnswersFalse)
{
    // Here the announce goes through and the fault hits the pattern upload, answering its status
    // with 8.
    device->injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, 8 });
    Answers answers;
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Noise, answers.callback()));
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.get().empty(); }));
    EXPECT_EQ (answers.get(), std::vector<bool> { false });
    EXPECT_EQ (zarvo->getLastError(), "Error: data did not send correctly!");
}

TEST_F (Uploads, AnInsertEffectUploadFetchesTheEffectTableAfterwards)
{
    ChangeRecorder changes (*zarvo);
    // Flipping one byte makes the emulator's table differ from the one the store already holds, so
    // equality below proves a fresh fetch.
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.effectTable[5] ^= 0x55; return 0; });
    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::InsertEffect));
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.states.empty(); }));
    EXPECT_EQ (zarvo->effectTypeTable(), device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.effectTable; }));
}

TEST_F (Uploads, AnUploadOfAnEmptyRecordDownloadsThePatternFirst)
{
    zarvo->currentPattern = 40;
    // Precondition: pattern 40 has not been downloaded, so the upload must fetch it before
    // sending.
    ASSERT_FALSE (isPatternRecordLoaded (current()));
    ASSERT_TRUE (uploadAndWait ([&] (auto done) { return zarvo->sendDataPattern (DataPart::Filter, done); }));
    EXPECT_TRUE (isPatternRecordLoaded (current()));
    EXPECT_EQ (deviceDataPart(), storeDataPart());
}

TEST_F (Uploads, SettingsGoUpWholeOnceDownloaded)
{
    // XOR with 0x7F always changes the byte, so the edit is a real one and must be uploaded.
    ASSERT_EQ (zarvo->editSettings (10, (uint8_t) (settingsInCopy (*zarvo)[10] ^ 0x7F)), EditResult::edited);
    // Waiting for no pending edits as well as not busy makes sure the settings upload has finished
    // before comparing.
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy() && ! ZarvoTestSeam (*zarvo).copy().hasPendingEdits(); }));
    EXPECT_EQ (settingsInCopy (*zarvo), device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; }));
}

//==============================================================================
namespace
{
// Records listener callbacks by name in arrival order; position and current-pattern reports also
// record their thread id as input threads, selection and transport reports as worker threads.
struct EventLog : ZarvoListener
{
    void patternDataChanged() override { add ("patternDataChanged"); }
    void patternNamesChanged (std::vector<std::string>* names) override
    {
        add ("patternNamesChanged");
        // add has already released the mutex, so taking it again here doesn't deadlock on the
        // non-recursive lock.
        std::lock_guard<std::mutex> lock (mutex);
        lastNames = *names;
    }
    void instrumentNamesChanged (std::vector<std::string>*) override { add ("instrumentNamesChanged"); }
    void positionChanged (uint16_t p) override { add ("position " + std::to_string (p), true); }
    void currentPatternChanged (uint16_t p) override { add ("current " + std::to_string (p), true); }
    void instrumentSelected (uint8_t i) override { add ("selected " + std::to_string (i), false, true); }
    void transportChanged (int v) override { add ("transport " + std::to_string (v), false, true); }

    void add (const std::string& what, bool inputThread = false, bool worker = false)
    {
        std::lock_guard<std::mutex> lock (mutex);
        events.push_back (what);
        if (inputThread)
            inputThreads.insert (std::this_thread::get_id());
        if (worker)
            workerThreads.insert (std::this_thread::get_id());
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Returns a copy so callers can scan the log while callbacks keep appending.
        return events;
    }
    int count (const std::string& what)
    {
        auto e = get();
        return (int) std::count (e.begin(), e.end(), what);
    }

    std::mutex mutex;
    std::vector<std::string> events, lastNames;
    std::set<std::thread::id> inputThreads, workerThreads;
};

// Appends "change" to the log at every change message, so the log shows their order.
struct ChangeLog : juce::ChangeListener
{
    // Registration lasts exactly as long as this object, so no change message reaches a destroyed
    // log.
    ChangeLog (Zarvo& z, EventLog& l) : zarvo (z), log (l) { zarvo.addChangeListener (this); }
    ~ChangeLog() override { zarvo.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { log.add ("change"); }
    Zarvo& zarvo;
    EventLog& log;
};

class Commands : public Uploads
{
protected:
    void SetUp() override
    {
        // The listener is added only after the base SetUp has connected, and removed before the
        // base TearDown.
        Uploads::SetUp();
        zarvo->addListener (&log);
    }
    void TearDown() override
    {
        zarvo->removeListener (&log);
        Uploads::TearDown();
    }
    EventLog log;
};
} // namespace

TEST_F (Commands, AStepNoteAddsTheEventOnTheDeviceAndThenInTheRecord)
{
    const auto usedSlots = [] (const _RHYTHM_PATTERN_VER2& r) {
        int n = 0;
        for (auto& e : r.events)
            n += e.inUse != 0 ? 1 : 0;
        return n;
    };
    const int before = usedSlots (current().rhythm);
    // Note 64 for instrument 2 at velocity 100, starting at 480; the search below looks for those
    // four values.
    zarvo->sendStepNote (64, 2, 100, 480);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("patternDataChanged") == 1; }));
    EXPECT_EQ (usedSlots (current().rhythm), before + 1);
    EXPECT_EQ (deviceRhythmPart(), storeRhythmPart());

    bool found = false;
    for (auto& e : current().rhythm.events)
        found = found || (e.inUse && e.note == 64 && e.instrument == 2 && e.velocity == 100 && e.start.get() == 480);
    EXPECT_TRUE (found);
    // Keeps pumping after the first change so that a second patternDataChanged would show up in
    // the count.
    pumpFor (100);
    EXPECT_EQ (log.count ("patternDataChanged"), 1);
}

TEST_F (Commands, ListEditsChangeTheDevicesMemoryAndRunTheirFollowUps)
{
    // Copies a whole PatternRecord from emulator slot i.
    const auto pattern = [&] (int i) { return device->withMemory ([i] (ZarvoEmulatorMemory& m) { return bytes (&m.patterns[(size_t) i], sizeof (PatternRecord)); }); };

    // Copy pattern 130 to 5 (another pattern than the current one).
    const auto source = pattern (130);
    // The source 130 is sent as its low seven bits (2) and the rest (1), followed by target 5; the
    // last argument names the pattern affected.
    zarvo->sendEditCommand (ZarvoSysex::command (0x08, { 130 & 0x7F, 130 >> 7, 5, 0 }), 5);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("patternNamesChanged") == 1; }));
    EXPECT_EQ (pattern (5), source);
    EXPECT_EQ (log.count ("instrumentNamesChanged"), 0) << "another pattern: names only";

    // Rename pattern 200.
    zarvo->sendEditCommand (ZarvoSysex::command (0x0A, { 200 & 0x7F, 200 >> 7, 'H', 'E', 'L', 'L', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 200);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("patternNamesChanged") == 2; }));
    {
        // lastNames is written from the listener's thread, so it is read under the log's mutex.
        std::lock_guard<std::mutex> lock (log.mutex);
        EXPECT_EQ (log.lastNames[200], "HELLO");
    }

    // Swap instruments 1 and 2 of the current pattern.
    const auto entry = [&] (int i) { return device->withMemory ([&, i] (ZarvoEmulatorMemory& m) {
        // Copies 128 bytes of instrument entry i of the emulator's current pattern.
        return bytes (&m.patterns[zarvo->currentPattern].data.instruments[i], 128); }); };
    const auto one = entry (1), two = entry (2);
    // -1 marks an edit of instruments in the current pattern rather than of a pattern.
    zarvo->sendEditCommand (ZarvoSysex::command (0x06, { 1, 2 }), -1);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("instrumentNamesChanged") == 1; }));
    EXPECT_EQ (entry (1), two);
    EXPECT_EQ (entry (2), one);
    const auto record = current();
    // The store's own copy now matches the swapped device entry, which happens only if the data
    // part was downloaded again.
    EXPECT_EQ (bytes (&record.data.instruments[1], 128), two) << "the data part was fetched again";

    // Copy instrument 4 onto 6, then erase 4.
    const auto four = entry (4);
    zarvo->sendEditCommand (ZarvoSysex::command (0x05, { 4, 6 }), -1);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("instrumentNamesChanged") == 2; }));
    EXPECT_EQ (entry (6), four);
    zarvo->sendEditCommand (ZarvoSysex::command (0x07, { 4, 0 }), -1);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("instrumentNamesChanged") == 3; }));
    EXPECT_EQ (device->withMemory ([&] (ZarvoEmulatorMemory& m) {
                   return m.patterns[zarvo->currentPattern].data.instruments[4].soundNumber.get(); }),
               PatternLimits::soundOff);
    EXPECT_EQ (current().data.instruments[4].soundNumber.get(), PatternLimits::soundOff);

    // Erase the current pattern: names, then instrument names, then a change message.
    ChangeLog changes (*zarvo, log);
    // Lets change messages still pending from earlier edits arrive before the starting size is
    // taken, so they don't fall inside the window checked below.
    pumpFor (50);
    const auto start = log.get().size();
    zarvo->sendEditCommand (ZarvoSysex::command (0x09, { (uint8_t) (zarvo->currentPattern & 0x7F), (uint8_t) (zarvo->currentPattern >> 7), 0, 0 }),
                            zarvo->currentPattern);
    ASSERT_TRUE (pumpUntil ([&] { return log.get().size() >= start + 3; }));
    auto events = log.get();
    EXPECT_EQ (std::vector<std::string> (events.begin() + (long) start, events.begin() + (long) start + 3),
               (std::vector<std::string> { "patternNamesChanged", "instrumentNamesChanged", "change" }));
    // The store's data part must equal the erased device record starting at its data.head field.
    EXPECT_EQ (storeDataPart(), bytes (device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[zarvo->currentPattern]; }).data.head, 5440));
}

TEST_F (Commands, ReportsReachTheListenersOnTheirThreads)
{
    device->reportPosition (272);
    device->reportCurrentPattern (0);
    device->reportInstrumentSelected (5);
    device->reportTransport (1);
    // Waiting only for the three worker or input events; the current-pattern event is checked
    // right after.
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("selected 5") == 1 && log.count ("transport 1") == 1 && log.count ("position 272") == 1; }));
    EXPECT_EQ (log.count ("current 0"), 1);

    std::lock_guard<std::mutex> lock (log.mutex);
    // Position and current pattern arrived on one single thread, and not on the test's own thread.
    EXPECT_EQ (log.inputThreads.size(), 1u) << "position and current pattern on the input thread";
    EXPECT_EQ (log.inputThreads.count (std::this_thread::get_id()), 0u);
    // Every worker thread is neither the input thread nor the test thread.
    for (auto id : log.workerThreads)
    {
        EXPECT_EQ (log.inputThreads.count (id), 0u) << "selection and transport on workers";
        EXPECT_NE (id, std::this_thread::get_id());
    }
}

TEST_F (Commands, ASelectionOnTheDeviceIsStoredAndRefreshesAfterTheEffectTable)
{
    const auto deviceTable = device->withMemory ([] (ZarvoEmulatorMemory& m) {
        m.effectTable[2] ^= 0x21;
        return m.effectTable;
    });
    ChangeRecorder changes (*zarvo);
    zarvo->selectInstrument (7);
    // Checked before pumping: the selection is stored at once, not only after the device answers.
    EXPECT_EQ (zarvo->selectedInstrument(), 7);
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.states.empty(); })) << "the refresh";
    EXPECT_EQ (zarvo->effectTypeTable(), deviceTable) << "after the effect table came";
    // The selection also reached the device's copy of the current pattern.
    EXPECT_EQ (device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[zarvo->currentPattern].data.selectedInstrument; }), 7);

    zarvo->disconnect();
    zarvo->selectInstrument (9);
    EXPECT_EQ (zarvo->selectedInstrument(), 9) << "stored even when nothing could be sent";
}

TEST_F (Commands, WhileAnUploadIsPendingTheDevicesReportsReachTheirHandlers)
{
    // The seam makes an upload pending without sending anything, so reports arrive while it waits.
    ZarvoTestSeam (*zarvo).sendDataPatternReq().startUpload (0);   // pending, no device involved
    device->reportPosition (3);
    device->reportInstrumentSelected (4);
    EXPECT_TRUE (pumpUntil ([&] { return log.count ("position 3") == 1 && log.count ("selected 4") == 1; }));
    EXPECT_EQ (zarvo->selectedInstrument(), 4) << "the device's user chose it: the copy shows it";

    device->reportDisconnect();
    EXPECT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice)) << "the goodbye is acted on";
    // Clears the pending upload so it doesn't outlive the test.
    ZarvoTestSeam (*zarvo).sendDataPatternReq().disarm();
}

TEST_F (Commands, EditCommandsAreFollowedByDownloadsOfWhatTheyChanged)
{
    // What the device receives after the command: the names when a pattern changed, the data
    // part when the current pattern's instruments did.
    auto follows = [&] (uint8_t command) {
        std::set<uint8_t> after;
        bool seen = false;
        for (auto& m : device->received())
        {
            const auto body = ZarvoMessage::bodyOf (m);
            const auto head = ZarvoSysex::command (0);
            // Compares the command header except its last byte, which is the command itself and is
            // read next.
            if (body.size() < head.size() || ! std::equal (head.begin(), head.end() - 1, body.begin()))
                continue;
            const auto c = body[head.size() - 1];
            if (seen)
                after.insert (c);
            // Only commands after the first one equal to command are collected, so the set holds
            // what followed it.
            seen = seen || c == command;
        }
        return after;
    };

    device->clearReceived();
    // The edit mode is observed on the emulator as its autosave mode.
    zarvo->sendEditMode (0x7E);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode.has_value(); }));
    ASSERT_TRUE (zarvo->waitUntilIdle (3000));
    EXPECT_EQ (*device->observations().autosaveMode, 0x7E);
    EXPECT_TRUE (follows (ZarvoSysex::selectInstrument).empty()) << "an edit mode owes no follow-up";

    const struct
    {
        int pattern;
        bool names, data;
    } cases[] = {
        { -1, false, true },                            // an instrument of the current pattern
        { zarvo->currentPattern, true, true },          // the current pattern
        { zarvo->currentPattern + 1, true, false },     // another pattern
    };
    for (auto c : cases)
    {
        device->clearReceived();
        zarvo->sendEditCommand (ZarvoSysex::command (ZarvoSysex::eraseInstrument, { 3, 0 }), c.pattern);
        // A case expecting no follow-up has nothing to wait for, so the condition holds at once
        // for it.
        ASSERT_TRUE (pumpUntil ([&] { return ! follows (ZarvoSysex::eraseInstrument).empty() || (! c.names && ! c.data); }));
        // Waiting for idle makes sure every follow-up has gone out before the set is read.
        ASSERT_TRUE (zarvo->waitUntilIdle (3000));
        const auto after = follows (ZarvoSysex::eraseInstrument);
        // Names are fetched exactly when a pattern changed, the data part exactly when the current
        // pattern's instruments did.
        EXPECT_EQ (after.count (ZarvoSysex::patternListRequest) == 1, c.names) << c.pattern;
        EXPECT_EQ (after.count (ZarvoSysex::patternRequest) == 1, c.data) << c.pattern;
    }

    // Without a connection nothing is sent.
    zarvo->disconnect();
    // The state is forced to Idle after disconnect, so the command finds no connection to use.
    zarvo->connectionState = ConnectionState::Idle;
    device->clearReceived();
    zarvo->sendEditCommand (ZarvoSysex::command (ZarvoSysex::eraseInstrument, { 3, 0 }), -1);
    ASSERT_TRUE (zarvo->waitUntilIdle (3000));
    EXPECT_TRUE (device->received().empty());
}
