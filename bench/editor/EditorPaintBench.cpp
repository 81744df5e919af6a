// The main window's content painted as the window paints it, in the program's look-and-feel,
// into an opaque image of its size: the first paint of the process (cold: no picture decoded, no
// glyph drawn yet, the typefaces made ahead as the program makes them) beside the first paint of
// a content built again (warm), the whole window, and
// the small repaint that turning a knob causes (the filter's resonance knob), each steady and
// again after the image cache has had the time to drop every picture that only it holds. The
// cache's timeout is shortened so that the wait stays short; its timer still runs every 2 s. A
// paint after the same idle wait with the cache holding everything is the yardstick for those: an
// idle machine's caches go cold too. No display needed; the device object has no device to find.
#include "MainContentComponent.h"
#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "ZarvoLookAndFeel.h"
#include "ZarvoTypeface.h"

#include <benchmark/benchmark.h>

namespace
{
Zarvo& device()
{
    static Zarvo zarvo (std::make_shared<VirtualMidiBus>(), [] {
        ZarvoTimings t;
        t.scanIntervalMs = 600000;
        return t;
    }());
    return zarvo;
}

juce::Image windowImage() { return { juce::Image::RGB, 1149, 700, true, juce::SoftwareImageType() }; }

void paint (MainContentComponent& content, juce::Image& target, juce::Rectangle<int> area)
{
    juce::Graphics g (target);
    g.reduceClipRegion (area);
    // The content is opaque: the window paints nothing of its own under it.
    content.paintEntireComponent (g, true);
}

juce::Rectangle<int> knobArea (MainContentComponent& content)
{
    auto& knob = content.filterPanel.getResKnob();
    return content.getLocalArea (&knob, knob.getLocalBounds());
}

// Past a shortened cache timeout and the cache's next 2 s check.
void waitPastTheImageCache()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2300);
}

void BM_ContentConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        MainContentComponent content (device());
        benchmark::DoNotOptimize (&content);
    }
}

void BM_FirstFullWindowPaint (benchmark::State& state)
{
    auto image = windowImage();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto content = std::make_unique<MainContentComponent> (device());
        state.ResumeTiming();
        paint (*content, image, image.getBounds());
        state.PauseTiming();
        content.reset();
        state.ResumeTiming();
    }
}

enum class Before
{
    nothing,
    idleWait,            // as long as below, the cache keeping every picture
    imageCacheInterval   // past the cache's timeout and its next check
};

template <bool wholeWindow, Before before>
void BM_Paint (benchmark::State& state)
{
    juce::ImageCache::setCacheTimeout (before == Before::imageCacheInterval ? 100 : 3600 * 1000);
    MainContentComponent content (device());
    auto image = windowImage();
    const auto area = wholeWindow ? image.getBounds() : knobArea (content);
    paint (content, image, image.getBounds());
    for (auto _ : state)
    {
        if (before != Before::nothing)
        {
            state.PauseTiming();
            waitPastTheImageCache();
            state.ResumeTiming();
        }
        paint (content, image, area);
    }
    state.counters["pixels"] = (double) area.getWidth() * area.getHeight();
}

constexpr int cacheRuns = 9;
} // namespace

// Cold: the process's first paint of all, once; registered first, so that it runs first.
BENCHMARK (BM_FirstFullWindowPaint)->Name ("BM_ColdFirstFullWindowPaint")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (1);
BENCHMARK (BM_ContentConstruction)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
// Warm: the same first paint of a new content, in a process that has painted one before.
BENCHMARK (BM_FirstFullWindowPaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, true, Before::nothing)->Name ("BM_FullWindowPaint")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, false, Before::nothing)->Name ("BM_KnobRepaint")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, true, Before::idleWait)->Name ("BM_FullWindowPaintAfterIdleWait")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (cacheRuns)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, true, Before::imageCacheInterval)->Name ("BM_FullWindowPaintAfterCacheInterval")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (cacheRuns)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, false, Before::idleWait)->Name ("BM_KnobRepaintAfterIdleWait")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (cacheRuns)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, false, Before::imageCacheInterval)->Name ("BM_KnobRepaintAfterCacheInterval")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (cacheRuns)->ReportAggregatesOnly (true);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The typefaces as the program has them by its first paint: made ahead, beside its window.
    ZarvoTypefaceAhead typefaces;
    // The program's controls, as its window draws them.
    ZarvoLookAndFeel lookAndFeel;
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    return 0;
}
