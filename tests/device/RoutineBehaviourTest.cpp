// What the routines do while another exchange runs, what they owe afterwards, and the texts they
// leave in the error list: seen from outside, by what the emulated device receives, what the
// error list holds and what listeners get.
#include "DeviceTestSupport.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "ZarvoParsers.h"

#include <thread>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

// True when body starts with the command's header and, right after it, the bytes of rest; an empty
// rest matches any arguments. The size check comes first, so neither std::equal reads past the end
// of body.
bool isCommand (const SysexBody& body, uint8_t command, const SysexBody& rest = {})
{
    const auto head = ZarvoSysex::command (command);
    return body.size() >= head.size() + rest.size() && std::equal (head.begin(), head.end(), body.begin())
           && std::equal (rest.begin(), rest.end(), body.begin() + (long) head.size());
}

// Where in what the device received the first message that the test picks out lies; -1: nowhere.
int indexOfReceived (ZarvoEmulator& device, const std::function<bool (const SysexBody&)>& which)
{
    // Tests each message's body, as bodyOf gives it, in the order received() lists them, within
    // one snapshot taken here.
    const auto received = device.received();
    for (size_t i = 0; i < received.size(); ++i)
        if (which (ZarvoMessage::bodyOf (received[i])))
            return (int) i;
    return -1;
}

// The upload request for pattern 0's data part, with its arguments laid out as startUpload lays
// out 1 and a pattern number in two seven-bit halves; cases compare received bodies with it whole.
const SysexBody dataUploadOfPattern0 = ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, 0, 0 });

// Connected, with timings chosen by the suite.
class ConnectedWith : public EmulatedDeviceTest
{
protected:
    explicit ConnectedWith (ZarvoTimings t) : timings (t) {}

    // Every case starts connected, idle and with an empty error list, so the connection's own
    // exchanges show neither as busy time nor as leftover errors.
    void SetUp() override
    {
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
        zarvo->clearErrors();
    }

    // An upload whose request the device leaves unanswered: the device object is busy with it
    // until endTheStall answers it with a failure.
    void stallAnUpload()
    {
        // Reset for each stall, so endTheStall waits for this upload's callback and not an earlier
        // one's.
        answered = false;
        // The device takes the upload request and answers nothing, which keeps the exchange in
        // flight.
        device->injectFault ({ ZarvoSysex::patternUpload, Kind::staySilent });
        // Counted before sending, so the wait below is met only by this request arriving.
        const int before = device->countReceived (dataUploadOfPattern0);
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, [this] (bool) { answered = true; }));
        ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (dataUploadOfPattern0) > before; }));
    }

    void endTheStall()
    {
        // The editor is given status 6 as the upload's answer; the callback then runs, whatever
        // its flag, and sets answered.
        device->sendToEditor (ZarvoSysex::respondence (6));
        ASSERT_TRUE (pumpUntil ([&] { return answered.load(); }));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    }

    // Runs a routine as a worker would and pumps the message loop until it returns.
    void runOnAWorker (const std::function<void()>& call)
    {
        std::atomic<bool> returned { false };
        std::thread worker ([&] {
            try
            {
                call();
            }
            catch (const std::exception&)
            {
            }
            returned = true;
        });
        pumpUntil ([&] { return returned.load(); }, 10000);
        worker.join();
    }

    ZarvoTimings timings;
    std::atomic<bool> answered { false };
};

// A stalled exchange outlives any wait of the routines: only the test ends it. The busy polls
// are long enough to outlast the test's look at the stall.
ZarvoTimings patientTimings()
{
    auto t = fastTimings();
    t.replyTimeoutMs = 4000;
    t.busyPollMs = 50;
    return t;
}

struct WhileBusy : ConnectedWith
{
    WhileBusy() : ConnectedWith (patientTimings()) {}
};

struct Routines : ConnectedWith
{
    Routines() : ConnectedWith (fastTimings()) {}
};
} // namespace

TEST_F (WhileBusy, EveryCallWaitsForTheExchangeInFlightAndGoesOutAfterIt)
{
    // Nothing a user does is refused for the device being busy, and nothing interleaves with the
    // exchange in flight: each goes out once it has ended.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::function<bool (const SysexBody&)> isItsMessage;
        bool waits;
        std::function<void()> thenCheck;
    } cases[] = {
        { "the settings download waits", [&] { ZarvoTestSeam (*zarvo).requestRingSettings(); },
          [] (const SysexBody& b) { return isCommand (b, ZarvoSysex::ringSettingsRequest); }, true, [] {} },
        { "a step note waits", [&] { zarvo->sendStepNote (64, 2, 100, 0); },
          [] (const SysexBody& b) { return isCommand (b, ZarvoSysex::stepNote); }, true,
          [&] {
              // After the step note, the editor's copy of pattern 0 must match the device's byte
              // for byte.
              EXPECT_EQ (recordBytes (zarvo->patternRecord (0)),
                         device->withMemory ([] (ZarvoEmulatorMemory& m) { return recordBytes (m.patterns[0]); }));
          } },
        { "the settings upload waits", [&] { zarvo->editSettings (12, (uint8_t) (settingsInCopy (*zarvo)[12] ^ 1)); },
          [] (const SysexBody& b) { return isCommand (b, ZarvoSysex::ringSettingsData); }, true,
          [&] {
              EXPECT_EQ (settingsInCopy (*zarvo), device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; }));
          } },
        { "the current pattern's data part waits", [&] { EXPECT_TRUE (ZarvoTestSeam (*zarvo).updateCurrentPatternData()); },
          [] (const SysexBody& b) { return isCommand (b, ZarvoSysex::patternRequest, { 1, 0, 0 }); }, true,
          [&] {
              // 4321 is planted in the device's memory before the loop, so it can only reach the
              // editor through the data-part download.
              EXPECT_EQ (zarvo->patternRecord (0).data.instruments[1].filterFrequency.get(), 4321);
          } },
        { "an edit command waits", [&] { zarvo->sendEditCommand (ZarvoSysex::command (ZarvoSysex::eraseInstrument, { 3, 0 }), -1); },
          [] (const SysexBody& b) { return isCommand (b, ZarvoSysex::eraseInstrument); }, true,
          [&] {
              // soundOff for instrument 3 in the device's memory shows that the erase was carried
              // out.
              EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data.instruments[3].soundNumber.get(); }),
                         PatternLimits::soundOff);
          } },
    };
    // Planted once, before any case, for the data-part case to find.
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patterns[0].data.instruments[1].filterFrequency.set (4321); return 0; });

    for (auto& c : cases)
    {
        // Cleared for each case, so the indexes compared below belong to this case alone.
        device->clearReceived();
        stallAnUpload();
        // Cleared after the stall starts, so the check below sees only what the blocked call
        // leaves.
        zarvo->clearErrors();
        std::atomic<bool> returned { false };
        // The call runs on its own thread because it may block until the stall ends; meanwhile the
        // test thread keeps pumping messages, which the stall and its end need.
        std::thread caller ([&] {
            try
            {
                c.call();
            }
            catch (const std::exception& e)
            {
                // A thrown exception fails the test with the case's name instead of ending the
                // thread.
                ADD_FAILURE() << c.what << ": " << e.what();
            }
            returned = true;
        });
        // 150 ms with the device still stalled: in that time the call must neither send its
        // message nor leave an error.
        pumpFor (150);
        EXPECT_EQ (indexOfReceived (*device, c.isItsMessage), -1) << c.what << ": nothing goes out while busy";
        EXPECT_TRUE (errors().empty()) << c.what;

        endTheStall();
        pumpUntil ([&] { return returned.load(); }, 10000);
        caller.join();
        if (c.waits)
        {
            // The call's message must arrive, and only after the stalled upload's request.
            ASSERT_TRUE (pumpUntil ([&] { return indexOfReceived (*device, c.isItsMessage) >= 0; })) << c.what;
            EXPECT_GT (indexOfReceived (*device, c.isItsMessage), indexOfReceived (*device, [] (const SysexBody& b) { return b == dataUploadOfPattern0; }))
                << c.what;
            // Waits until isBusy is false and waitUntilIdle (0) is true, then 100 ms more for
            // replies to land, before comparing.
            pumpUntil ([&] { return ! zarvo->isBusy() && zarvo->waitUntilIdle (0); });
            pumpFor (100);
            c.thenCheck();
        }
        else
        {
            pumpFor (200);
            EXPECT_EQ (indexOfReceived (*device, c.isItsMessage), -1) << c.what << ": refused, not deferred";
        }
    }
}

TEST_F (Routines, FailuresLeaveTheirTextInTheErrorList)
{
    // Each case injects one fault, runs the routine it should hit, and names the one error text
    // that must be left.
    struct Case
    {
        const char* what;
        ZarvoEmulatorFault fault;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        { "an upload nobody answers", { ZarvoSysex::patternUpload, Kind::staySilent },
          [&] {
              // The callback adds 100 for success and 1 for failure, so a total of exactly 1 shows
              // that it ran once and reported failure.
              std::atomic<int> answers { 0 };
              ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Noise, [&] (bool ok) { answers += ok ? 100 : 1; }));
              ASSERT_TRUE (pumpUntil ([&] { return answers > 0; }));
              EXPECT_EQ (answers, 1);
          },
          "Error waiting for data to send!" },
        { "effects nobody answers", { ZarvoSysex::requestEffects, Kind::staySilent },
          [&] { EXPECT_THROW (ZarvoTestSeam (*zarvo).requestEffects(), std::runtime_error); }, "Error receiving Effects!" },
        { "a data part nobody answers", { ZarvoSysex::patternRequest, Kind::staySilent },
          [&] { EXPECT_FALSE (ZarvoTestSeam (*zarvo).updateCurrentPatternData()); }, "Error receiving Data Pattern response!" },
        { "a data part refused", { ZarvoSysex::patternRequest, Kind::answerStatus, 6 },
          [&] { EXPECT_FALSE (ZarvoTestSeam (*zarvo).updateCurrentPatternData()); }, "Error receiving correct Data Pattern response!" },
    };
    for (auto& c : cases)
    {
        // Lets the previous case's exchange finish first, so the fault lands on this case's
        // request.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); })) << c.what;
        zarvo->clearErrors();
        device->injectFault (c.fault);
        c.call();
        EXPECT_EQ (errors(), std::vector<std::string> { c.error }) << c.what;

        // Nothing stays waiting for the lost answer: the next exchange goes through.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); })) << c.what;
        // The same download the faulted cases use must succeed right after, so no answer is still
        // awaited.
        EXPECT_TRUE (ZarvoTestSeam (*zarvo).updateCurrentPatternData()) << c.what;
    }
}

//==============================================================================
namespace
{
// Records what listeners are told as strings, in arrival order. Every access to events takes the
// mutex, so a callback adding from another thread and the test reading never overlap.
struct Heard : ZarvoListener
{
    void instrumentSelected (uint8_t i) override { add ("selected " + std::to_string (i)); }
    void add (const std::string& s)
    {
        std::lock_guard<std::mutex> lock (mutex);
        events.push_back (s);
    }
    // Returns a copy, so the caller compares it without holding the lock.
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return events;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock (mutex);
        events.clear();
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

// Appends "change" at every change message, so the order with the listener calls shows.
struct HeardChanges : juce::ChangeListener
{
    // Registers on construction and unregisters on destruction, so each case's instance hears only
    // that case's change messages.
    HeardChanges (Zarvo& z, Heard& h) : zarvo (z), heard (h) { zarvo.addChangeListener (this); }
    ~HeardChanges() override { zarvo.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { heard.add ("change"); }
    Zarvo& zarvo;
    Heard& heard;
};
} // namespace

TEST_F (Routines, WhatEachActionOwesAfterwardsFollowsIt)
{
    std::vector<AudioFileEntry> deviceActive;
    char letter = 'A';
    // Changes the device's memory before each case, so every download has something new to bring.
    // One effect-table byte is flipped, a resonance value is raised, and a new letter goes into
    // the active audio file list. deviceActive is then parsed again from that list, as what the
    // editor should end up with.
    auto changeTheDevice = [&] {
        device->withMemory ([&] (ZarvoEmulatorMemory& m) {
            m.effectTable[7] ^= 0x3C;
            m.patterns[0].data.instruments[2].filterResonance.set ((uint16_t) (m.patterns[0].data.instruments[2].filterResonance.get() + 1));
            m.activeAudioFileList[3 * 20] = (uint8_t) letter++;   // a file, named anew, where the list had a gap
            deviceActive.clear();
            parseActiveAudioFileList (m.activeAudioFileList.data(), m.activeAudioFileList.size(), deviceActive);
            return 0;
        });
    };
    // Compares the editor's pattern 0 with the device's data part over 5440 bytes, the offset
    // where the rhythm part begins in PatternRecord.
    auto storeMatchesTheDevicesDataPart = [&] {
        const auto ours = recordBytes (zarvo->patternRecord (0));
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return std::memcmp (ours.data(), &m.patterns[0].data, 5440) == 0; });
    };
    auto effectTableMatches = [&] {
        return zarvo->effectTypeTable() == device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.effectTable; });
    };
    auto activeListMatches = [&] {
        std::vector<AudioFileEntry> ours;
        zarvo->getActiveAudioFiles (ours);
        return ours == deviceActive;
    };

    // The requests must be found among the received messages in the listed order; effect is the
    // state pumping must reach; heard must match exactly.
    struct Case
    {
        const char* what;
        std::function<void()> action;
        std::vector<std::function<bool (const SysexBody&)>> requestsInOrder;
        std::function<bool()> effect;
        std::vector<std::string> heard;   // what listeners see, change messages included
    } cases[] = {
        { "a selection owes the effect table", [&] { zarvo->selectInstrument (4); },
          { [] (auto& b) { return isCommand (b, ZarvoSysex::selectInstrument, { 4 }); },
            [] (auto& b) { return isCommand (b, ZarvoSysex::requestEffects); } },
          effectTableMatches, { "change" } },
        { "a sound change refreshes the pattern and the active list", [&] { EXPECT_TRUE (zarvo->setOscillator (0, 12, true)); },
          { [] (auto& b) { return isCommand (b, ZarvoSysex::setOscillator); },
            [] (auto& b) { return isCommand (b, ZarvoSysex::patternRequest, { 1, 0, 0 }); },
            [] (auto& b) { return isCommand (b, ZarvoSysex::activeAudioFileListRequest); } },
          [&] { return storeMatchesTheDevicesDataPart() && activeListMatches(); }, { "change" } },
        { "the device's report of a changed active list brings it again", [&] { device->reportActiveAudioListChanged(); },
          { [] (auto& b) { return isCommand (b, ZarvoSysex::activeAudioFileListRequest); } }, activeListMatches, { "change" } },
        { "a selection on the device reaches the listeners, then a change message", [&] { device->reportInstrumentSelected (6); },
          {}, [] { return true; }, { "selected 6", "change" } },
    };

    Heard heard;
    zarvo->addListener (&heard);
    for (auto& c : cases)
    {
        changeTheDevice();
        ASSERT_TRUE (atRest());
        device->clearReceived();
        heard.clear();
        // Made inside the loop, so it is removed at the end of each case.
        HeardChanges changes (*zarvo, heard);

        c.action();
        EXPECT_TRUE (pumpUntil (c.effect)) << c.what;
        // Waits for at least as many events as expected and then pumps 100 ms more, so an extra
        // event after them shows as a mismatch.
        EXPECT_TRUE (pumpUntil ([&] { return heard.get().size() >= c.heard.size(); })) << c.what;
        pumpFor (100);   // nothing more follows
        EXPECT_EQ (heard.get(), c.heard) << c.what;

        // Each request must be found later than the one before. One never received gives -1 and
        // fails too, since last starts at -1; an empty list checks nothing.
        int last = -1;
        for (auto& isRequest : c.requestsInOrder)
        {
            const int at = indexOfReceived (*device, isRequest);
            EXPECT_GT (at, last) << c.what;
            last = at;
        }
    }
    zarvo->removeListener (&heard);
}

//==============================================================================
namespace
{
// The device's ports, listed, that may refuse to open.
struct PortsThatMayNotOpen : MidiPorts
{
    // Passes listing and opening through to the bus, except that a cleared flag makes the matching
    // open return nullptr.
    explicit PortsThatMayNotOpen (std::shared_ptr<VirtualMidiBus> b) : bus (std::move (b)) {}
    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return bus->getOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return bus->getInputs(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        return outputOpens ? bus->openOutput (identifier) : nullptr;
    }
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        return inputOpens ? bus->openInput (identifier, callback) : nullptr;
    }
    std::shared_ptr<VirtualMidiBus> bus;
    bool outputOpens = true, inputOpens = true;
};
} // namespace

TEST (ConnectionAttempt, AFailedOneLeavesItsText)
{
    struct Case
    {
        const char* what;
        std::vector<ZarvoEmulatorFault> faults;
        bool outputOpens, inputOpens;
        const char* error;
    } cases[] = {
        // Every attempt fails alike, so the state and the list stay put between the scans.
        { "no connect reply", { { ZarvoSysex::connect, Kind::staySilent, 0, -1 } }, true, true, "Error receiving Connect response!" },
        { "no settings", { { ZarvoSysex::ringSettingsRequest, Kind::staySilent, 0, -1 } }, true, true, "Error receiving Ring Settings!" },
        { "settings of the wrong size", { { ZarvoSysex::ringSettingsRequest, Kind::settingsLengthField, 190, -1 } }, true, true,
          "Error receiving Ring Settings!" },
        { "an output that will not open", {}, false, true, "Error opening output MIDI port: ZV-70" },
        { "an input that will not open", {}, true, false, "Error opening input MIDI port: ZV-70" },
    };
    for (auto& c : cases)
    {
        // Each case builds its own bus, device and ports, so its faults and refused ports stay
        // within it.
        auto caseBus = std::make_shared<VirtualMidiBus>();
        ZarvoEmulator caseDevice (*caseBus);
        // Faults go in before the editor exists, so its first connection attempt already meets
        // them.
        for (auto& f : c.faults)
            caseDevice.injectFault (f);
        auto ports = std::make_shared<PortsThatMayNotOpen> (caseBus);
        ports->outputOpens = c.outputOpens;
        ports->inputOpens = c.inputOpens;

        // Only construction and pumping happen here, so the attempt that fails is the one the
        // editor starts by itself.
        Zarvo z (ports, fastTimings());
        ASSERT_TRUE (pumpUntil ([&] { return z.connectionState == ConnectionState::ConnectFailed; })) << c.what;
        std::vector<std::string> errorList;
        z.getErrors (errorList);
        // Exactly one text, even though the scan may have tried more than once.
        EXPECT_EQ (errorList, std::vector<std::string> { c.error }) << c.what;
    }
}

