#include "PaintProbe.h"
#include "PianoRollTestSupport.h"
#include "RepaintRecorder.h"
#include "ZarvoBarComponent.h"
#include "ZarvoPianoRollView.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <thread>

namespace
{
// The piano roll and the bar display as the window holds them, visible, their repaints recorded.
struct PlayPosition : ::testing::Test
{
    PlayPosition()
    {
        view.setSize (512, 877);
        bar.setSize (90, 46);
        bar.setBars (8);
        viewRepaints.clear();
        barRepaints.clear();
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    Zarvo zarvo { bus, fastTimings() };
    ZarvoPianoRollView view { zarvo };
    ZarvoBarComponent bar;
    RepaintRecorder& viewRepaints = RepaintRecorder::attach (view);
    RepaintRecorder& barRepaints = RepaintRecorder::attach (bar);
};
} // namespace

TEST_F (PlayPosition, ThePianoRollRepaintsOnlyTheColumnsOfTheStepsTheShadeLeavesAndEnters)
{
    using Columns = std::vector<std::pair<int, int>>;   // left and width, over the view's 877 rows
    struct Case
    {
        int stepsPerBar, from, to;
        Columns repainted;
    };
    // 512 pixels: 32 a step at 16 steps, 42.67 at 12, 21.33 at 24, 16 at 32. A column takes in
    // the pixels its shade touches at either edge.
    const Case cases[] = {
        { 16, 0, 0, {} },          { 16, 0, 239, {} },        { 16, 239, 240, { { 0, 32 }, { 32, 32 } } },
        { 16, 240, 239, { { 32, 32 }, { 0, 32 } } },         { 16, 3600, 3839, {} },
        { 16, 3839, 3840, { { 480, 32 } } },                  // into the next bar, beyond the right edge
        { 16, 3840, 3841, {} },    { 16, 0, 3840, { { 0, 32 } } },
        { 16, 240, 1200, { { 32, 32 }, { 160, 32 } } },       // a jump repaints the two columns only
        { 12, 0, 319, {} },        { 12, 319, 320, { { 0, 43 }, { 42, 44 } } },
        { 24, 159, 160, { { 0, 22 }, { 21, 22 } } },          { 32, 119, 120, { { 0, 16 }, { 16, 16 } } },
        { 32, 100, 119, {} },
    };
    for (const auto& c : cases)
    {
        view.setStepsPerBar (c.stepsPerBar);
        view.setPosition (c.from);
        viewRepaints.clear();
        view.setPosition (c.to);
        EXPECT_EQ (view.getPosition(), c.to);
        Columns repainted;
        for (const auto& area : viewRepaints.areas)
        {
            EXPECT_EQ (area.getY(), 0);
            EXPECT_EQ (area.getHeight(), 877);
            repainted.push_back ({ area.getX(), area.getWidth() });
        }
        EXPECT_EQ (repainted, c.repainted) << c.stepsPerBar << " steps: " << c.from << " -> " << c.to;
        EXPECT_EQ (viewRepaints.whole, 0) << c.stepsPerBar << " steps: " << c.from << " -> " << c.to;
    }
}

TEST_F (PlayPosition, TheShadeLeavesNoTraceInThePianoRollsRepaintedColumns)
{
    // What the screen shows after the partial repaints equals a fresh painting of the whole view.
    view.setStepsPerBar (12);
    const auto fresh = [&] { return PaintProbe::snapshot (view); };
    auto screen = fresh();
    for (int ticks : { 320, 640, 3500, 0, 3839 })
    {
        viewRepaints.clear();
        view.setPosition (ticks);
        juce::Graphics g (screen);
        for (const auto& area : viewRepaints.areas)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            g.setColour (juce::Colours::transparentBlack);
            screen.clear (area);
            view.paintEntireComponent (g, true);
        }
        EXPECT_EQ (PaintProbe::countDifferences (screen, fresh(), 0), 0) << "at " << ticks;
    }
}

TEST_F (PlayPosition, TheBarDisplayRepaintsOnlyTheCellsTheHighlightLeavesAndEnters)
{
    using Areas = std::vector<juce::Rectangle<int>>;
    // Cells of 19 pixels at x 1, 23, 45, 67 and y 1, 23; the highlight and its smoothing reach two
    // pixels beyond, within the display.
    const juce::Rectangle<int> cell1 (0, 0, 22, 22), cell2 (21, 0, 23, 22), cell3 (43, 0, 23, 22), cell5 (0, 21, 22, 23);
    struct Case
    {
        int from, to;
        Areas repainted;
    };
    const Case cases[] = {
        { 0, 0, {} },                       { 0, 3839, {} },       { 3839, 3840, { cell1, cell2 } },
        { 3840, 7679, {} },                 { 7680, 3840, { cell3, cell2 } },
        { 0, 480 * 8, { cell1, cell2 } },   { 0, 4 * 3840, { cell1, cell5 } },
        { 0, 61439, { cell1 } },            // bar 16 has no cell
        { 61439, 61440, {} },               // nor has bar 17
    };
    for (const auto& c : cases)
    {
        bar.setPosition (c.from);
        barRepaints.clear();
        bar.setPosition (c.to);
        EXPECT_EQ (bar.getPosition(), c.to);
        EXPECT_EQ (barRepaints.areas, c.repainted) << c.from << " -> " << c.to;
        EXPECT_EQ (barRepaints.whole, 0) << c.from << " -> " << c.to;
    }
    // 480 device ticks are view tick 3840, the start of bar 2.
    bar.setPosition (480 * 8);
    EXPECT_EQ (bar.getCurrentBar(), 2);
}

TEST_F (PlayPosition, ReportsFromTheInputThreadRepaintOnTheMessageThreadWithoutWaitingForIt)
{
    // Sixteenths of a bar at 120 device ticks a quarter: 30 device ticks, 240 view ticks a step.
    std::thread input ([&] {
        for (int deviceTicks = 0; deviceTicks <= 480; deviceTicks += 10)
        {
            view.setPosition (deviceTicks * 8);
            bar.setPosition (deviceTicks * 8);
        }
    });
    input.join();   // would hang if a setter waited for the message thread
    EXPECT_EQ (viewRepaints.whole, 0);
    EXPECT_EQ (barRepaints.whole, 0);
    EXPECT_EQ (view.getPosition(), 3840);
    EXPECT_EQ (bar.getPosition(), 3840);

    pumpFor (30);
    // The step changed 16 times and the bar once; what has piled up is repainted together, and
    // the columns and the cell the highlight left are among it.
    EXPECT_EQ (viewRepaints.whole, 0);
    EXPECT_FALSE (viewRepaints.areas.empty());
    EXPECT_LE (viewRepaints.areas.size(), 32u);
    EXPECT_NE (std::find (viewRepaints.areas.begin(), viewRepaints.areas.end(), view.getStepColumn (0)), viewRepaints.areas.end());
    EXPECT_EQ (barRepaints.whole, 0);
    EXPECT_EQ (barRepaints.areas.size(), 2u);

    // Reports within the step and the bar repaint nothing, later either.
    viewRepaints.clear();
    barRepaints.clear();
    std::thread again ([&] {
        for (int ticks = 3841; ticks < 3840 + 240; ticks += 8)
        {
            view.setPosition (ticks);
            bar.setPosition (ticks);
        }
    });
    again.join();
    pumpFor (30);
    EXPECT_EQ (viewRepaints.whole, 0);
    EXPECT_TRUE (viewRepaints.areas.empty());
    EXPECT_EQ (barRepaints.whole, 0);
    EXPECT_TRUE (barRepaints.areas.empty());
}
