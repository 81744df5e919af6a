/*
 * Checks how the editor object downloads pattern parts, pattern names, ring settings, the effect
 * table and both audio-file lists from an emulated device, and what it keeps when the device
 * answers wrongly. Each Downloads test starts from the connection that ConnectedDeviceTest sets
 * up. It injects faults into the emulator, drives one request through ZarvoTestSeam and compares
 * the store's records and lists with the emulator's memory. changeDeviceMemory runs before a fault
 * case, so any byte a failed download still wrote would show as a difference. requestsFor counts
 * the device's received requests for one command, so tests can compare counts taken before and
 * after a call.
 */
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"
#include "ZarvoParsers.h"

#include <cstring>
#include <thread>

namespace
{
using Fault = ZarvoEmulatorFault;
using Kind = ZarvoEmulatorFault::Kind;

// Fixture for the connected-device tests: `device` is the emulator and `zarvo` is the editor
// object under test.
class Downloads : public ConnectedDeviceTest
{
protected:
    // Changes everything the device holds, so that a download that got through would show.
    void changeDeviceMemory()
    {
        // Inverts byte 100 of every pattern record and changes the first byte of every other
        // downloadable block, so no block on the device still matches what the store holds.
        device->withMemory ([] (ZarvoEmulatorMemory& m) {
            for (auto& p : m.patterns)
                bytesOf (p)[100] ^= 0xFF;
            m.patternNames[0] ^= 0x01;
            m.ringSettings[0] ^= 0xFF;
            m.effectTable[0] ^= 0xFF;
            m.audioFileList[0] ^= 0x01;
            m.activeAudioFileList[0] ^= 0x01;
        });
    }

    // Counts every message the device received whose body is longer than four bytes and has 0x63
    // at index 3 and `command` at index 4. The count includes all earlier traffic, so callers only
    // compare differences.
    int requestsFor (uint8_t command)
    {
        int n = 0;
        for (auto& m : device->received())
        {
            const auto body = ZarvoMessage::bodyOf (m);
            // The size test comes first so that index 4 is never read from a shorter body.
            n += body.size() > 4 && body[3] == 0x63 && body[4] == command ? 1 : 0;
        }
        return n;
    }
};
} // namespace

TEST_F (Downloads, AConnectionCopiesEverythingTheDeviceHoldsByteForByte)
{
    // The connection alone must have downloaded record 0, the current pattern, with every byte
    // equal.
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
    // Pattern 1 and the last pattern, 383, stand for records the connection did not fetch.
    for (int other : { 1, 383 })
        EXPECT_FALSE (isPatternRecordLoaded (zarvo->patternRecord (other))) << "only the current pattern is loaded";

    // The device's raw blocks are parsed with the same parsers inside withMemory, so the expected
    // values come from the emulator's memory as it stands.
    device->withMemory ([&] (ZarvoEmulatorMemory& m) {
        std::vector<std::string> names;
        parsePatternNames (m.patternNames.data(), m.patternNames.size(), names);
        std::vector<std::string> got;
        EXPECT_TRUE (zarvo->getPatternNames (got));
        EXPECT_EQ (got, names);

        // settingsBlock may be empty, so the comparison only runs when it holds a block.
        EXPECT_TRUE (zarvo->settingsBlock() && std::equal (m.ringSettings.begin(), m.ringSettings.end(), zarvo->settingsBlock()->begin()));
        EXPECT_EQ (zarvo->effectTypeTable(), m.effectTable);

        std::vector<AudioFileEntry> expected, actual;
        parseAudioFileList (m.audioFileList.data(), m.audioFileList.size(), expected);
        zarvo->getAudioFiles (actual);
        EXPECT_EQ (actual, expected);
        // Keeps the equality from passing on two empty lists.
        EXPECT_FALSE (actual.empty());

        // Emptied before reuse, so the active list is compared only against its own parse.
        expected.clear();
        parseActiveAudioFileList (m.activeAudioFileList.data(), m.activeAudioFileList.size(), expected);
        zarvo->getActiveAudioFiles (actual);
        EXPECT_EQ (actual, expected);
        return 0;
    });
    // No exchange of the whole connection may have left an error text.
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}

TEST_F (Downloads, ARhythmPartGoesIntoTheRecordItWasRequestedFor)
{
    const auto current = storeRecord (0);
    // The second argument forces the download even if the record is already loaded.
    EXPECT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (7, true));
    EXPECT_EQ (storeRecord (7), deviceRecord (7));
    // Downloading pattern 7 must not touch the current record 0.
    EXPECT_EQ (storeRecord (0), current);
}

TEST_F (Downloads, EachFaultLeavesWhatTheStoreHeldAndRecordsItsText)
{
    // In a Fault, the fourth field is how many matching requests it hits and the fifth is how many
    // pass first. A count of 3 covers all three attempts at a part. A fifth field of 1 lets the
    // rhythm request through, so the fault lands on the data part.
    struct Case
    {
        const char* what;
        Fault fault;
        const char* error;
    } cases[] = {
        { "rhythm status", { 0x00, Kind::answerStatus, 6, 3 }, "Error receiving correct Rhythm Pattern response!" },
        { "rhythm silence", { 0x00, Kind::staySilent, 0, 3 }, "Error receiving Rhythm Pattern response!" },
        { "rhythm ended early", { 0x00, Kind::endTransferEarly, 2, 3 }, "Error receiving correct Rhythm Pattern response!" },
        { "rhythm chunk past the end", { 0x00, Kind::chunkOutOfBounds, 8, 3 }, "Error receiving correct Rhythm Pattern response!" },
        { "rhythm truncated chunk", { 0x00, Kind::truncatedChunk, 1, 3 }, "Error receiving Rhythm Pattern response!" },
        { "rhythm wrong header", { 0x00, Kind::wrongChunkHeader, 0, 3 }, "Error receiving Rhythm Pattern response!" },
        { "data status", { 0x00, Kind::answerStatus, 8, 3, 1 }, "Error receiving correct Data Pattern response!" },
        { "data chunk past the end", { 0x00, Kind::chunkOutOfBounds, 5, 3, 1 }, "Error receiving correct Data Pattern response!" },
        { "data ended early", { 0x00, Kind::endTransferEarly, 5, 3, 1 }, "Error receiving correct Data Pattern response!" },
        { "rhythm with a hole", { 0x00, Kind::skipChunk, 1, 3 }, "Error receiving correct Rhythm Pattern response!" },
        // A transfer that does not start at 0 answers an earlier request: this one goes unanswered.
        { "rhythm without its first chunk", { 0x00, Kind::skipChunk, 0, 3 }, "Error receiving Rhythm Pattern response!" },
        { "rhythm short chunk", { 0x00, Kind::shortChunk, 4, 3 }, "Error receiving correct Rhythm Pattern response!" },
        { "data with a hole", { 0x00, Kind::skipChunk, 2, 3, 1 }, "Error receiving correct Data Pattern response!" },
        { "data short last chunk", { 0x00, Kind::shortChunk, 5, 3, 1 }, "Error receiving correct Data Pattern response!" },
    };
    // Several cases end on a time-out, after which the part is asked for again; a chunk of the
    // request given up that a loaded machine delivers after its time-out would pass for the first
    // chunk of the next. A reply wait longer than any such delay keeps each case to its own fault.
    auto timings = fastTimings();
    timings.replyTimeoutMs = 1000;
    // The new timings only take effect on a new connection; a fatal failure there stops the test.
    ASSERT_NO_FATAL_FAILURE (reconnectWith (timings));
    for (auto& c : cases)
    {
        // Taken before the device memory changes; it is what a failed download must leave in
        // place.
        const auto before = storeRecord (0);
        changeDeviceMemory();
        // Clearing both sides leaves only this case's fault active, so the last error text comes
        // from this case.
        zarvo->clearErrors();
        device->clearFaults();
        device->injectFault (c.fault);

        // A failed part download leaves requestPattern by a std::runtime_error.
        EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPattern (0, true), std::runtime_error) << c.what;
        EXPECT_EQ (zarvo->getLastError(), c.error) << c.what;
        // The device now holds different bytes, so an unchanged record proves nothing of the
        // failed transfer was stored.
        EXPECT_EQ (storeRecord (0), before) << c.what;
        pumpFor (200);   // let a late transfer end before the next case
    }
}

TEST_F (Downloads, FailedListSettingsAndEffectsDownloadsKeepWhatTheyHeld)
{
    struct Case
    {
        const char* what;
        Fault fault;
        // The one request this case makes, run through the test seam.
        std::function<void()> run;
        const char* error;
    } cases[] = {
        // Twice: the look at the names below asks for them again, and must not get the new ones.
        { "names status", { 0x04, Kind::answerStatus, 6, 2 }, [&] { ZarvoTestSeam (*zarvo).requestPatternNames (false); },
          "Error receiving correct Pattern Name List response!" },
        { "names ended early", { 0x04, Kind::endTransferEarly, 3, 2 }, [&] { ZarvoTestSeam (*zarvo).requestPatternNames (false); },
          "Error receiving correct Pattern Name List response!" },
        { "settings length", { 0x15, Kind::settingsLengthField, 190 }, [&] { ZarvoTestSeam (*zarvo).requestRingSettings(); },
          "Error receiving Ring Settings!" },
        { "settings packed count", { 0x15, Kind::settingsPackedCount, 230 }, [&] { ZarvoTestSeam (*zarvo).requestRingSettings(); },
          "Error receiving Ring Settings!" },
        { "effects length", { 0x1E, Kind::effectsLength, 60 }, [&] { ZarvoTestSeam (*zarvo).requestEffects(); },
          "Error receiving correct Effects response!" },
        { "effects status", { 0x1E, Kind::answerStatus, 6 }, [&] { ZarvoTestSeam (*zarvo).requestEffects(); },
          "Error receiving correct Effects response!" },
        { "audio list status", { 0x02, Kind::answerStatus, 6 }, [&] { ZarvoTestSeam (*zarvo).requestAudioFileList(); },
          "Error receiving Audio file list response!" },
        { "audio list chunk past the end", { 0x02, Kind::chunkOutOfBounds, 10 }, [&] { ZarvoTestSeam (*zarvo).requestAudioFileList(); },
          "Error receiving Audio file list response!" },
        { "active list ended early", { 0x0B, Kind::endTransferEarly, 4 }, [&] { ZarvoTestSeam (*zarvo).requestActiveAudioFileList(); },
          "Error receiving Audio file list response!" },
    };
    for (auto& c : cases)
    {
        // What the device object holds before the case, from the last good downloads (names that
        // a failed download left not loaded come again first).
        std::vector<std::string> names;
        zarvo->getPatternNames (names);
        // The first read of names may start a download that a previous failed case made necessary,
        // so the test waits until no exchange is outstanding.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); })) << c.what;
        // Read again once idle, so `names` holds the list after that download.
        zarvo->getPatternNames (names);
        std::vector<AudioFileEntry> files, active;
        zarvo->getAudioFiles (files);
        zarvo->getActiveAudioFiles (active);
        // Dereferenced without a check; the connection has downloaded the settings by now.
        const auto settings = *zarvo->settingsBlock();
        const auto effects = zarvo->effectTypeTable();
        // From here on, a download that got through would bring the changed bytes.
        changeDeviceMemory();
        zarvo->clearErrors();
        device->clearFaults();
        device->injectFault (c.fault);

        ::testing::internal::CaptureStdout();
        try
        {
            // The failure may or may not throw; only the state afterwards is checked.
            c.run();
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_EQ (::testing::internal::GetCapturedStdout(), "") << c.what << ": a list it keeps goes to the trace only";
        EXPECT_EQ (zarvo->getLastError(), c.error) << c.what;

        std::vector<std::string> namesNow;
        zarvo->getPatternNames (namesNow);
        EXPECT_EQ (namesNow, names) << c.what;
        std::vector<AudioFileEntry> filesNow, activeNow;
        zarvo->getAudioFiles (filesNow);
        zarvo->getActiveAudioFiles (activeNow);
        EXPECT_EQ (filesNow, files) << c.what;
        EXPECT_EQ (activeNow, active) << c.what;
        // settingsBlock's result is compared with the plain block saved before the case.
        EXPECT_EQ (zarvo->settingsBlock(), settings) << c.what;
        EXPECT_EQ (zarvo->effectTypeTable(), effects) << c.what;
        // A failed names download is asked again by the look above; let it end.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); })) << c.what;
        // No fault may outlive the case and meet the next case's requests.
        device->clearFaults();
    }
}

TEST_F (Downloads, ABusyDeviceIsAskedAgainAfterAPauseABoundedNumberOfTimes)
{
    // Busy once, then the answer: the exchange completes.
    int before = requestsFor (0x04);
    // Status 126 answers a single request, because the fault's count is left at its default.
    device->injectFault ({ 0x04, Kind::answerStatus, 126 });
    EXPECT_NO_THROW (ZarvoTestSeam (*zarvo).requestPatternNames (false));
    // The answered retry makes the second request.
    EXPECT_EQ (requestsFor (0x04), before + 2) << "asked once more";
    EXPECT_EQ (zarvo->getLastError(), "No errors");

    // Busy for good: asked again a bounded number of times, then given up on with the exchange's text.
    before = requestsFor (0x04);
    // A count of -1 keeps the fault on every matching request.
    device->injectFault ({ 0x04, Kind::answerStatus, 126, -1 });
    EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPatternNames (false), std::runtime_error);
    // The first request plus busyAsksAgain repeats, with no more after the last busy answer.
    EXPECT_EQ (requestsFor (0x04), before + 1 + fastTimings().busyAsksAgain());
    // The text is the name-list exchange's own, not one for the busy status.
    EXPECT_EQ (zarvo->getLastError(), "Error receiving Pattern Name List response!");
    device->clearFaults();
}

TEST_F (Downloads, ThreeAttemptsAtAPatternPart)
{
    // Silence for two requests: the third attempt at the rhythm part gets its answer.
    device->injectFault ({ 0x00, Kind::staySilent, 0, 2 });
    EXPECT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (3, true)) << "two lost replies, the third arrives";
    EXPECT_EQ (storeRecord (3), deviceRecord (3));

    // Waits until nothing is outstanding before clearing, so late traffic of the first part cannot
    // be counted below.
    ASSERT_TRUE (atRest());
    device->clearReceived();
    device->injectFault ({ 0x00, Kind::staySilent, 0, 3 });
    EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPattern (4, true), std::runtime_error);
    EXPECT_EQ (zarvo->getLastError(), "Error receiving Rhythm Pattern response!");
    // The arguments are part, then the pattern in two 7-bit bytes, so {0, 4, 0} is the rhythm part
    // of pattern 4. It was asked for exactly three times.
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (0x00, { 0, 4, 0 })), 3);
    // Part 1 is the data part; after the rhythm part fails, it is never asked for.
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (0x00, { 1, 4, 0 })), 0) << "no data request after it";
}

TEST_F (Downloads, ALoadedRecordIsNotDownloadedAgainUnlessForced)
{
    const int before = requestsFor (0x00);
    // Record 0 was loaded by the connection, so without force no part request goes out.
    EXPECT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (0, false));
    EXPECT_EQ (requestsFor (0x00), before);

    // Never loaded: downloaded. (The device is brought back to pattern 0 after.)
    EXPECT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (9, false));
    // One request for each part: the rhythm part with 0, then the data part with 1.
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (0x00, { 0, 9, 0 })), 1);
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (0x00, { 1, 9, 0 })), 1);
    EXPECT_EQ (storeRecord (9), deviceRecord (9));
}

TEST_F (Downloads, PatternNamesAreDownloadedOnlyOnce)
{
    const int before = requestsFor (0x04);
    std::vector<std::string> names;
    // Both calls are served from names already downloaded at connection.
    EXPECT_TRUE (zarvo->getPatternNames (names));
    EXPECT_TRUE (zarvo->getPatternNames (names));
    EXPECT_EQ (names.size(), 384u);
    EXPECT_EQ (requestsFor (0x04), before);
}

TEST_F (Downloads, SettingCurrentPatternLoadsItAndSendsAChangeMessage)
{
    // Records the change messages the editor sends while the test pumps.
    ChangeRecorder changes (*zarvo);
    zarvo->setCurrentPattern (12);
    // The index changes at once; the download of record 12 follows asynchronously.
    EXPECT_EQ (zarvo->currentPattern, 12);
    // The record is compared only after a change message, when the download has ended.
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.states.empty(); }));
    EXPECT_EQ (storeRecord (12), deviceRecord (12));
}

TEST_F (Downloads, ACurrentPatternReportOutOfRangeIsIgnored)
{
    struct Reported : ZarvoListener
    {
        // Called for every current-pattern report the editor accepts.
        void currentPatternChanged (uint16_t p) override { patterns.push_back (p); }
        std::vector<uint16_t> patterns;   // written on the MIDI input thread, read once it is idle
    } reported;
    zarvo->addListener (&reported);
    device->clearReceived();

    // 384 is one past the last pattern.
    device->reportCurrentPattern (384);
    // 16383 is 127 + 127 × 128, the largest value two 7-bit bytes carry.
    device->reportCurrentPattern (16383);
    device->reportPosition (77);   // reports are handled in order: once this is in, so are they
    ASSERT_TRUE (pumpUntil ([&] { return ZarvoTestSeam (*zarvo).positionMessage().position == 77; }));
    // Gives handling of the reports a little more time after the position arrived.
    pumpFor (50);
    EXPECT_EQ (zarvo->currentPattern, 0);
    EXPECT_TRUE (reported.patterns.empty());
    // Nothing may be sent to the device for a rejected report after the clear above.
    EXPECT_TRUE (device->received().empty()) << "nothing is downloaded for it";
    // Removed before the next report, so `reported` only ever sees the two rejected ones.
    zarvo->removeListener (&reported);

    device->reportCurrentPattern (20);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern == 20; }));
    // The download runs asynchronously, so the test pumps until the record matches.
    ASSERT_TRUE (pumpUntil ([&] { return storeRecord (20) == deviceRecord (20); }))
        << "a reported pattern that was never loaded is downloaded";
}

//==============================================================================
TEST (NoDevice, GetPatternNamesGivesEmptyNamesWithoutAnOutput)
{
    // A bus with no device on it, so the editor has no output to talk to.
    Zarvo z (std::make_shared<VirtualMidiBus>(), fastTimings());
    std::vector<std::string> names { "stale" };
    EXPECT_TRUE (z.getPatternNames (names));
    // The stale entry is replaced by 384 empty names, and the call still reports success.
    EXPECT_EQ (names, std::vector<std::string> (384));
    // Without an output, every download call returns false.
    EXPECT_FALSE (ZarvoTestSeam (z).requestPattern (0, true));
    EXPECT_FALSE (ZarvoTestSeam (z).updateCurrentPatternData());
    // Nothing was ever downloaded, so there is no settings block.
    EXPECT_FALSE (z.settingsBlock());
}

TEST_F (Downloads, SettingTheCurrentPatternWhileBusyIsRefusedAndSaysSo)
{
    // build() leaves a request outstanding, which makes the editor busy.
    ZarvoTestSeam (*zarvo).setOscillatorMessage().build();   // a request outstanding
    EXPECT_FALSE (zarvo->setCurrentPattern (9));
    // The refused call leaves the current pattern unchanged.
    EXPECT_EQ (zarvo->currentPattern, 0);
    // disarm() drops the outstanding request, so the next call is accepted.
    ZarvoTestSeam (*zarvo).setOscillatorMessage().disarm();
    EXPECT_TRUE (zarvo->setCurrentPattern (9));
    EXPECT_EQ (zarvo->currentPattern, 9);
    // Lets the download that the accepted change started end before teardown.
    pumpUntil ([&] { return ! zarvo->isBusy(); });
}
