#include "PianoRollTestSupport.h"
#include "RepaintRecorder.h"
#include "ZarvoBarComponent.h"
#include "ZarvoPianoRollView.h"

#include <gtest/gtest.h>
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

TEST_F (PlayPosition, ThePianoRollRepaintsOnlyWhenThePlayingStepChanges)
{
    struct Case
    {
        int stepsPerBar, from, to;
        bool repaints;
    };
    const Case cases[] = {
        { 16, 0, 0, false },      { 16, 0, 239, false },    { 16, 239, 240, true },  { 16, 240, 239, true },
        { 16, 3600, 3839, false }, { 16, 3839, 3840, true }, { 16, 3840, 3841, false }, { 16, 0, 3840, true },
        { 12, 0, 319, false },    { 12, 319, 320, true },   { 24, 159, 160, true },  { 32, 119, 120, true },
        { 32, 100, 119, false },
    };
    for (const auto& c : cases)
    {
        view.setStepsPerBar (c.stepsPerBar);
        view.setPosition (c.from);
        viewRepaints.clear();
        view.setPosition (c.to);
        EXPECT_EQ (view.getPosition(), c.to);
        EXPECT_EQ (viewRepaints.whole, c.repaints ? 1 : 0) << c.stepsPerBar << " steps: " << c.from << " -> " << c.to;
        EXPECT_TRUE (viewRepaints.areas.empty());
    }
}

TEST_F (PlayPosition, TheBarDisplayRepaintsOnlyWhenTheBarChanges)
{
    struct Case
    {
        int from, to;
        bool repaints;
    };
    const Case cases[] = {
        { 0, 0, false },        { 0, 3839, false }, { 3839, 3840, true },  { 3840, 7679, false },
        { 7680, 3840, true },   { 0, 480 * 8, true }, { 0, 61439, true }, { 61439, 61440, true },
    };
    for (const auto& c : cases)
    {
        bar.setPosition (c.from);
        barRepaints.clear();
        bar.setPosition (c.to);
        EXPECT_EQ (bar.getPosition(), c.to);
        EXPECT_EQ (barRepaints.whole, c.repaints ? 1 : 0) << c.from << " -> " << c.to;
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
    // The step changed 16 times and the bar once; what has piled up is painted together.
    EXPECT_GE (viewRepaints.whole, 1);
    EXPECT_LE (viewRepaints.whole, 16);
    EXPECT_EQ (barRepaints.whole, 1);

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
    EXPECT_EQ (barRepaints.whole, 0);
}
