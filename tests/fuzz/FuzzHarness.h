#pragma once

#include "DrivenClock.h"
#include "FuzzFields.h"
#include "FuzzInput.h"
#include "FuzzIntent.h"
#include "FuzzModel.h"
#include "FuzzPorts.h"
#include "Zarvo.h"
#include "ZarvoEmulator.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

// A device object on in-process ports, wired to the emulated device and connected once; each
// input then arms one exchange, sends what the input describes, lets the exchange finish, and
// checks what the object holds against what it may have accepted (FuzzModel) and that it is
// still usable. An input of the target `several` instead runs its steps (picks, uploads, step
// notes, reports, the device holding back and letting go) and checks the object against the
// emulated device once everything is at rest. Everything runs from the thread that made the
// harness, which is the message thread.
//
// A listener of the harness's own throws on some play positions and transport values, as a
// careless view might. The device's own selection is the device's: the harness, as the window,
// never sends it back.
//
// A failed check or an input that takes longer than the hang limit prints what went wrong and
// aborts the process, which libFuzzer reports with the input.
class FuzzHarness
{
public:
    struct Options
    {
        int hangSeconds = 10;
        // Inputs of the target `several` do nothing: for a look at the other checks while a
        // fault that those inputs find at once still stands.
        bool skipSeveral = false;
    };

    explicit FuzzHarness (Options options);
    ~FuzzHarness();

    void run (const uint8_t* data, size_t size);

    // Inputs whose fed messages arrived after the reply time-out of the exchange they were fed
    // to had passed (the exchange may have been given up by then: the input tested less).
    uint64_t lateInputs() const noexcept { return late; }
    uint64_t inputsRun() const noexcept { return inputs; }
    // Replies lost on the way because they came after their request was given up.
    uint64_t droppedReplies() const noexcept { return ports->dropped(); }
    // Inputs whose intent check ran (inputs of the target `several` with at least one edit).
    uint64_t intentChecked() const noexcept { return intentChecks; }

    // What the emulated device sent in the first connection and for each report: the replay
    // table of the input format.
    const std::vector<SysexBody>& recordedReplies() const noexcept { return replies; }

    // For the corpus: runs the target's exchange with nothing in its way and returns what the
    // device object received meanwhile.
    std::vector<SysexBody> recordExchange (FuzzTarget target, uint8_t param);

private:
    // Stands in for the window. It throws where a careless view might: the device object must keep
    // going, whichever of its threads told the listener.
    class ViewListener final : public ZarvoListener
    {
    public:
        void positionChanged (uint16_t position) override
        {
            if (position % 61 == 17)
                throw std::runtime_error ("a listener failed on a position");
        }
        void transportChanged (int value) override
        {
            if (value == 2)
                throw std::runtime_error ("a listener failed on a transport value");
        }
    };

    [[noreturn]] void fail (const std::string& what);
    void printWireTrace();
    // Writes the inputs before the current one to $ZARVO_FUZZ_HISTORY_DIR (default: here).
    void writeHistory();
    void watchdog();
    void setStage (const char* stage) { currentStage = stage; }

    void onIncoming (const juce::MidiMessage& message);
    void onOutgoing (const juce::MidiMessage& message);

    // A device object on the ports, connected to the emulated device.
    void makeObject();
    void startConnection();
    bool connectAndWait();
    void startAction (FuzzTarget target, uint8_t param, uint16_t pattern);
    void runAction (FuzzTarget target, uint8_t param, uint16_t pattern);
    // Makes the pattern current on the device and in the object, as the device's user would.
    void makeCurrent (uint16_t pattern);
    // Waits until the call of startAction has returned.
    void joinAction();
    void actionLoop();
    // Runs fn on the harness's action thread while this thread drives the clock: for a call that
    // waits for the device, as a blocking download or a quit does.
    void callDriving (std::function<void()> fn);
    // The same for the blocking downloads, run where their exchange runs, on the link thread:
    // no thread then works that the harness does not see.
    void callOnLink (std::function<void()> fn);

    // Time is the clock's (DrivenClock), and it moves only here. waitStill waits (by the steady
    // clock, within the hang limit) until nothing runs: no message on its way to the object, the
    // object's threads free or asleep on the clock, and every waiter asleep. drive then runs the
    // object until `done` holds: each time nothing runs, it wakes the waiter whose deadline
    // passed or, while time flows, moves time on to the next deadline (no further than untilMs).
    // It returns done() once nothing is left to happen; without `done`, it runs until then.
    DrivenClock clock;
    void waitStill();
    bool drive (const std::function<bool()>& done, bool timeFlows = true, int64_t untilMs = INT64_MAX);
    // Waits until the workers are done and the input has nothing left in it, time flowing.
    void settle();
    // Sends a marker after what was sent to the object's input and waits until it went past or
    // the input closed; true at once when no input is open, false after hangMs.
    bool throughInput();
    // Every record, the names, both audio lists and the settings block against what the model
    // allows; afterwards the shadow copies hold what the object holds.
    void checkStore();
    // What the model saw since it was last taken.
    FuzzModel takeModel();
    // now: the record as the object holds it; landed: the object said a download of it succeeded.
    void checkRecord (int index, const PatternRecord& now, const FuzzModel& model, bool landed = false);
    // The pattern whose download (a target of one exchange) the object said succeeded, or -1.
    std::atomic<int> landedPattern { -1 };
    void checkLists (const FuzzModel& model);
    // Upload callbacks against the device's answers; true when every callback said success.
    // mayJoin: several uploads may have been asked for one part while one was queued.
    bool checkUploads (const FuzzModel& model, bool mayJoin);
    // The device's memory against the copy after each upload the device ended as done.
    void checkUploadedParts (const FuzzModel& model);
    std::string describePart (const uint8_t* part, size_t offset, size_t size);
    // The object connects again if it has to, and a normal exchange succeeds.
    void checkUsable();
    void takeShadows();
    // The copy's records into the shadow, each under the copy's lock. Only records that differ are
    // written, so the shadow's untouched records stay pages of zeros the system never mapped, as
    // the copy's do: comparing every record after every input then reads little memory.
    void takeStoreShadow();
    bool readSettings (std::array<uint8_t, ZarvoRingSettings::blockSize>& out);
    // The settings edits of the target of one exchange: the values written to each byte. A byte
    // the window wrote may hold any of them (the edit taken, kept over a fetch, or refused and
    // brought back to what the device took before).
    std::map<size_t, std::set<uint8_t>> settingsWritten;
    void editSettingsForUpload (uint8_t param);

    // The target `several` (FuzzHarnessSeveral.cpp).
    void runSeveral (const FuzzPlan& plan);
    // Returns false when the step ends the input's steps (a quit).
    bool runStep (const FuzzStep& step);
    // The window's edits of the current pattern's field that holds the offset (FuzzFields); drag:
    // the field passes through another value first, as under a slider.
    void editRecord (CopyPart part, uint16_t offset, uint8_t value, uint8_t announce, bool drag);
    void editSound (uint8_t instrument, uint16_t value, bool drag);
    // The field as the copy holds it, with one of its bytes set to value.
    void windowEdits (PartRef part, const FuzzField& field, size_t byteInField, uint8_t value, DataPart announce, bool drag);
    // One edit call, checked against the rules (a part never loaded in this run takes none, the
    // window's fields are never refused otherwise) and, when it edited, recorded as intent.
    void editField (PartRef part, const FuzzField& field, const uint8_t* bytes, DataPart announce);
    void askUpload (bool dataPart, uint8_t announce);
    // An upload of a part asked without an edit, with a callback the checks follow.
    void uploadPart (int pattern, bool dataPart, DataPart announcePart);
    // The device starts from its own content and the object connects to it afresh.
    bool freshDevice();
    void pollErrors();
    // Every error text as the object adds it: a goodbye or a new connection clears the list.
    std::mutex errorTapMutex;
    std::vector<std::string> errorsSeen;
    // For each text of the input, how many events the emulated device had logged when it came.
    std::vector<uint64_t> errorMarks;
    // Every refusal of what the user changed (a failure status) is followed by a text in the error list.
    void checkRefusalsTold();
    // A selection of the window's, as the view makes it, recorded as the user's intent.
    void windowSelects (uint8_t instrument);
    // The port scan, as its timer runs it.
    void scanPorts();
    // The user makes sure the device is plugged in and connected, as after a quit.
    bool ensureConnected();
    // Exchanges until no edit waits, the device answering everything; false when some still wait.
    bool flushEdits();
    // The copy's promise, whenever nothing runs: every pending edit is due, out, or out of tries.
    void checkEditsOnTheirWay (const char* when);
    // Every text that named what the user lost is still in the error list.
    void checkLossesKept();
    void askAgainForWaitingEdits();
    // What the user meant against what the device holds; quitLines: a quit's list of what did not
    // reach the device, which excuses what it names.
    void checkIntent (const char* when);
    void checkUploadAnswers();
    void checkAtRest();
    FuzzIntent intent;
    ZarvoEmulatorMemory initialMemory;   // the emulated device's own content, each input's start
    std::string stepsText;   // the input's steps as run, for the report of a failure
    std::vector<int> pickedPatterns;
    // Every upload asked for in this input: which part, and what its callback answered.
    struct AskedUpload
    {
        int pattern = 0, part = 0;   // part 0 rhythm, 1 data
        uint64_t deviceMark = 0;
        int answers = 0;
        bool ok = false;
    };
    std::vector<AskedUpload> asked;
    uint64_t askedGeneration = 0;
    std::function<void (bool)> askedCallback (int pattern, int part);
    uint64_t intentChecks = 0;
    SysexBody holdPrefix (FuzzTarget target, uint8_t param) const;

    const Options options;
    int hangMs;
    std::shared_ptr<VirtualMidiBus> bus;
    std::shared_ptr<FuzzPorts> ports;
    std::unique_ptr<ZarvoEmulator> device;
    std::unique_ptr<Zarvo> zarvo;

    // The calls run on one thread of the harness's, made once: a thread per input costs more
    // than most inputs.
    std::thread actionThread;
    std::mutex actionMutex;
    std::condition_variable actionWake;
    std::function<void()> nextAction;
    std::atomic<bool> actionDone { true };
    std::atomic<int> connectResult { -1 };

    // What went past the ports since the last store check, under tapMutex.
    std::mutex tapMutex;
    FuzzModel model;
    bool recording = false;
    std::vector<SysexBody> recorded;
    // The messages of the current input both ways, for the report of a failed check: kept as
    // they came and put into words only when a check fails.
    struct WireLine
    {
        long long ms = 0;   // on the harness's clock, from the input's start
        char direction = ' ';
        uint8_t size = 0;   // bytes kept, at most those of `bytes`
        bool cut = false;   // the message was longer
        std::array<uint8_t, 14> bytes {};
    };
    // The input's first messages and its last: what led into a failure at rest is at the end.
    std::vector<WireLine> wireTrace;
    std::deque<WireLine> wireTail;
    size_t wireLeftOut = 0;
    void traceWire (char direction, const SysexBody& body);
    std::atomic<int> stepNotePattern { -1 };   // the pattern of the step note about to go out

    // When the request that the input's messages answer went out, and when the last of its
    // messages arrived.
    SysexBody armingPrefix;
    std::atomic<int64_t> armingSentMs { 0 }, lastDeliveredMs { 0 };
    uint64_t late = 0;

    // What the upload callbacks answered this input: 1 success, 0 failure.
    std::mutex callbackMutex;
    std::vector<int> uploadAnswers;
    std::function<void (bool)> uploadCallback();

    std::unique_ptr<ViewListener> viewListener;

    PatternStore shadow;   // the store as last checked
    // Records that equal the emulated device's, as last checked: one that no request names must
    // stay so.
    std::vector<bool> inStep;
    void checkInStep (const FuzzModel& model);
    // Fails for a record in step that drifted unless named; takes which records are in step now.
    void compareInStep (const std::vector<bool>& named);
    std::vector<std::string> shadowNames;
    std::vector<AudioFileEntry> shadowAudioFiles, shadowActiveAudioFiles;
    std::array<uint8_t, ZarvoRingSettings::blockSize> shadowSettings {};
    std::vector<SysexBody> replies;
    uint64_t inputs = 0;
    static constexpr size_t historyLength = 16;
    std::mutex historyMutex;
    std::deque<std::vector<uint8_t>> history;

    std::atomic<int64_t> inputStartedMs { 0 };   // steady clock, for the hang limit
    std::atomic<int64_t> traceStartMs { 0 };     // the harness's clock, for the wire trace
    int believedAtStart = -1;   // the device's pattern as the link believed it when the input's messages began
    std::atomic<const char*> currentStage { "" };
    std::atomic<bool> quitting { false };
    std::thread watchdogThread;
};
