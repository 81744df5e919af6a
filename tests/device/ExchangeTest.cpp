// The device link as one exchange at a time: loads that race each other and the device's reports,
// store accessors beside them, a window that never waits, short messages in order, bounded
// threads, and the follow-ups a command owes.
#include "DeviceTestSupport.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "ProcessThreads.h"
#include "ZarvoParsers.h"

#include <future>
#include <random>
#include <thread>

namespace
{
class Exchanges : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        // Every pattern distinct in both parts, so a part in the wrong record shows.
        device->withMemory ([] (ZarvoEmulatorMemory& m) {
            for (size_t i = 0; i < m.patterns.size(); ++i)
            {
                auto* record = bytesOf (m.patterns[i]);
                record[1] = (uint8_t) i;
                record[2] = (uint8_t) (i >> 8);
                record[5440 + 9] = (uint8_t) i;
                record[5440 + 10] = (uint8_t) (i >> 8);
            }
        });
        // These race exchanges against each other, not against the clock: a reply slowed by a
        // loaded sanitizer run must not time out.
        auto timings = fastTimings();
        timings.replyTimeoutMs = 2000;
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    }

    std::vector<uint8_t> storeRecord (int index) { return recordBytes (zarvo->patternRecord (index)); }
    std::vector<uint8_t> deviceRecord (int index)
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return recordBytes (m.patterns[(size_t) index]); });
    }
    void forget (std::initializer_list<int> patterns)
    {
        for (int p : patterns)
            ZarvoTestSeam (*zarvo).doubt (p);
    }
    // Every record that counts as loaded holds exactly what the device holds.
    void expectEveryLoadedRecordWhole (const std::string& when)
    {
        for (int p = 0; p < Zarvo::patternCount; ++p)
        {
            const auto record = storeRecord (p);
            const bool loaded = std::any_of (record.begin(), record.end() - 4, [] (uint8_t b) { return b != 0; });
            if (loaded)
            {
                ASSERT_EQ (record, deviceRecord (p)) << when << ": pattern " << p;
            }
        }
    }
    int requestsFor (const SysexBody& body) { return device->countReceived (body); }
    static SysexBody patternRequest (int part, int p) { return ZarvoSysex::command (0x00, { (uint8_t) part, (uint8_t) (p & 0x7F), (uint8_t) (p >> 7) }); }
};
} // namespace

TEST_F (Exchanges, APickRacingAReportEndsWithOneCurrentPatternAndTheNextEditsLandInIt)
{
    // The user picks a pattern while the device's own user switches to another; which comes in
    // last differs from round to round. At rest the editor and the device agree on the current
    // pattern, and a step note and a sound choice made then land in that pattern on both sides.
    struct ReportCounter : ZarvoListener
    {
        void currentPatternChanged (uint16_t) override { ++reports; }
        std::atomic<int> reports { 0 };
    } counter;
    zarvo->addListener (&counter);
    std::mt19937 random (1234);
    for (int round = 0; round < 100; ++round)
    {
        const int picked = 10 + 2 * (round % 150), reported = picked + 1;
        forget ({ picked, reported });
        // Something in flight, so the pick's load waits behind it now and then.
        if (round % 3 == 0)
            zarvo->sendRhythmPattern();
        std::thread report ([&] {
            if (random() % 2 == 0)
                std::this_thread::yield();
            device->reportCurrentPattern ((uint16_t) reported);
        });
        zarvo->setCurrentPattern (picked);   // refused while busy: the report alone decides then
        report.join();
        ASSERT_TRUE (pumpUntil ([&] { return counter.reports == round + 1 && zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }, 10000))
            << round;
        const int current = zarvo->currentPattern;
        EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), current) << round;

        zarvo->sendStepNote ((uint8_t) (40 + round % 40), 3, 100, (uint16_t) (120 * (round % 16)));
        zarvo->setOscillator (0, 100 + round, true);
        ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }, 10000)) << round;
        EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), (int) zarvo->currentPattern)
            << round;
        const auto sound = device->withMemory ([&] (ZarvoEmulatorMemory& m) {
            const auto& data = m.patterns[(size_t) current].data;
            return data.instruments[data.selectedInstrument].soundNumber.get();
        });
        EXPECT_EQ (sound, 100 + round) << round << ": the sound choice landed in the pattern and instrument it was made for";
        EXPECT_EQ (storeRecord (current), deviceRecord (current)) << round;
        expectEveryLoadedRecordWhole ("round " + std::to_string (round));
    }
    zarvo->removeListener (&counter);
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}

TEST_F (Exchanges, QuickReportsOfNeverLoadedPatternsLoadTheLastOneAndLeaveTheDeviceOnIt)
{
    // Loading each one as it passes would pull the device back to it under its user's hands.
    for (int round = 0; round < 100; ++round)
    {
        const int first = 20 + 6 * (round % 60);
        forget ({ first, first + 1, first + 2, first + 3, first + 4, first + 5 });
        for (int i = 0; i < 6; ++i)
            device->reportCurrentPattern ((uint16_t) (first + i));
        ASSERT_TRUE (pumpUntil ([&] {
            return zarvo->currentPattern == first + 5 && zarvo->waitUntilIdle (0) && ! zarvo->isBusy()
                   && storeRecord (first + 5) == deviceRecord (first + 5);
        }, 10000)) << round;
        EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), first + 5) << round;
        expectEveryLoadedRecordWhole ("round " + std::to_string (round));
    }
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}

TEST_F (Exchanges, RepeatedReportsOfOneNeverLoadedPatternLoadItOnce)
{
    forget ({ 77 });
    // The first report's load is under way, its reply kept back, when the others come.
    device->holdRepliesFrom (patternRequest (0, 77));
    device->reportCurrentPattern (77);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    for (int i = 0; i < 5; ++i)
        device->reportCurrentPattern (77);
    pumpFor (30);
    device->holdReplies (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy() && storeRecord (77) == deviceRecord (77); }));
    pumpFor (30);
    EXPECT_EQ (requestsFor (patternRequest (0, 77)), 1);
    EXPECT_EQ (requestsFor (patternRequest (1, 77)), 1);
}

TEST_F (Exchanges, StoreAccessorsAndAPanelEditRunBesideLoadsOfTheSameRecord)
{
    // Meant for ThreadSanitizer: the loads write the current record on the link thread while
    // this thread reads it through the accessors and edits it as a panel does.
    std::atomic<bool> done { false };
    std::thread loads ([&] {
        for (int i = 0; i < 40; ++i)
            ZarvoTestSeam (*zarvo).requestPattern (0, true);
        done = true;
    });
    int sum = 0;
    while (! done)
    {
        sum += zarvo->selectedInstrument();
        sum += zarvo->instrumentColourIndex ((uint8_t) (sum % 32));
        sum += zarvo->findFreeInsertEffectSlot();
        std::set<int> users;
        sum += zarvo->countInsertEffectUsers (&users);
        std::vector<std::string> names;
        zarvo->collectInstrumentNames (names);
        sum += zarvo->readRecord (0, [] (const PatternRecord& r) { return r.data.insertEffects[0].type.get(); });
        const auto selected = zarvo->selectedInstrument();
        editCurrentRecord (*zarvo, [&] (PatternRecord& r, auto note) {
            r.data.instruments[selected].filterLevel.set ((uint16_t) (sum % 100));
            note (r.data.instruments[selected].filterLevel);
        });
    }
    loads.join();
    // The edits' uploads go out in turn; once none waits, the copy is the device's.
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! ZarvoTestSeam (*zarvo).copy().hasPendingEdits(); }, 10000));
    ZarvoTestSeam (*zarvo).requestPattern (0, true);
    EXPECT_EQ (storeRecord (0), deviceRecord (0)) << sum;
}

//==============================================================================

TEST_F (Exchanges, WhatTheWindowCallsReturnsAtOnceWhileTheDeviceStallsADownloadOrAnUpload)
{
    // A reply wait far longer than the test: a call that waited for the stalled exchange would
    // still be waiting when the watchdog lets the device answer.
    auto timings = fastTimings();
    timings.replyTimeoutMs = 60000;
    zarvo.reset();
    // Plugged in once the object is whole: its threads must not call it while it is still
    // being made (its overrides are not there yet).
    device->unplug();
    auto watched = std::make_unique<Zarvo> (bus, timings);
    device->plugIn();
    auto& z = *watched;
    ASSERT_TRUE (pumpUntil ([&] { return z.connectionState == ConnectionState::Connected && ! z.isBusy(); }));

    const std::pair<const char*, std::function<void()>> calls[] = {
        { "sendDataPattern", [&] { z.sendDataPattern (DataPart::Filter, [] (bool) {}); } },
        { "sendRhythmPattern", [&] { z.sendRhythmPattern(); } },
        { "setOscillator", [&] { z.setOscillator (0, 5, true); } },
        { "sendNote", [&] { z.sendNote (60, 1, 100); z.sendNote (60, 1, 0); } },
        { "sendStepNote", [&] { z.sendStepNote (60, 1, 100, 0); } },
        { "sendTransport", [&] { z.sendTransport (0); z.sendTransport (1); } },
        { "selectInstrument", [&] { z.selectInstrument (4); } },
        { "sendEditMode", [&] { z.sendEditMode (0x7E); } },
        { "sendEditCommand", [&] { z.sendEditCommand (ZarvoSysex::command (0x07, { 3, 0 }), -1); } },
        { "editSettings", [&] { z.editSettings (12, (uint8_t) (ZarvoTestSeam (z).copy().settings()[12] ^ 1)); } },
        { "edit", [&] { const uint8_t v = 7; z.edit (PartRef::data (0), 100, &v, 1, DataPart::Filter); } },
        { "setCurrentPattern", [&] { z.setCurrentPattern (9); } },
        { "getPatternNames", [&] { std::vector<std::string> names; z.getPatternNames (names); } },
        { "store accessors", [&] { std::vector<std::string> names; z.collectInstrumentNames (names); z.instrumentColourIndex (2); z.patternRecord (0); } },
    };

    // A names download and an upload, each stalled by a device that keeps its reply back.
    std::thread caller;
    const std::function<void()> stalls[] = {
        [&] { caller = std::thread ([&] { ZarvoTestSeam (z).requestPatternNames (true); }); },
        [&] { z.sendDataPattern (DataPart::Output); },
    };
    const SysexBody stalledRequests[] = { ZarvoSysex::command (0x04), ZarvoSysex::command (0x01, { 1 }) };
    for (int s = 0; s < 2; ++s)
    {
        device->holdRepliesFrom (stalledRequests[s]);
        stalls[s]();
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));

        std::atomic<bool> answered { false }, watchdogFired { false };
        std::thread watchdog ([&] {
            for (int i = 0; i < 1000 && ! answered; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            if (! answered)
            {
                watchdogFired = true;
                device->holdReplies (false);
            }
        });
        for (auto& [what, call] : calls)
        {
            call();
            EXPECT_FALSE (watchdogFired) << what << " waited for the stalled exchange";
        }
        EXPECT_TRUE (z.isBusy()) << "the stalled exchange still runs";
        answered = true;
        watchdog.join();
        device->holdReplies (false);
        if (caller.joinable())
            caller.join();
        ASSERT_TRUE (pumpUntil ([&] { return ! z.isBusy(); }, 10000));
    }
    watched.reset();
}

TEST_F (Exchanges, NotesAndTransportReachTheDeviceInTheOrderTheyWereMade)
{
    const auto note = [] (uint8_t velocity) { return ZarvoSysex::command (ZarvoSysex::note, { 1, 60, velocity }); };
    const auto transport = [] (uint8_t value) { return ZarvoSysex::command (ZarvoSysex::transport, { value }); };

    ZarvoTestSeam (*zarvo).setOscillatorMessage().build();   // a request out on the wire: busy
    device->clearReceived();
    zarvo->sendNote (60, 1, 100);    // dropped while busy
    zarvo->sendTransport (1);        // a stop waits for the device
    zarvo->sendNote (60, 1, 0);      // so does a note-off
    ZarvoTestSeam (*zarvo).setOscillatorMessage().disarm();
    zarvo->sendNote (60, 1, 100);    // free again: after what waits
    zarvo->sendTransport (0);

    std::vector<SysexBody> seen;
    ASSERT_TRUE (pumpUntil ([&] {
        seen.clear();
        for (auto& m : device->received())
            seen.push_back (ZarvoMessage::bodyOf (m));
        return seen.size() >= 4;
    }));
    pumpFor (20);
    EXPECT_EQ (seen, (std::vector<SysexBody> { transport (1), note (0), note (100), transport (0) }));
}

namespace
{
struct NamesLog : ZarvoListener
{
    void patternNamesChanged (std::vector<std::string>* names) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        last = *names;
        ++count;
    }
    void instrumentSelected (uint8_t instrument) override
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        lastSelection = instrument;
    }
    void transportChanged (int value) override
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        lastTransport = value;
        ++transports;
    }
    std::mutex mutex;
    std::vector<std::string> last;
    int count = 0;
    std::atomic<int> lastSelection { -1 }, lastTransport { -1 }, transports { 0 };
};
} // namespace

TEST_F (Exchanges, AFailedNamesDownloadLeavesThemNotLoadedSoTheNextLookAsksAgain)
{
    NamesLog log;
    zarvo->addListener (&log);
    std::vector<std::string> before;
    zarvo->getPatternNames (before);

    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patternNames[0] ^= 0x01; });
    device->injectFault ({ 0x04, ZarvoEmulatorFault::Kind::answerStatus, 6 });
    EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPatternNames (false), std::runtime_error);
    const int requests = requestsFor (ZarvoSysex::command (0x04));

    std::vector<std::string> names;
    EXPECT_TRUE (zarvo->getPatternNames (names));
    EXPECT_EQ (names, before) << "the list keeps showing what it had";
    ASSERT_TRUE (pumpUntil ([&] { std::lock_guard<std::mutex> lock (log.mutex); return log.count == 1; }));
    EXPECT_EQ (requestsFor (ZarvoSysex::command (0x04)), requests + 1);
    std::vector<std::string> expected;
    device->withMemory ([&] (ZarvoEmulatorMemory& m) { parsePatternNames (m.patternNames.data(), m.patternNames.size(), expected); });
    {
        std::lock_guard<std::mutex> lock (log.mutex);
        EXPECT_EQ (log.last, expected);
    }
    zarvo->removeListener (&log);
}

TEST_F (Exchanges, AFloodOfReportsCostsNoThreadsAndTheLastValuesArrive)
{
    NamesLog log;
    zarvo->addListener (&log);
    pumpFor (50);   // the framework's own threads (its timer's) are up by now
    const int atRest = threadsInProcess();
    int most = atRest;
    for (int i = 0; i < 500; ++i)
    {
        device->reportTransport ((uint8_t) (i % 2));
        device->reportInstrumentSelected ((uint8_t) (i % 33));
        most = std::max (most, threadsInProcess());
    }
    ASSERT_TRUE (pumpUntil ([&] { return log.lastTransport == 1 && log.lastSelection == 499 % 33 && ! zarvo->isBusy(); }, 10000));
    most = std::max (most, threadsInProcess());
    EXPECT_LE (most, atRest) << "the reports reach the listeners on the object's own threads";
    EXPECT_LT (log.transports.load(), 500) << "values not yet delivered were replaced";
    zarvo->removeListener (&log);
}

TEST_F (Exchanges, OnlyInstrumentsZeroToThirtyTwoAreSelected)
{
    const std::pair<int, bool> cases[] = { { 0, true }, { 32, true }, { 33, false }, { 0x7D, false }, { 0x7E, false },
                                           { 0x7F, false }, { 200, false } };
    for (auto [index, sent] : cases)
    {
        device->clearReceived();
        zarvo->selectInstrument (5);   // a known selection first
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy() && device->countReceived (ZarvoSysex::command (0x12, { 5 })) == 1; }));
        zarvo->selectInstrument ((uint8_t) index);
        // A selection is an exchange that does not count as busy: wait for the link at rest.
        ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }));
        EXPECT_EQ (device->countReceived (ZarvoSysex::command (0x12, { (uint8_t) (index & 0x7F) })), sent ? 1 : 0) << index;
        EXPECT_EQ (zarvo->selectedInstrument(), sent ? index : 5) << index;
        EXPECT_EQ (device->observations().autosaveMode.has_value(), false) << index;
    }
}

TEST_F (Exchanges, TheLastSelectionTheWindowMadeIsTheOneTheDeviceAndTheCopyEndOn)
{
    const auto selectionIn = [&] (int p) {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return (int) m.patterns[(size_t) p].data.selectedInstrument; });
    };
    const auto copyOf = [&] (int p) { return (int) zarvo->patternRecord (p).data.selectedInstrument; };
    const auto atRest = [&] { return pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }); };

    // Made while an earlier selection waits for its answer.
    const int here = zarvo->currentPattern;
    device->holdRepliesFrom (ZarvoSysex::command (0x12, { 5 }));
    zarvo->selectInstrument (5);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    zarvo->selectInstrument (7);
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    EXPECT_EQ (selectionIn (here), 7);
    EXPECT_EQ (copyOf (here), 7);

    // Made in a picked pattern (seen once before) whose download began before it and ends after it.
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (40, true));
    ASSERT_TRUE (atRest());
    device->holdRepliesFrom (patternRequest (0, 40));
    ASSERT_TRUE (zarvo->setCurrentPattern (40));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    zarvo->selectInstrument (9);
    device->holdReplies (false);
    ASSERT_TRUE (atRest());
    EXPECT_EQ (selectionIn (40), 9);
    EXPECT_EQ (copyOf (40), 9);
    EXPECT_EQ (storeRecord (40), deviceRecord (40));

    // Made while a names download is out; the device's user selects another before it goes.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternListRequest));
    auto names = std::async (std::launch::async, [&] { ZarvoTestSeam (*zarvo).requestPatternNames (false); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    zarvo->selectInstrument (11);
    device->reportInstrumentSelected (12);
    ASSERT_TRUE (pumpUntil ([&] { return copyOf (40) == 12; }));
    device->holdReplies (false);
    names.get();
    ASSERT_TRUE (atRest());
    EXPECT_EQ (selectionIn (40), 11) << "the window's selection went out last";
    ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (40, true));
    EXPECT_EQ (storeRecord (40), deviceRecord (40)) << "a later fetch shows what the device holds";
}

TEST_F (Exchanges, ASelectionsFollowUpGoesOutBeforeTheUploadThatFollowsIt)
{
    const auto select = ZarvoSysex::command (0x12, { 5 });
    const auto effects = ZarvoSysex::command (0x1E, { 0 });
    for (int round = 0; round < 5; ++round)
    {
        device->clearReceived();
        // The device is slow to answer the selection; the ring uploads the count right after it.
        device->holdRepliesFrom (select);
        zarvo->selectInstrument (5);
        EXPECT_TRUE (zarvo->sendDataPattern (DataPart::PatternSettings));
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
        pumpFor (20);
        device->holdReplies (false);
        ASSERT_TRUE (pumpUntil ([&] { return device->observations().uploadsCompleted > round && ! zarvo->isBusy(); }));

        std::vector<uint8_t> commands;
        for (auto& m : device->received())
        {
            const auto body = ZarvoMessage::bodyOf (m);
            if (body.size() > 4 && body[3] == 0x63 && body[4] != ZarvoSysex::dataChunk)
                commands.push_back (body[4]);
        }
        const auto at = [&] (uint8_t c) { return std::find (commands.begin(), commands.end(), c) - commands.begin(); };
        ASSERT_EQ (std::count (commands.begin(), commands.end(), 0x1E), 1) << round << ": the follow-up ran once";
        EXPECT_LT (at (0x12), at (0x1E)) << round;
        EXPECT_LT (at (0x1E), at (0x1B)) << round << ": before the upload's announce";
        EXPECT_EQ (device->countReceived (effects), 1) << round;
    }
}

TEST_F (Exchanges, AStepNoteMadeBeforeTheDeviceSwitchedLandsInItsPatternAndTheDeviceGoesBack)
{
    // Both patterns loaded, 31 current.
    ASSERT_TRUE (zarvo->setCurrentPattern (30));
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }));
    ASSERT_TRUE (zarvo->setCurrentPattern (31));
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }));

    // A note entered in 31 waits behind a names download; meanwhile the device's user goes to 30.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternListRequest));
    auto names = std::async (std::launch::async, [&] { ZarvoTestSeam (*zarvo).requestPatternNames (false); });
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    zarvo->sendStepNote (70, 4, 100, 480);
    device->reportCurrentPattern (30);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern == 30; }));
    device->holdReplies (false);
    names.get();
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }));

    EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), 30) << "back where its user left it";
    const auto noteIn = [&] (int p) {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) {
            const auto& events = m.patterns[(size_t) p].rhythm.events;
            return std::any_of (std::begin (events), std::end (events), [] (auto& e) { return e.inUse && e.note == 70 && e.instrument == 4; });
        });
    };
    EXPECT_TRUE (noteIn (31)) << "the note is in the pattern it was entered in";
    EXPECT_FALSE (noteIn (30));
    EXPECT_EQ (storeRecord (31), deviceRecord (31));
    EXPECT_EQ (storeRecord (30), deviceRecord (30));
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}
