#pragma once

#include "FuzzInput.h"
#include "FuzzPorts.h"
#include "Zarvo.h"
#include "ZarvoEmulator.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// A device object on in-process ports, wired to the emulated device and connected once; each
// input then arms one exchange, sends what the input describes, lets the exchange finish, and
// checks that the object is still whole and usable. Everything runs from the thread that made
// the harness, which is the message thread.
//
// A failed check or an input that takes longer than the hang limit prints what went wrong and
// aborts the process, which libFuzzer reports with the input.
class FuzzHarness
{
public:
    struct Options
    {
        int hangSeconds = 10;
    };

    explicit FuzzHarness (Options options);
    ~FuzzHarness();

    void run (const uint8_t* data, size_t size);

    // What the emulated device sent in the first connection and for each report: the replay
    // table of the input format.
    const std::vector<SysexBody>& recordedReplies() const noexcept { return replies; }

    // For the corpus: runs the target's exchange with nothing in its way and returns what the
    // device object received meanwhile.
    std::vector<SysexBody> recordExchange (FuzzTarget target, uint8_t param);

private:
    struct Chunk
    {
        uint32_t offset = 0;
        std::vector<uint8_t> data;
    };
    // Unpacks the chunks among the bodies.
    static std::vector<Chunk> chunksOf (const std::vector<SysexBody>& bodies);

    [[noreturn]] void fail (const std::string& what);
    // Writes the inputs before the current one to $ZARVO_FUZZ_HISTORY_DIR (default: here).
    void writeHistory();
    void watchdog();
    void setStage (const char* stage) { currentStage = stage; }

    void onIncoming (const juce::MidiMessage& message);
    void onOutgoing (const juce::MidiMessage& message);

    void startConnection();
    bool connectAndWait();
    void startAction (FuzzTarget target, uint8_t param);
    void runAction (FuzzTarget target, uint8_t param);
    // Waits until the call of startAction has returned.
    void joinAction();
    void actionLoop();
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs);
    // Tries of a connection or of the usability exchange before the object counts as unusable.
    static constexpr int retryLimit = 8;
    static void pauseBeforeRetry (int attempt);
    // Waits until the workers are done and the input has nothing left in it.
    void settle();
    void checkStore (bool everyRecord);
    std::string describePart (const uint8_t* part, size_t offset, size_t size);
    // Unpacks the chunks only when the part changed.
    void checkPart (int index, size_t offset, size_t size, const std::vector<SysexBody>& chunkBodies,
                    std::vector<Chunk>& chunks);
    void checkUsable();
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
    std::vector<SysexBody> deliveredChunks;
    std::set<int> touchedPatterns;
    bool recording = false;
    std::vector<SysexBody> recorded;

    PatternStore shadow;   // the store as last checked
    std::vector<SysexBody> replies;
    uint64_t inputs = 0;
    static constexpr size_t historyLength = 16;
    std::mutex historyMutex;
    std::deque<std::vector<uint8_t>> history;

    std::atomic<int64_t> inputStartedMs { 0 };
    std::atomic<const char*> currentStage { "" };
    std::atomic<bool> quitting { false };
    std::thread watchdogThread;
};
