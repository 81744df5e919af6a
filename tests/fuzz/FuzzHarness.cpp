#include "FuzzHarness.h"
#include "ZarvoTestSeam.h"
#include "SevenBitPacking.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Short enough for millions of inputs; the device object's timings keep their proportions.
ZarvoTimings fuzzTimings()
{
    ZarvoTimings t;
    t.scanIntervalMs = 3600 * 1000;   // the harness connects by itself
    t.replyTimeoutMs = 20;
    t.busyPollMs = 1;
    t.busyPollCount = 30;
    t.disconnectDelayMs = 1;
    t.sliderThrottleMs = 1;
    return t;
}

// How late a short sleep may end before the process counts as kept off its cores: a quarter of
// the reply wait, of which it would miss a time-out.
int stallLimitMs()
{
    return std::max (2, fuzzTimings().replyTimeoutMs / 4);
}

// The body as the device object sees it (JUCE's view: all but the first and the last byte).
SysexBody bodyAsSeen (const juce::MidiMessage& message)
{
    // Only a whole message: one cut short is no reply of any kind.
    const auto size = message.getRawDataSize();
    if (size < 2 || ! message.isSysEx() || message.getRawData()[size - 1] != 0xF7)
        return {};
    return SysexBody (message.getRawData() + 1, message.getRawData() + size - 1);
}

bool startsWith (const SysexBody& body, const SysexBody& prefix)
{
    return body.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), body.begin());
}

constexpr int dataParts[] = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 33, 55 };
constexpr size_t dataPartCount = sizeof (dataParts) / sizeof (dataParts[0]);
} // namespace

FuzzHarness::FuzzHarness (Options o) : options (o), hangMs (o.hangSeconds * 1000)
{
    juce::MessageManager::getInstance();

    bus = std::make_shared<VirtualMidiBus>();
    ports = std::make_shared<FuzzPorts> (bus);
    ports->setInputObserver ([this] (const juce::MidiMessage& m) { onIncoming (m); });
    ports->setOutputObserver ([this] (const juce::MidiMessage& m) { onOutgoing (m); });
    device = std::make_unique<ZarvoEmulator> (*bus);
    initialMemory = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m; });
    // Looked at where the object takes an answer, not where the device lets it go: a loaded
    // machine can keep it in the queue until the object has moved on.
    ports->loseWhen ([this] (const juce::MidiMessage& m)
                     { return device->isLateReply (m, std::chrono::milliseconds (fuzzTimings().replyTimeoutMs / 2)); });
    intent.setStrict (options.strictSelection);
    watchdogThread = std::thread ([this] { watchdog(); });
    actionThread = std::thread ([this] { actionLoop(); });

    inputStartedMs = nowMs();
    setStage ("first connection");
    recording = true;
    connectResult = -1;
    // The constructor's port scan finds the emulated device and connects.
    zarvo = std::make_unique<Zarvo> (ports, fuzzTimings());
    zarvo->setErrorObserver ([this] (const std::string& text)
                             {
                                 std::lock_guard<std::mutex> lock (errorTapMutex);
                                 if (errorsSeen.size() < 4096)
                                     errorsSeen.push_back (text);
                             });
    waitUntil ([this] { return zarvo->connectionState != ConnectionState::Connecting; }, hangMs);
    settle();
    // The short timings may be too short for a machine that is busy with other things.
    if (zarvo->connectionState != ConnectionState::Connected)
    {
        bool starvedWhileTrying = false;   // the failure below says what the last try left
        retryWhileLoaded ([this] (int) { return connectAndWait(); }, starvedWhileTrying);
    }
    if (zarvo->connectionState != ConnectionState::Connected)
        fail ("the first connection failed: " + zarvo->getLastError());

    setStage ("reports");
    const auto selected = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[m.currentPattern].data.selectedInstrument; });
    device->reportPosition (272);
    device->reportCurrentPattern (0);
    device->reportInstrumentSelected (selected);
    device->reportTransport (0);
    device->reportTransport (1);
    device->reportActiveAudioListChanged();
    settle();
    {
        std::lock_guard<std::mutex> lock (tapMutex);
        recording = false;
        replies = std::move (recorded);
        model.clear();
    }
    {
        auto lock = zarvo->lockStore();
        shadow = makePatternStore();
        takeStoreShadow();
    }
    takeShadows();
    viewListener = std::make_unique<ViewListener>();
    zarvo->addListener (viewListener.get());
    if (! checkUsable())
        fail ("the object is not usable after its first connection, on a machine too busy to tell");
    inputStartedMs = 0;
}

FuzzHarness::~FuzzHarness()
{
    joinAction();
    {
        std::lock_guard<std::mutex> lock (actionMutex);
        quitting = true;
    }
    actionWake.notify_all();
    actionThread.join();
    watchdogThread.join();
    zarvo->removeListener (viewListener.get());
    zarvo->setErrorObserver ({});
    zarvo.reset();
    device.reset();
}

void FuzzHarness::fail (const std::string& what)
{
    std::fprintf (stderr, "\n==zarvo-fuzz== CHECK FAILED at input %llu (%s): %s\n", (unsigned long long) inputs,
                  currentStage.load(), what.c_str());
    if (! stepsText.empty())
        std::fprintf (stderr, "==zarvo-fuzz== the steps (kind a b):%s\n", stepsText.c_str());
    printWireTrace();
    writeHistory();
    std::fflush (stderr);
    std::abort();
}

void FuzzHarness::printWireTrace()
{
    // A check that fails under the tap's lock, or a hang that holds it, leaves the messages out
    // rather than wait for itself.
    if (std::unique_lock<std::mutex> lock (tapMutex, std::try_to_lock); lock.owns_lock())
    {
        std::fprintf (stderr, "==zarvo-fuzz== the input's messages (ms, > to the device, < from it):\n");
        const auto print = [] (const WireLine& line)
        {
            std::fprintf (stderr, "    %6lld %c", line.ms, line.direction);
            for (size_t i = 0; i < line.size; ++i)
                std::fprintf (stderr, " %02X", line.bytes[i]);
            std::fprintf (stderr, "%s\n", line.cut ? " ..." : "");
        };
        for (auto& line : wireTrace)
            print (line);
        if (wireLeftOut > 0)
            std::fprintf (stderr, "    ... %zu messages left out ...\n", wireLeftOut);
        for (auto& line : wireTail)
            print (line);
    }
}

void FuzzHarness::writeHistory()
{
    // What the object went through before this input may be part of the cause: the inputs
    // before it, to run in order ahead of the one libFuzzer keeps.
    std::lock_guard<std::mutex> lock (historyMutex);
    const char* dir = std::getenv ("ZARVO_FUZZ_HISTORY_DIR");
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (dir != nullptr ? dir : ".");
    folder.createDirectory();
    juce::String files;
    int n = 0;
    for (auto& input : history)
    {
        if (&input == &history.back())
            break;   // the failing input itself
        // Workers that fail at the same moment write side by side.
        auto file = folder.getChildFile ("zarvo-history-" + juce::String ((int) getpid()) + "-" + juce::String (n++).paddedLeft ('0', 2));
        file.replaceWithData (input.data(), input.size());
        files += " " + file.getFullPathName();
    }
    if (n > 0)
        std::fprintf (stderr, "==zarvo-fuzz== the %d inputs before it: zarvo_fuzz_device%s <this input>\n", n, files.toRawUTF8());
}

void FuzzHarness::watchdog()
{
    while (! quitting)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto started = inputStartedMs.load();
        if (started != 0 && nowMs() - started > hangMs)
        {
            std::fprintf (stderr, "\n==zarvo-fuzz== HANG: input %llu has run for more than %d s (at: %s)\n",
                          (unsigned long long) inputs, options.hangSeconds, currentStage.load());
            // Where the object stands, read from atomics only: a lock may be what hangs.
            std::fprintf (stderr, "==zarvo-fuzz== connection state %d, output %s, input %s\n", (int) zarvo->connectionState.load(),
                          zarvo->isOutputOpen() ? "open" : "closed", zarvo->isInputOpen() ? "open" : "closed");
            if (! stepsText.empty())
                std::fprintf (stderr, "==zarvo-fuzz== the steps (kind a b):%s\n", stepsText.c_str());
            printWireTrace();
            writeHistory();
            // Where each thread stands, for a hang that no check names: asked for, since it needs gdb.
            if (const char* stacks = std::getenv ("ZARVO_FUZZ_HANG_STACKS"); stacks != nullptr && std::atoi (stacks) != 0)
            {
                std::fflush (stderr);
                const auto command = "gdb -batch -p " + std::to_string ((long) getpid()) + " -ex 'thread apply all bt 30' 1>&2";
                if (std::system (command.c_str()) != 0)
                    std::fprintf (stderr, "==zarvo-fuzz== gdb could not show the threads\n");
            }
            std::fflush (stderr);
            std::abort();
        }
    }
}

bool FuzzHarness::retryWhileLoaded (const std::function<bool (int)>& tryOnce, bool& starved)
{
    // Several fuzzing processes share the machine, each with a handful of threads, and a 20 ms
    // reply timeout is missed whenever one of them is kept off a core for that long. A try that
    // failed for that reason succeeds once the machine runs this process on time again; one
    // that failed for a reason of the object's fails every time. So each retry waits a pause that
    // doubles from 10 ms to half a second, and then for a quiet spell, a second at most; and the
    // tries go on for a time, not for a number of tries, since a burst of load on a shared host
    // can outlast any number of them. Two such spans and the input itself fit in the hang limit.
    const auto giveUpAt = nowMs() + hangMs / 3;
    starved = false;
    for (int attempt = 0;; ++attempt)
    {
        if (attempt > 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (std::min (10 << std::min (attempt - 1, 6), 500)));
            const auto quietBy = nowMs() + 1000;
            if (quietBy > giveUpAt)
                waitForQuietSpell (giveUpAt);   // cut short by the end of the tries: tells nothing
            else if (! waitForQuietSpell (quietBy))
                starved = true;
        }
        longestStallMs = 0;
        if (tryOnce (attempt))
            return true;
        // A try whose own waits ended late failed on a starved machine.
        if (longestStallMs.load() > stallLimitMs())
            starved = true;
        if (nowMs() >= giveUpAt)
            return false;
    }
}

bool FuzzHarness::waitForQuietSpell (int64_t until)
{
    // Quiet: for five reply waits, every sleep of a millisecond here ended within the stall limit.
    const auto spellMs = 5 * fuzzTimings().replyTimeoutMs;
    auto last = nowMs();
    for (auto quietSince = last; last - quietSince < spellMs;)
    {
        if (last >= until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        const auto now = nowMs();
        if (now - last > stallLimitMs())
            quietSince = now;
        last = now;
    }
    return true;
}

bool FuzzHarness::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The pause between looks grows to a millisecond: a few dozen processes looking every 50 µs
    // spend more of the machine waking up than running inputs. Each look also notes how late its
    // pause ended, the longest in longestStallMs: how long this process was kept off its cores.
    const auto end = nowMs() + timeoutMs;
    for (int pauseUs = 50; ! condition(); pauseUs = std::min (2 * pauseUs, 1000))
    {
        const auto before = nowMs();
        if (before > end)
            return condition();
        std::this_thread::sleep_for (std::chrono::microseconds (pauseUs));
        const auto late = nowMs() - before - 1;
        if (late > longestStallMs.load())
            longestStallMs = late;
    }
    return true;
}

//==============================================================================
void FuzzHarness::onIncoming (const juce::MidiMessage& message)
{
    lastDeliveredMs = nowMs();
    const auto body = bodyAsSeen (message);
    if (body.empty())
        return;
    std::lock_guard<std::mutex> lock (tapMutex);
    traceWire ('<', body);
    if (recording)
        recorded.push_back (body);
    model.incoming (body);
}

void FuzzHarness::traceWire (char direction, const SysexBody& body)
{
    constexpr size_t headLines = 150, tailLines = 350;
    WireLine line;
    line.ms = (long long) (nowMs() - inputStartedMs.load());
    line.direction = direction;
    line.size = (uint8_t) std::min (body.size(), line.bytes.size());
    line.cut = body.size() > line.bytes.size();
    std::copy (body.begin(), body.begin() + line.size, line.bytes.begin());
    if (wireTrace.size() < headLines)
    {
        wireTrace.push_back (line);
        return;
    }
    wireTail.push_back (line);
    if (wireTail.size() > tailLines)
    {
        wireTail.pop_front();
        ++wireLeftOut;
    }
}

void FuzzHarness::onOutgoing (const juce::MidiMessage& message)
{
    const auto body = bodyAsSeen (message);
    if (body.empty())
        return;
    std::lock_guard<std::mutex> lock (tapMutex);
    traceWire ('>', body);
    if (! armingPrefix.empty() && armingSentMs == 0 && startsWith (body, armingPrefix))
        armingSentMs = nowMs();
    model.outgoing (body, stepNotePattern.load());
}

//==============================================================================
SysexBody FuzzHarness::holdPrefix (FuzzTarget target, uint8_t param) const
{
    using namespace ZarvoSysex;
    switch (target)
    {
        case FuzzTarget::identity: return identityRequest;
        case FuzzTarget::connect: return sysexConnect;
        case FuzzTarget::announce: return command (setOscillator);
        case FuzzTarget::rhythmDownload: return command (patternRequest, { 0 });
        case FuzzTarget::dataDownload: return command (patternRequest, { 1 });
        case FuzzTarget::patternNames: return sysexPatternListRequest;
        case FuzzTarget::audioList: return sysexAudioFileListRequest;
        case FuzzTarget::activeAudioList: return sysexActiveAudioFileListRequest;
        case FuzzTarget::effects: return sysexRequestEffects;
        case FuzzTarget::settings: return sysexRingSettingsRequest;
        case FuzzTarget::settingsUpload: return command (ringSettingsData);
        case FuzzTarget::dataUpload: return command (patternUpload, { 1 });
        case FuzzTarget::rhythmUpload: return command (patternUpload, { 0 });
        case FuzzTarget::stepNote: return command (stepNote);
        case FuzzTarget::followUp: return param % 4 == 0 ? command (selectInstrument) : command (swapInstruments);
        case FuzzTarget::none: case FuzzTarget::several: case FuzzTarget::count: break;
    }
    return {};
}

void FuzzHarness::startConnection()
{
    // As the port scan does it, so that the result is recorded the same way.
    connectResult = -1;
    zarvo->connectionState = ConnectionState::Connecting;
    zarvo->connect ([this] (bool ok)
                    {
                        ZarvoTestSeam (*zarvo).onConnectResult (ok);
                        connectResult = ok ? 1 : 0;
                    });
}

bool FuzzHarness::connectAndWait()
{
    startConnection();
    waitUntil ([this] { return connectResult != -1; }, hangMs);
    settle();
    return zarvo->connectionState == ConnectionState::Connected;
}

std::function<void (bool)> FuzzHarness::uploadCallback()
{
    return [this] (bool ok)
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        uploadAnswers.push_back (ok ? 1 : 0);
    };
}

void FuzzHarness::makeCurrent (uint16_t pattern)
{
    const auto onDevice = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.currentPattern; });
    if (onDevice != pattern || zarvo->currentPattern.load() != pattern)
    {
        device->reportCurrentPattern (pattern);
        settle();
    }
    // The window shows the pattern it was told of: what it edits and uploads from now on.
    zarvo->currentPatternRecord();
}

void FuzzHarness::startAction (FuzzTarget target, uint8_t param, uint16_t pattern)
{
    if (target == FuzzTarget::identity || target == FuzzTarget::connect)
    {
        startConnection();
        return;
    }
    {
        std::lock_guard<std::mutex> lock (actionMutex);
        actionDone = false;
        nextAction = [this, target, param, pattern] { runAction (target, param, pattern); };
    }
    actionWake.notify_all();
}

void FuzzHarness::runAction (FuzzTarget target, uint8_t param, uint16_t pattern)
{
    try
    {
        switch (target)
        {
            case FuzzTarget::announce:
                zarvo->setOscillator (param < 128 ? dataParts[param % dataPartCount] : param % 2, param < 64 ? -1 : param,
                                      (param & 0x20) != 0);
                break;
            case FuzzTarget::rhythmDownload:
            case FuzzTarget::dataDownload:
                ZarvoTestSeam (*zarvo).requestPattern (pattern, true);
                break;
            case FuzzTarget::patternNames: ZarvoTestSeam (*zarvo).requestPatternNames ((param & 1) != 0); break;
            case FuzzTarget::audioList: ZarvoTestSeam (*zarvo).requestAudioFileList(); break;
            case FuzzTarget::activeAudioList: ZarvoTestSeam (*zarvo).requestActiveAudioFileList(); break;
            case FuzzTarget::effects: ZarvoTestSeam (*zarvo).requestEffects(); break;
            case FuzzTarget::settings: ZarvoTestSeam (*zarvo).requestRingSettings(); break;
            case FuzzTarget::settingsUpload: zarvo->sendRingSettings(); break;
            case FuzzTarget::dataUpload:
                zarvo->sendDataPattern ((DataPart) dataParts[param % dataPartCount], uploadCallback());
                break;
            case FuzzTarget::rhythmUpload: zarvo->sendRhythmPattern (uploadCallback()); break;
            case FuzzTarget::stepNote:
                stepNotePattern = zarvo->currentPattern.load();
                zarvo->sendStepNote ((uint8_t) (36 + param % 48), (uint8_t) (param % 33), 100, (uint16_t) (param * 30));
                break;
            case FuzzTarget::followUp:
            {
                const int current = zarvo->currentPattern.load();
                if (param % 4 == 0)
                {
                    // The current selection again: the store keeps what it held.
                    uint8_t selected;
                    {
                        auto lock = zarvo->lockStore();
                        selected = zarvo->patternStore[(size_t) current].data.selectedInstrument;
                    }
                    zarvo->selectInstrument (selected);
                    break;
                }
                // Swapping an instrument with itself changes nothing on the device.
                const uint8_t instrument = param % 33;
                const int patternIndex = param % 4 == 1 ? -1 : param % 4 == 2 ? current : (current + 1) % Zarvo::patternCount;
                zarvo->sendEditCommand (ZarvoSysex::command (ZarvoSysex::swapInstruments, { instrument, instrument }), patternIndex);
                break;
            }
            case FuzzTarget::none: case FuzzTarget::identity: case FuzzTarget::connect: case FuzzTarget::several:
            case FuzzTarget::count:
                break;
        }
    }
    catch (const std::exception&)
    {
        // A failed exchange records its text; what counts is what the object is like afterwards.
    }
}

void FuzzHarness::actionLoop()
{
    for (;;)
    {
        std::function<void()> fn;
        {
            std::unique_lock<std::mutex> lock (actionMutex);
            actionWake.wait (lock, [this] { return quitting || nextAction != nullptr; });
            if (quitting)
                return;
            fn = std::exchange (nextAction, nullptr);
        }
        fn();
        {
            std::lock_guard<std::mutex> lock (actionMutex);
            actionDone = true;
        }
        actionWake.notify_all();
    }
}

void FuzzHarness::joinAction()
{
    // Bounded by the hang detector.
    std::unique_lock<std::mutex> lock (actionMutex);
    actionWake.wait (lock, [this] { return actionDone.load(); });
}

bool FuzzHarness::throughInput()
{
    // The marker counts the inputs closed so far, so it is made before the input is looked at:
    // an input that closes after this ends the wait, and one closed before it is seen closed.
    // The other way round, an input that closed in between would swallow the marker unseen.
    const auto marker = ports->makeMarker();
    // An unplugged device sends nothing, the marker neither, while the object may still hold the
    // input it opened on it.
    if (! zarvo->isInputOpen() || ! device->isPluggedIn())
        return true;
    device->sendMessageToEditor (marker.message);
    return ports->waitForMarker (marker, hangMs);
}

void FuzzHarness::settle()
{
    for (;;)
    {
        if (! zarvo->waitUntilIdle (hangMs))
            fail ("a worker of the device object still runs after " + std::to_string (options.hangSeconds) + " s");
        const auto before = ports->delivered();
        if (! throughInput())
            fail ("the MIDI input did not get through what it was sent");
        if (zarvo->waitUntilIdle (0) && ports->delivered() == before)
            return;
    }
}

bool FuzzHarness::checkUsable()
{
    bool starved = false;
    if (zarvo->connectionState != ConnectionState::Connected)
    {
        std::string attempts;
        const bool ok = retryWhileLoaded ([&] (int)
        {
            const auto started = nowMs();
            const bool connected = connectAndWait();
            char state[200];
            std::snprintf (state, sizeof state, "\n    %s (after %lld ms: connection state %d, output %s, input %s, the device %s)",
                           connected ? "connected" : zarvo->getLastError().c_str(), (long long) (nowMs() - started),
                           (int) zarvo->connectionState.load(), zarvo->isOutputOpen() ? "open" : "closed",
                           zarvo->isInputOpen() ? "open" : "closed", device->isHolding() ? "holds its replies" : "answers");
            attempts += state;
            return connected;
        }, starved);
        if (! ok)
            return undecided (starved, "the device object does not connect again:" + attempts);
    }

    // Whatever the input left pending must end by itself once the device has gone quiet.
    if (! waitUntil ([this] { return ! zarvo->isBusy(); }, hangMs / 2))
        fail ("the device object stays busy");

    // A reply timeout is short here, and a busy machine may miss it now and then: the object
    // counts as usable when the exchange succeeds within a few tries, each once it is free again
    // and after a pause that lets a burst of load pass.
    std::string attempts;
    const bool usable = retryWhileLoaded ([&] (int attempt)
    {
        if (attempt > 0)
        {
            settle();
            waitUntil ([this] { return ! zarvo->isBusy(); }, hangMs / 10);
        }
        device->clearReceived();
        zarvo->clearErrors();
        std::string outcome;
        try
        {
            ZarvoTestSeam (*zarvo).requestEffects();
        }
        catch (const std::exception& e)
        {
            outcome = e.what();
        }
        if (outcome.empty())
        {
            if (device->countReceived (ZarvoSysex::sysexRequestEffects) == 0)
                outcome = "the request was not sent";
            // The table as the device holds it now: an insert-effect upload changes it.
            else if (zarvo->effectTypeTable() != device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.effectTable; }))
                outcome = "the effect table differs from the device's";
            else
                return true;
        }
        char state[120];
        std::snprintf (state, sizeof state, " (connection state %d, output %s, %s)", (int) zarvo->connectionState.load(),
                       zarvo->isOutputOpen() ? "open" : "closed", zarvo->isBusy() ? "busy" : "free");
        attempts += "\n    " + outcome + state;
        return false;
    }, starved);
    if (usable)
    {
        undecidedInARow = 0;
        return true;
    }
    std::vector<std::string> errors;
    zarvo->getErrors (errors);
    for (auto& e : errors)
        attempts += "\n    error: " + e;
    return undecided (starved, "a normal exchange fails after the input:" + attempts);
}

bool FuzzHarness::undecided (bool starved, const std::string& failure)
{
    // A try that failed while this process waited for a core tells nothing of the object, and a
    // few inputs in a row such tries left undecided tell that the machine cannot run the check.
    if (! starved)
        fail (failure);
    if (++undecidedInARow >= undecidedLimit)
        fail (failure + "\n    (each retry waited in vain for this process to run on time, through "
              + std::to_string (undecidedLimit) + " inputs in a row)");
    ++late;   // the input tested less than it says
    return false;
}

//==============================================================================
void FuzzHarness::run (const uint8_t* data, size_t size)
{
    const auto plan = decodeFuzzInput (data, size, replies);
    ++inputs;
    {
        std::lock_guard<std::mutex> lock (historyMutex);
        if (history.size() == historyLength)
            history.pop_front();
        history.emplace_back (data, data + size);
    }
    inputStartedMs = nowMs();
    if (usabilityOwed)
    {
        // The check after the input before could not be made: it comes first, or this input
        // waits for the next.
        setStage ("usability check owed by the input before");
        usabilityOwed = ! checkUsable();
        if (usabilityOwed)
        {
            setStage ("");
            inputStartedMs = 0;
            return;
        }
        checkStore();
        inputStartedMs = nowMs();   // the input's own time starts now
    }
    believedAtStart = ZarvoTestSeam (*zarvo).deviceCurrentPattern();
    {
        std::lock_guard<std::mutex> lock (tapMutex);
        wireTrace.clear();
        wireTail.clear();
        wireLeftOut = 0;
    }
    bus->clearWireLog();
    device->clearReceived();
    zarvo->clearErrors();

    if (plan.target == FuzzTarget::several)
    {
        if (! options.skipSeveral)
            runSeveral (plan);
    }
    else
    {
        // These act on the current pattern: the input's pattern is made current first.
        const bool aboutCurrent = plan.target == FuzzTarget::stepNote || plan.target == FuzzTarget::dataUpload
                                  || plan.target == FuzzTarget::rhythmUpload || plan.target == FuzzTarget::followUp
                                  || plan.target == FuzzTarget::announce;
        if (aboutCurrent)
        {
            setStage ("making the pattern current");
            makeCurrent (plan.pattern);
            checkStore();
            believedAtStart = ZarvoTestSeam (*zarvo).deviceCurrentPattern();
        }

        setStage ("arming");
        {
            std::lock_guard<std::mutex> lock (tapMutex);
            armingPrefix = holdPrefix (plan.target, plan.param);
            armingSentMs = 0;
        }
        if (plan.target != FuzzTarget::none)
        {
            device->holdRepliesFrom (holdPrefix (plan.target, plan.param));
            startAction (plan.target, plan.param, plan.pattern);
            // A call may hand its exchange to the device object's own threads and return at once:
            // nothing was armed only when the call and those threads are done and no hold began.
            const bool viaConnect = plan.target == FuzzTarget::identity || plan.target == FuzzTarget::connect;
            auto called = [&] { return viaConnect ? connectResult != -1 : actionDone.load(); };
            if (! waitUntil ([&] { return device->isHolding() || (called() && zarvo->waitUntilIdle (0)); }, hangMs))
                fail (std::string ("arming ") + fuzzTargetName (plan.target) + " did not end");
            if (! device->isHolding())
                device->holdReplies (false);   // refused: nothing armed, and nothing to hold for
        }

        setStage ("feeding");
        for (auto& m : plan.messages)
            device->sendMessageToEditor (m);
        if (! plan.messages.empty() && zarvo->isInputOpen())
        {
            // Once the marker is through, the last fed message has been handled.
            throughInput();
            const auto sent = armingSentMs.load();
            if (sent != 0 && lastDeliveredMs.load() - sent > zarvo->getTimings().replyTimeoutMs)
                ++late;
        }
        device->holdReplies (false);

        setStage ("finishing the exchange");
        joinAction();
        settle();
        {
            std::lock_guard<std::mutex> lock (tapMutex);
            armingPrefix.clear();
        }

        setStage ("store check");
        checkStore();
    }

    setStage ("usability check");
    usabilityOwed = ! checkUsable();
    if (! usabilityOwed)
        checkStore();   // a new connection downloads the current pattern again

    if (inputs % 256 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    setStage ("");
    inputStartedMs = 0;
}

std::vector<SysexBody> FuzzHarness::recordExchange (FuzzTarget target, uint8_t param)
{
    inputStartedMs = nowMs();
    setStage ("recording");
    {
        std::lock_guard<std::mutex> lock (tapMutex);
        recording = true;
        recorded.clear();
    }
    if (target != FuzzTarget::none)
    {
        startAction (target, param, param);
        if (target == FuzzTarget::identity || target == FuzzTarget::connect)
            waitUntil ([this] { return connectResult != -1; }, hangMs);
        joinAction();
    }
    settle();
    std::vector<SysexBody> out;
    {
        std::lock_guard<std::mutex> lock (tapMutex);
        recording = false;
        out.swap (recorded);
    }
    checkStore();
    if (! checkUsable())
        fail ("the object is not usable after the recording, on a machine too busy to tell");
    settle();
    checkStore();
    inputStartedMs = 0;
    return out;
}
