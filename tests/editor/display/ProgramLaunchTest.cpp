// Starts the two programs as a user would, and watches them from outside through the X server.
#include "XWindowProbe.h"
#include "ZarvoSysex.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <juce_core/juce_core.h>

namespace
{
const char* const title = "Zarvo Editor";

struct ProgramLaunchTest : ::testing::Test
{
    XWindowProbe x;

    void SetUp() override
    {
        ASSERT_TRUE (x.isOpen()) << "no display: run under xvfb-run";
        x.createWindowManagerAtoms();
        ASSERT_TRUE (x.findWindows (title).empty()) << "a window of an earlier run is still open";
    }

    // Polls until the program shows its window at its final size. JUCE makes the window twice
    // (once more for the native title bar), so the first one seen may be on its way out.
    std::vector<unsigned long> waitForWindow (int timeoutMs = 15000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            auto windows = x.findWindows (title);
            const bool settled = ! windows.empty() && std::all_of (windows.begin(), windows.end(), [this] (auto w) {
                const auto g = x.geometry (w);
                return g.width == 1149 && g.height == 700;
            });
            if (settled || juce::Time::getMillisecondCounter() >= end)
            {
                juce::Thread::sleep (300);
                return x.findWindows (title);
            }
            juce::Thread::sleep (20);
        }
    }

    // A program left running by a failed check would hold the instance lock for the next test.
    struct EndsWithTest
    {
        juce::ChildProcess& process;
        ~EndsWithTest()
        {
            if (process.isRunning())
                process.kill();
        }
    };

    static juce::String hexLine (const SysexBody& body)
    {
        return "Emulated device received: " + juce::String::toHexString (body.data(), (int) body.size());
    }
};
} // namespace

TEST_F (ProgramLaunchTest, EmulatedProgramShowsOneCentredFixedWindowAndDisconnectsWhenClosed)
{
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { ZARVO_EDITOR_EMULATED_EXE }, juce::ChildProcess::wantStdOut));
    EndsWithTest guard { program };

    const auto windows = waitForWindow();
    ASSERT_EQ (windows.size(), 1u);
    const auto window = windows.front();
    EXPECT_EQ (x.title (window), title);

    // The client area, centred on the screen.
    const auto g = x.geometry (window);
    const auto screen = x.screenSize();
    EXPECT_EQ (g.width, 1149);
    EXPECT_EQ (g.height, 700);
    EXPECT_NEAR (g.x, (screen.width - 1149) / 2, 1);
    EXPECT_NEAR (g.y, (screen.height - 700) / 2, 1);

    // Minimise and close, no maximise, not resizable (Motif functions: 2 resize, 4 move,
    // 8 minimise, 16 maximise, 32 close).
    const auto motif = x.motifHints (window);
    ASSERT_TRUE (motif.present);
    EXPECT_EQ (motif.functions, 4u | 8u | 32u);

    // A second start while this one runs ends at once, opens nothing and leaves its device alone.
    {
        juce::ChildProcess second;
        ASSERT_TRUE (second.start (juce::StringArray { ZARVO_EDITOR_EMULATED_EXE }, juce::ChildProcess::wantStdOut));
        EndsWithTest secondGuard { second };
        ASSERT_TRUE (second.waitForProcessToFinish (15000));
        EXPECT_EQ (second.getExitCode(), 0u);
        EXPECT_FALSE (second.readAllProcessOutput().contains ("Emulated device received"));
        EXPECT_EQ (x.findWindows (title).size(), 1u);
    }

    // Let the device object find the emulated device and connect.
    juce::Thread::sleep (2000);

    ASSERT_TRUE (x.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (15000)) << "closing the window did not quit";
    EXPECT_EQ (program.getExitCode(), 0u);
    EXPECT_TRUE (x.findWindows (title).empty());

    const auto lines = juce::StringArray::fromLines (program.readAllProcessOutput().trim());
    const auto connect = lines.indexOf (hexLine (ZarvoSysex::sysexConnect));
    const auto disconnect = lines.indexOf (hexLine (ZarvoSysex::sysexDisconnect));
    EXPECT_GE (connect, 0) << lines.joinIntoString ("\n");
    EXPECT_GT (disconnect, connect) << lines.joinIntoString ("\n");
    EXPECT_EQ (disconnect, lines.size() - 1) << "the disconnect command is the last thing sent";
    int disconnects = 0;
    for (const auto& line : lines)
        disconnects += line == hexLine (ZarvoSysex::sysexDisconnect) ? 1 : 0;
    EXPECT_EQ (disconnects, 1);
}

TEST_F (ProgramLaunchTest, ProgramWithoutADeviceOpensItsWindowAndQuitsWhenClosed)
{
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { ZARVO_EDITOR_EXE }, 0));
    EndsWithTest guard { program };

    const auto windows = waitForWindow();
    ASSERT_EQ (windows.size(), 1u);
    const auto g = x.geometry (windows.front());
    EXPECT_EQ (g.width, 1149);
    EXPECT_EQ (g.height, 700);

    ASSERT_TRUE (x.requestClose (windows.front()));
    ASSERT_TRUE (program.waitForProcessToFinish (15000));
    EXPECT_EQ (program.getExitCode(), 0u);
}
