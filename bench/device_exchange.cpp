// What the exchange mechanism costs the window: the worst time of any call the window makes on
// the message thread while the emulated device stalls a download and then an upload (goal:
// under 5 ms), and the threads the device object has after 1,000 reports in one second (goal: at
// most 4 more than at rest). Both are printed as counters of one benchmark run each.

#include "DeviceBenchLink.h"
#include "ZarvoTestSeam.h"
#include "ProcessThreads.h"

#include <benchmark/benchmark.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Every call the window makes on the message thread, once.
void callEverything (Zarvo& z, double& worstMs)
{
    const auto timed = [&] (const std::function<void()>& call) {
        const auto start = Clock::now();
        call();
        worstMs = std::max (worstMs, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    };
    std::vector<std::string> names;
    std::vector<AudioFileEntry> files;
    timed ([&] { z.sendDataPattern (DataPart::Filter, [] (bool) {}); });
    timed ([&] { z.sendRhythmPattern(); });
    timed ([&] { z.setOscillator (0, 5, true); });
    timed ([&] { z.sendDataPattern (DataPart::Noise); });
    timed ([&] { editAsTheWindowDoes (z); });
    timed ([&] { editAsTheWindowDoes (z, DataPart::InsertEffect); });
    timed ([&] { z.sendNote (60, 1, 100); });
    timed ([&] { z.sendNote (60, 1, 0); });
    timed ([&] { z.sendStepNote (60, 1, 100, 0); });
    timed ([&] { z.sendTransport (0); });
    timed ([&] { z.sendTransport (1); });
    timed ([&] { z.selectInstrument (3); });
    timed ([&] { z.sendEditMode (0x7E); });
    timed ([&] { z.sendEditCommand (ZarvoSysex::command (0x07, { 3, 0 }), -1); });
    timed ([&] { editSettingsAsTheWindowDoes (z); });
    timed ([&] { z.settingsBlock(); });
    timed ([&] { z.setCurrentPattern (9); });
    timed ([&] { z.getPatternNames (names); });
    timed ([&] { z.collectInstrumentNames (names); });
    timed ([&] { z.getAudioFiles (files); });
    timed ([&] { z.getActiveAudioFiles (files); });
    timed ([&] { z.instrumentColourIndex (2); });
    timed ([&] { z.findFreeInsertEffectSlot(); });
    timed ([&] { z.countInsertEffectUsers(); });
    timed ([&] {
        z.readRecord (z.resolvePatternIndex (-1), [] (const PatternRecord& r) {
            const auto& entry = r.data.instruments[r.data.selectedInstrument % PatternLimits::instrumentCount];
            return entry.insertEffectSlot < PatternLimits::insertEffectSlots ? r.data.insertEffects[entry.insertEffectSlot].type.get() : 0;
        });
    });
    timed ([&] { z.resolvePatternIndex (-1); });
    timed ([&] { z.isBusy(); });
}

void BM_WindowCallsWhileTheDeviceStalls (benchmark::State& state)
{
    BenchLink link;
    if (! link.connected)
    {
        state.SkipWithError ("no connection");
        return;
    }
    auto& z = *link.zarvo;
    double worstMs = 0;
    for (auto _ : state)
    {
        // A names download, then an upload, each stalled by a device that keeps its reply back.
        for (int stall = 0; stall < 2; ++stall)
        {
            link.device.holdRepliesFrom (stall == 0 ? ZarvoSysex::command (0x04) : ZarvoSysex::command (0x01, { 1 }));
            std::thread caller;
            if (stall == 0)
                caller = std::thread ([&] {
                    try
                    {
                        ZarvoTestSeam (z).requestPatternNames (true);
                    }
                    catch (const std::exception&)
                    {
                    }
                });
            else
                z.sendDataPattern (DataPart::Output);
            waitUntil ([&] { return link.device.isHolding(); });
            for (int round = 0; round < 20; ++round)
                callEverything (z, worstMs);
            link.device.holdReplies (false);
            if (caller.joinable())
                caller.join();
            waitUntil ([&] { return ! z.isBusy(); });
        }
    }
    state.counters["worst_call_ms"] = worstMs;
}

struct SlowListener : ZarvoListener
{
    // As slow as a listener that takes the message-manager lock on a busy window.
    void transportChanged (int) override { std::this_thread::sleep_for (std::chrono::milliseconds (5)); ++calls; }
    void instrumentSelected (uint8_t) override { std::this_thread::sleep_for (std::chrono::milliseconds (5)); ++calls; }
    std::atomic<int> calls { 0 };
};

void BM_ThreadsAfterAThousandReportsInOneSecond (benchmark::State& state)
{
    BenchLink link;
    if (! link.connected)
    {
        state.SkipWithError ("no connection");
        return;
    }
    SlowListener listener;
    link.zarvo->addListener (&listener);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    const int atRest = threadsInProcess();
    int most = atRest;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int i = 0; i < 1000; ++i)
        {
            if (i % 2 == 0)
                link.device.reportTransport ((uint8_t) ((i / 2) % 2));
            else
                link.device.reportInstrumentSelected ((uint8_t) (i % 33));
            most = std::max (most, threadsInProcess());
            std::this_thread::sleep_until (start + std::chrono::microseconds (1000 * (i + 1)));
        }
        most = std::max (most, threadsInProcess());
    }
    link.zarvo->removeListener (&listener);
    state.counters["threads_at_rest"] = atRest;
    state.counters["threads_most"] = most;
    state.counters["threads_extra"] = most - atRest;
    state.counters["listener_calls"] = listener.calls.load();
}
} // namespace

BENCHMARK (BM_WindowCallsWhileTheDeviceStalls)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (BM_ThreadsAfterAThousandReportsInOneSecond)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
