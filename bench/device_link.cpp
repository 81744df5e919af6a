// The device link against the emulated device in one process: a whole connection with its first
// downloads, a chunk round trip, uploads of both pattern parts, and the dispatch of one incoming
// position report. Medians are reported by running each benchmark with repetitions.

#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "ZarvoEmulator.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Change messages and the scan timer need a message manager; nothing here pumps it.
void ensureMessageManager() { juce::MessageManager::getInstance(); }

ZarvoTimings benchTimings()
{
    ZarvoTimings t;
    t.scanIntervalMs = 60000;   // one scan, the constructor's
    return t;
}

void waitFor (const std::function<bool()>& condition)
{
    while (! condition())
        std::this_thread::yield();
}

struct Connected
{
    Connected()
    {
        ensureMessageManager();
        zarvo = std::make_unique<Zarvo> (bus, benchTimings());
        waitFor ([this] { return zarvo->connectionState == ConnectionState::Connected; });
    }
    ~Connected() { zarvo.reset(); }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device { *bus };
    std::unique_ptr<Zarvo> zarvo;
};

void BM_ConnectionWithFirstDownloads (benchmark::State& state)
{
    ensureMessageManager();
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device (*bus);
    // The audio list lines would flood the report.
    std::fflush (stdout);
    const int savedStdout = dup (1);
    const int devNull = open ("/dev/null", O_WRONLY);
    dup2 (devNull, 1);
    for (auto _ : state)
    {
        Zarvo zarvo (bus, benchTimings());
        waitFor ([&] { return zarvo.connectionState != ConnectionState::Connecting; });
        if (zarvo.connectionState != ConnectionState::Connected)
            state.SkipWithError ("connection failed");
        state.PauseTiming();
        zarvo.disconnect();
        state.ResumeTiming();
    }
    std::fflush (stdout);
    dup2 (savedStdout, 1);
    close (savedStdout);
    close (devNull);
}

// 10 rhythm chunks, 6 data chunks and two end markers: each chunk is one round trip of
// chunk and acknowledgement.
void BM_PatternDownloadPerChunk (benchmark::State& state)
{
    Connected link;
    constexpr int roundTrips = 10 + 6;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        link.zarvo->requestPattern (1, true);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per_chunk_us"] = seconds * 1e6 / ((double) state.iterations() * roundTrips);
}

template <bool dataPart>
void BM_Upload (benchmark::State& state)
{
    Connected link;
    std::mutex mutex;
    std::condition_variable doneSignal;
    for (auto _ : state)
    {
        bool done = false, ok = false;
        auto onDone = [&] (bool result) {
            std::lock_guard<std::mutex> lock (mutex);
            done = true;
            ok = result;
            doneSignal.notify_all();
        };
        const bool started = dataPart ? link.zarvo->sendDataPattern (DataPart::Filter, onDone)
                                      : link.zarvo->sendRhythmPattern (onDone);
        if (! started)
        {
            state.SkipWithError ("upload refused");
            break;
        }
        std::unique_lock<std::mutex> lock (mutex);
        doneSignal.wait (lock, [&] { return done; });
        if (! ok)
            state.SkipWithError ("upload failed");
    }
}

void BM_DispatchPositionReport (benchmark::State& state)
{
    ensureMessageManager();
    Zarvo zarvo (std::make_shared<VirtualMidiBus>(), benchTimings());
    const auto report = ZarvoMessage::sysexOf (ZarvoSysex::command (ZarvoSysex::position, { 0x10, 0x02 }));
    for (auto _ : state)
        zarvo.handleIncomingMidiMessage (nullptr, report);
}
} // namespace

BENCHMARK (BM_ConnectionWithFirstDownloads)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PatternDownloadPerChunk)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Upload, true)->Name ("BM_UploadDataPart")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Upload, false)->Name ("BM_UploadRhythmPart")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_DispatchPositionReport)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
