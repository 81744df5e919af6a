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

// The device object's timings keep their proportions; they cost nothing, since time is the
// harness's clock and moves only when nothing runs.
ZarvoTimings fuzzTimings (ZarvoClock* clock = nullptr)
{
    ZarvoTimings t;
    t.clock = clock;
    t.scanIntervalMs = 3600 * 1000;   // the harness connects by itself
    t.replyTimeoutMs = 20;
    t.busyPollMs = 1;
    t.busyPollCount = 30;
    t.disconnectDelayMs = 1;
    t.sliderThrottleMs = 1;
    return t;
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
    device->setClock (clock);
    initialMemory = device->withMemory ([] (ZarvoEmulatorMemory& m) { return m; });
    // Looked at where the object takes an answer, not where the device lets it go: a loaded
    // machine can keep it in the queue until the object has moved on.
    ports->loseWhen ([this] (const juce::MidiMessage& m)
                     { return device->isLateReply (m, std::chrono::milliseconds (fuzzTimings().replyTimeoutMs / 2)); });
    watchdogThread = std::thread ([this] { watchdog(); });
    actionThread = std::thread ([this] { actionLoop(); });

    inputStartedMs = nowMs();
    setStage ("first connection");
    recording = true;
    connectResult = -1;
    makeObject();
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
    shadow = makePatternStore();
    takeStoreShadow();
    takeShadows();
    viewListener = std::make_unique<ViewListener>();
    zarvo->addListener (viewListener.get());
    checkUsable();
    inputStartedMs = 0;
}

void FuzzHarness::makeObject()
{
    // The constructor's port scan finds the emulated device and connects.
    zarvo = std::make_unique<Zarvo> (ports, fuzzTimings (&clock));
    zarvo->setErrorObserver ([this] (const std::string& text)
                             {
                                 std::lock_guard<std::mutex> lock (errorTapMutex);
                                 if (errorsSeen.size() < 4096)
                                     errorsSeen.push_back (text);
                                 // Where the device's log stood: the text came after what it logged so far.
                                 if (errorMarks.size() < 4096)
                                     errorMarks.push_back (device->eventsSoFar());
                             });
    drive ([this] { return zarvo->connectionState != ConnectionState::Connecting; });
    settle();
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

void FuzzHarness::waitStill()
{
    // Each look reads the counters of what moves (waits entered and left, messages taken and
    // handled) before and after it: unchanged, nothing started or ended while it looked.
    const auto giveUpAt = nowMs() + hangMs;
    const auto waitsOnClock = [this] (std::thread::id thread) { return clock.isWaiting (thread); };
    for (int pauseUs = 10;; pauseUs = std::min (2 * pauseUs, 500))
    {
        const auto changes = clock.changes();
        const auto handled = bus->messagesHandled();
        const auto pushed = bus->messagesPushed();
        if (pushed == handled && ZarvoTestSeam (*zarvo).isStill (waitsOnClock) && clock.allAsleep()
            && clock.changes() == changes && bus->messagesHandled() == handled && bus->messagesPushed() == pushed)
            return;
        if (nowMs() > giveUpAt)
        {
            const bool objectStill = ZarvoTestSeam (*zarvo).isStill (waitsOnClock);
            fail ("the device object never came to rest (" + std::to_string (pushed - handled) + " messages on their way to it; its threads "
                  + (objectStill ? "free or asleep" : "running") + "; the clock's waiters " + (clock.allAsleep() ? "asleep" : "not all asleep")
                  + "; waits entered or left while looking: " + (clock.changes() != changes ? "yes" : "no") + ")");
        }
        std::this_thread::sleep_for (std::chrono::microseconds (pauseUs));
    }
}

bool FuzzHarness::drive (const std::function<bool()>& done, bool timeFlows, int64_t untilMs)
{
    for (int emptyLooks = 0;;)
    {
        waitStill();
        if (done && done())
            return true;
        const auto woke = clock.wakeExpired();
        if (woke != DrivenClock::Woke::none)
            continue;
        if (timeFlows && clock.advance (untilMs))
            continue;
        if (! done || clock.nowMs() >= untilMs)
            return done ? done() : true;
        // Nothing runs that the harness sees, nothing waits for time, and the goal is not met: a
        // thread it does not see (its action thread between two calls) may be on its way yet.
        if (++emptyLooks > 3)
            return done();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

void FuzzHarness::settle()
{
    if (! drive ([this] { return zarvo->waitUntilIdle (0); }))
        fail ("a worker of the device object still runs, though nothing waits for time ("
              + ZarvoTestSeam (*zarvo).describeThreads ([this] (std::thread::id t) { return clock.isWaiting (t); }) + "; "
              + clock.describe() + "; messages to it " + std::to_string (bus->messagesPushed()) + ", handled "
              + std::to_string (bus->messagesHandled()) + ")");
}

//==============================================================================
void FuzzHarness::onIncoming (const juce::MidiMessage& message)
{
    lastDeliveredMs = clock.nowMs();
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
    line.ms = (long long) (clock.nowMs() - traceStartMs.load());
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
        armingSentMs = clock.nowMs();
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
    drive ([this] { return connectResult != -1; });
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
                if (ZarvoTestSeam (*zarvo).requestPattern (pattern, true))
                    landedPattern = pattern;
                break;
            case FuzzTarget::patternNames: ZarvoTestSeam (*zarvo).requestPatternNames ((param & 1) != 0); break;
            case FuzzTarget::audioList: ZarvoTestSeam (*zarvo).requestAudioFileList(); break;
            case FuzzTarget::activeAudioList: ZarvoTestSeam (*zarvo).requestActiveAudioFileList(); break;
            case FuzzTarget::effects: ZarvoTestSeam (*zarvo).requestEffects(); break;
            case FuzzTarget::settings: ZarvoTestSeam (*zarvo).requestRingSettings(); break;
            case FuzzTarget::settingsUpload: editSettingsForUpload (param); break;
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
                    // The current selection again: the copy keeps what it held.
                    const auto selected = zarvo->readRecord (current, [] (const PatternRecord& r) { return r.data.selectedInstrument; });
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

void FuzzHarness::editSettingsForUpload (uint8_t param)
{
    // A settings upload goes out for an edit: one of the device's own bytes of the block, to
    // another value its list holds. Only those few bytes, so that the check of the block (which
    // lets a byte the window wrote hold any value written there) stays a check of the rest.
    const auto block = zarvo->settingsBlock();
    if (! block)
        return;
    const auto& field = fuzzDeviceSettingAt (param);
    const auto before = (*block)[field.offset];
    const auto value = (uint8_t) ((before + 1 + param / 8 % field.highest) % (field.highest + 1));
    // What the byte held may be what the device took last, which a refusal brings back.
    settingsWritten[field.offset].insert (before);
    settingsWritten[field.offset].insert (value);
    zarvo->editSettings (field.offset, value);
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
    // The call may wait for the device: time flows until it returned. Between its steps the
    // action thread may run while all else is still, so the looks go on until it is done
    // (bounded by the hang detector).
    while (! drive ([this] { return actionDone.load(); }))
        std::this_thread::sleep_for (std::chrono::microseconds (50));
}

void FuzzHarness::callDriving (std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock (actionMutex);
        actionDone = false;
        nextAction = [fn = std::move (fn)] {
            try
            {
                fn();
            }
            catch (const std::exception&)
            {
                // A failed exchange records its text.
            }
        };
    }
    actionWake.notify_all();
    joinAction();
}

void FuzzHarness::callOnLink (std::function<void()> fn)
{
    auto finished = std::make_shared<std::atomic<bool>> (false);
    const bool posted = ZarvoTestSeam (*zarvo).postAsBlockingCall ([fn = std::move (fn), finished] {
        try
        {
            fn();
        }
        catch (const std::exception&)
        {
            // A failed exchange records its text.
        }
        *finished = true;
    });
    if (posted && ! drive ([&] { return finished->load(); }))
        fail ("a blocking call never ended, though nothing waits for time");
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

void FuzzHarness::checkUsable()
{
    if (zarvo->connectionState != ConnectionState::Connected && ! connectAndWait())
    {
        char state[200];
        std::snprintf (state, sizeof state, " (connection state %d, output %s, input %s, the device %s)",
                       (int) zarvo->connectionState.load(), zarvo->isOutputOpen() ? "open" : "closed",
                       zarvo->isInputOpen() ? "open" : "closed", device->isHolding() ? "holds its replies" : "answers");
        fail ("the device object does not connect again: " + zarvo->getLastError() + state);
    }

    // Whatever the input left pending ends by itself once the device has gone quiet.
    if (! drive ([this] { return ! zarvo->isBusy(); }))
        fail ("the device object stays busy");

    device->clearReceived();
    zarvo->clearErrors();
    std::string outcome;
    callOnLink ([&] {
        try
        {
            ZarvoTestSeam (*zarvo).requestEffects();
        }
        catch (const std::exception& e)
        {
            outcome = e.what();
        }
    });
    if (outcome.empty())
    {
        if (device->countReceived (ZarvoSysex::sysexRequestEffects) == 0)
            outcome = "the request was not sent";
        // The table as the device holds it now: an insert-effect upload changes it.
        else if (zarvo->effectTypeTable() != device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.effectTable; }))
            outcome = "the effect table differs from the device's";
        else
            return;
    }
    char state[120];
    std::snprintf (state, sizeof state, " (connection state %d, output %s, %s)", (int) zarvo->connectionState.load(),
                   zarvo->isOutputOpen() ? "open" : "closed", zarvo->isBusy() ? "busy" : "free");
    std::string failure = "a normal exchange fails after the input: " + outcome + state;
    std::vector<std::string> errors;
    zarvo->getErrors (errors);
    for (auto& e : errors)
        failure += "\n    error: " + e;
    fail (failure);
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
    traceStartMs = clock.nowMs();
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
            // The call runs on the action thread, which nothing here sees run: the looks go on
            // until the hold began or the call returned (bounded by the hang detector).
            while (! drive ([&] { return device->isHolding() || (called() && zarvo->waitUntilIdle (0)); }))
                std::this_thread::sleep_for (std::chrono::microseconds (50));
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
    checkUsable();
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
            drive ([this] { return connectResult != -1; });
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
    checkUsable();
    settle();
    checkStore();
    inputStartedMs = 0;
    return out;
}
