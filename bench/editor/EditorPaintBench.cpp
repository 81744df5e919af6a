// The main window's content painted as the window paints it, into an opaque image of its size:
// the whole window, and the small repaint that turning a knob causes (the filter's resonance
// knob), each steady and again after the image cache has had the time to drop every picture that
// only it holds. The cache's timeout is shortened so that the wait stays short; its timer still
// runs every 2 s. No display needed; the device object has no device to find.
#include "MainContentComponent.h"
#include "VirtualMidiBus.h"
#include "Zarvo.h"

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

// Past the cache's timeout and its next 2 s check.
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

template <bool wholeWindow, bool afterCacheInterval>
void BM_Paint (benchmark::State& state)
{
    MainContentComponent content (device());
    auto image = windowImage();
    const auto area = wholeWindow ? image.getBounds() : knobArea (content);
    paint (content, image, image.getBounds());
    for (auto _ : state)
    {
        if (afterCacheInterval)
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

BENCHMARK (BM_ContentConstruction)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_FirstFullWindowPaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, true, false)->Name ("BM_FullWindowPaint")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, false, false)->Name ("BM_KnobRepaint")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, true, true)->Name ("BM_FullWindowPaintAfterCacheInterval")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (cacheRuns)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Paint, false, true)->Name ("BM_KnobRepaintAfterCacheInterval")->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)->Repetitions (cacheRuns)->ReportAggregatesOnly (true);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ImageCache::setCacheTimeout (100);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
