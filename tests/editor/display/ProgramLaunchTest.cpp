// Starts the two programs as a user would, and watches them from outside through the X server.
#include "MainLayout.h"
#include "XWindowProbe.h"
#include "ZarvoSysex.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <juce_core/juce_core.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char* const title = "Zarvo Editor";

juce::uint32 now() { return juce::Time::getMillisecondCounter(); }

// An X server of the test's own, as a machine without a window manager starts it: no program
// has created the atoms of the window-manager protocols on it yet.
class FreshXServer
{
public:
    FreshXServer()
    {
        // Never display 0: a test program that finds no DISPLAY falls back to ":0.0", so other
        // suites running beside this one would connect to this server and lose it when it goes.
        for (int display = 40; display < 100 && name.empty(); ++display)
            start (display);
    }

    ~FreshXServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    FreshXServer (const FreshXServer&) = delete;
    FreshXServer& operator= (const FreshXServer&) = delete;

    std::string name;   // empty when the server did not start

private:
    // Starts the server on the display given; it writes the number to the pipe once it listens,
    // and ends at once when another server holds that display.
    void start (int display)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, fds[0]);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto number = ":" + std::to_string (display);
        const auto fd = std::to_string (fds[1]);
        const char* argv[] = { "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr };
        if (posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char* const*> (argv), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (fds[1]);

        std::string written;
        pollfd ready { fds[0], POLLIN, 0 };
        char c = 0;
        while (pid > 0 && poll (&ready, 1, 60000) == 1 && read (fds[0], &c, 1) == 1 && c != '\n')
            written += c;
        close (fds[0]);
        if (! written.empty() && c == '\n')
        {
            name = ":" + written;
            return;
        }
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
};

struct ProgramLaunchTest : ::testing::Test
{
    XWindowProbe x;

    void SetUp() override
    {
        ASSERT_TRUE (x.isOpen()) << "no display: run under xvfb-run";
        x.createWindowManagerAtoms();
        ASSERT_TRUE (x.findWindows (title).empty()) << "a window of an earlier run is still open";
    }

    // Polls until the program shows its window at its final size, or it ended. JUCE makes the
    // window twice (once more for the native title bar), so the first one seen may be on its way out.
    static std::vector<unsigned long> waitForWindow (const XWindowProbe& probe, juce::ChildProcess& program)
    {
        const auto end = now() + 60000;
        for (;;)
        {
            auto windows = probe.findWindows (title);
            const bool settled = ! windows.empty() && std::all_of (windows.begin(), windows.end(), [&] (auto w) {
                const auto g = probe.geometry (w);
                return g.width == 1149 && g.height == 700;
            });
            if (settled || ! program.isRunning() || now() >= end)
            {
                juce::Thread::sleep (300);
                return probe.findWindows (title);
            }
            juce::Thread::sleep (20);
        }
    }

    // Starts the program and returns its one window (0 when none showed). The single-instance
    // lock is the machine's: while a copy started elsewhere runs, a start ends at once without a
    // window, so it is started again until that copy is gone.
    static unsigned long launch (juce::ChildProcess& program, const juce::StringArray& command, int streams,
                                 const XWindowProbe& probe)
    {
        const auto end = now() + 240000;
        while (now() < end)
        {
            if (! program.start (command, streams))
                return 0;
            const auto windows = waitForWindow (probe, program);
            if (windows.size() == 1 || program.isRunning())
                return windows.size() == 1 ? windows.front() : 0;
            juce::Thread::sleep (500);
        }
        return 0;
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

    static bool runs (const juce::StringArray& command)
    {
        juce::ChildProcess tool;
        return tool.start (command, 0) && tool.waitForProcessToFinish (60000) && tool.getExitCode() == 0;
    }

    // A real click (XTest) at a point of the screen.
    static bool clickAt (int px, int py)
    {
        return runs ({ "xdotool", "mousemove", "--sync", juce::String (px), juce::String (py), "sleep", "0.2", "click", "1" });
    }

    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
    {
        const auto end = now() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (now() >= end)
                return false;
            juce::Thread::sleep (50);
        }
        return true;
    }

    // Picks an item of a combo box of the window by clicking it open and then the item, as a
    // user would. The list is a window of its own, named "menu" by the framework.
    bool pickItem (const XWindowProbe::Geometry& window, const char* combo, int item, int itemCount)
    {
        const auto& place = zarvo::layout::find (zarvo::layout::mainLayout, combo);
        if (! clickAt (window.x + place.x + place.w / 2, window.y + place.y + place.h / 2))
            return false;
        unsigned long menu = 0;
        if (! waitUntil ([&] {
                const auto menus = x.findWindows ("menu");
                menu = menus.empty() ? 0 : menus.front();
                return menu != 0;
            }))
            return false;
        const auto m = x.geometry (menu);
        const bool clicked = clickAt (m.x + m.width / 2, m.y + m.height * (2 * item + 1) / (2 * itemCount));
        return clicked && waitUntil ([&] { return x.findWindows ("menu").empty(); });
    }

    // The settings button's gear shows a green hub once the device object is connected.
    bool showsConnected (const XWindowProbe::Geometry& window) const
    {
        const auto& place = zarvo::layout::find (zarvo::layout::mainLayout, "settingsButton");
        const auto row = x.screenRow (window.x + place.x, window.y + place.y + place.h / 2, place.w);
        return std::any_of (row.begin(), row.end(), [] (uint32_t p) {
            return ((p >> 8) & 0xff) > 0xc0 && (p >> 16) < 0x60 && (p & 0xff) < 0x60;
        });
    }
};
} // namespace

TEST_F (ProgramLaunchTest, EmulatedProgramShowsOneCentredFixedWindowAndDisconnectsWhenClosed)
{
    juce::ChildProcess program;
    EndsWithTest guard { program };
    const auto window = launch (program, { ZARVO_EDITOR_EMULATED_EXE }, juce::ChildProcess::wantStdOut, x);
    ASSERT_NE (window, 0u);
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

    // A second start while this one runs ends at once, opens nothing and leaves its device alone,
    // and the running window, minimised meanwhile, is shown again and asked to the front.
    {
        x.watchActivationRequests();
        x.iconify (window);
        ASSERT_FALSE (x.isViewable (window));
        juce::ChildProcess second;
        ASSERT_TRUE (second.start (juce::StringArray { ZARVO_EDITOR_EMULATED_EXE },
                                   juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        EndsWithTest secondGuard { second };
        ASSERT_TRUE (second.waitForProcessToFinish (15000));
        EXPECT_EQ (second.getExitCode(), 0u);
        const auto said = second.readAllProcessOutput();
        EXPECT_FALSE (said.contains ("Emulated device received"));
        EXPECT_TRUE (said.contains ("Zarvo Editor already runs")) << said;
        EXPECT_TRUE (waitUntil ([&] { return x.isViewable (window); })) << "the running window is shown again";
        EXPECT_TRUE (waitUntil ([&] { return x.activationRequested (window); })) << "and asked to the front";
        EXPECT_EQ (x.findWindows (title).size(), 1u);
    }

    ASSERT_TRUE (waitUntil ([&] { return showsConnected (g); })) << "the device object never connected";

    ASSERT_TRUE (x.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (60000)) << "closing the window did not quit";
    EXPECT_EQ (program.getExitCode(), 0u);
    EXPECT_TRUE (x.findWindows (title).empty());

    const auto lines = juce::StringArray::fromLines (program.readAllProcessOutput().trim());
    juce::StringArray others;
    for (const auto& line : lines)
        if (! line.startsWith ("Emulated device received: "))
            others.add (line);
    EXPECT_TRUE (others.isEmpty()) << "standard output holds the message lines only:\n" << others.joinIntoString ("\n");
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

TEST_F (ProgramLaunchTest, EmulatedProgramWritesEachMessageToAPipeAsItArrives)
{
    // Reads the program's standard output as it comes, line by line, until the program ends.
    struct OutputReader
    {
        explicit OutputReader (juce::ChildProcess& p)
            : thread ([this, &p] {
                  std::string line;
                  char c = 0;
                  while (p.readProcessOutput (&c, 1) == 1)
                  {
                      if (c != '\n')
                      {
                          line += c;
                          continue;
                      }
                      std::lock_guard<std::mutex> lock (mutex);
                      lines.push_back (std::exchange (line, {}));
                      arrived.notify_all();
                  }
              })
        {
        }
        ~OutputReader() { thread.join(); }   // the program has ended by then

        // Waits until the line has come whole the given number of times.
        bool waitFor (const juce::String& wanted, int times)
        {
            const auto w = wanted.toStdString();
            std::unique_lock<std::mutex> lock (mutex);
            return arrived.wait_for (lock, std::chrono::seconds (60),
                                     [&] { return std::count (lines.begin(), lines.end(), w) >= times; });
        }

        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::string> lines;
        std::thread thread;
    };

    juce::ChildProcess program;
    std::optional<OutputReader> output;
    EndsWithTest guard { program };
    const auto window = launch (program, { ZARVO_EDITOR_EMULATED_EXE }, juce::ChildProcess::wantStdOut, x);
    ASSERT_NE (window, 0u);
    output.emplace (program);
    const auto g = x.geometry (window);
    ASSERT_TRUE (waitUntil ([&] { return showsConnected (g); })) << "the device object never connected";

    // Each click on Stop sends the device the stop, which the program prints while it runs on.
    // Twice: a line that happened to fill a block of the pipe's buffer would come out with it.
    const auto stop = hexLine (ZarvoSysex::command (ZarvoSysex::transport, { 1 }));
    const auto& place = zarvo::layout::find (zarvo::layout::mainLayout, "stopButton");
    for (int times : { 1, 2 })
    {
        ASSERT_TRUE (clickAt (g.x + place.x + place.w / 2, g.y + place.y + place.h / 2));
        EXPECT_TRUE (output->waitFor (stop, times)) << "stop " << times << " not written while the program runs";
        ASSERT_TRUE (program.isRunning());
    }

    ASSERT_TRUE (x.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (60000));
}

TEST_F (ProgramLaunchTest, QuittingWhileTheSavePromptIsOpenSendsNoAutosaveChoice)
{
    juce::ChildProcess program;
    EndsWithTest guard { program };
    const auto window = launch (program, { ZARVO_EDITOR_EMULATED_EXE }, juce::ChildProcess::wantStdOut, x);
    ASSERT_NE (window, 0u);
    const auto g = x.geometry (window);
    ASSERT_TRUE (waitUntil ([&] { return showsConnected (g); })) << "the device object never connected";
    // Room for the first downloads, so that a choice sent now would not be refused as busy.
    juce::Thread::sleep (1500);

    // "OFF/Lock" first (nothing happens when the pattern had it), then "ON", which asks.
    ASSERT_TRUE (pickItem (g, "autosaveCombo", 1, 2));
    ASSERT_TRUE (pickItem (g, "autosaveCombo", 0, 2));
    ASSERT_TRUE (waitUntil ([&] { return ! x.findWindows ("Save changes").empty(); })) << "no prompt";

    ASSERT_TRUE (x.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (60000)) << "closing the window during the prompt did not quit";
    EXPECT_EQ (program.getExitCode(), 0u);

    const auto lines = juce::StringArray::fromLines (program.readAllProcessOutput().trim());
    EXPECT_EQ (lines.indexOf (hexLine (ZarvoSysex::command (ZarvoSysex::selectInstrument, { 0x7D }))), -1)
        << "Discard went out\n" << lines.joinIntoString ("\n");
    EXPECT_EQ (lines.indexOf (hexLine (ZarvoSysex::command (ZarvoSysex::selectInstrument, { 0x7E }))), -1)
        << "Save went out\n" << lines.joinIntoString ("\n");
    // Connected to the end, so an answer would have gone out.
    EXPECT_EQ (lines.indexOf (hexLine (ZarvoSysex::sysexDisconnect)), lines.size() - 1) << lines.joinIntoString ("\n");
}

TEST_F (ProgramLaunchTest, ACloseRequestQuitsOnAServerNoWindowManagerPrepared)
{
    FreshXServer server;
    ASSERT_FALSE (server.name.empty()) << "Xvfb did not start";
    // Connecting creates no atom: the close request below is the first to name them.
    XWindowProbe bare (server.name.c_str());
    ASSERT_TRUE (bare.isOpen());

    juce::ChildProcess program;
    EndsWithTest guard { program };
    const auto window = launch (program, { "env", "DISPLAY=" + juce::String (server.name), ZARVO_EDITOR_EXE }, 0, bare);
    ASSERT_NE (window, 0u);

    ASSERT_TRUE (bare.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (60000)) << "the close request was ignored";
    EXPECT_EQ (program.getExitCode(), 0u);
}

// The README's headless set-up: Xvfb and no window manager, so nobody answers the framework's
// request to bring a window to the front.
TEST_F (ProgramLaunchTest, ASecondStartRaisesTheRunningWindowWithoutAWindowManagerAndSaysSoOnlyWhenItDid)
{
    FreshXServer server;
    ASSERT_FALSE (server.name.empty()) << "Xvfb did not start";
    XWindowProbe bare (server.name.c_str());
    ASSERT_TRUE (bare.isOpen());
    const juce::StringArray command { "env", "DISPLAY=" + juce::String (server.name), ZARVO_EDITOR_EXE };

    juce::ChildProcess program;
    EndsWithTest guard { program };
    const auto window = launch (program, command, 0, bare);
    ASSERT_NE (window, 0u);

    const auto isAbove = [&] (unsigned long upper, unsigned long lower) {
        const auto order = bare.stackingOrder();
        const auto at = [&] (unsigned long w) { return std::find (order.begin(), order.end(), bare.topLevelOf (w)) - order.begin(); };
        return at (upper) > at (lower) && at (upper) < (long) order.size();
    };
    const auto secondStart = [&] {
        juce::ChildProcess second;
        EndsWithTest secondGuard { second };
        EXPECT_TRUE (second.start (command, juce::ChildProcess::wantStdErr));
        const auto said = second.readAllProcessOutput();
        EXPECT_TRUE (second.waitForProcessToFinish (60000));
        EXPECT_EQ (second.getExitCode(), 0u);
        EXPECT_TRUE (said.contains ("Zarvo Editor already runs")) << said;
        return said;
    };

    // Another program's window covers it.
    const auto cover = bare.createWindow (bare.geometry (window));
    ASSERT_NE (cover, 0u);
    ASSERT_TRUE (isAbove (cover, window));

    // A running copy that cannot answer (stopped) stays under it, and the second start does not
    // claim otherwise.
    const auto pid = (pid_t) bare.processOf (window);
    ASSERT_GT (pid, 0);
    ASSERT_EQ (kill (pid, SIGSTOP), 0);
    {
        const auto said = secondStart();
        EXPECT_FALSE (said.contains ("brought that copy's window to the front")) << said;
        EXPECT_TRUE (said.contains ("did not come to the front")) << said;
        EXPECT_TRUE (isAbove (cover, window));
    }
    ASSERT_EQ (kill (pid, SIGCONT), 0);
    // Running again, it answers the request that waited for it.
    EXPECT_TRUE (waitUntil ([&] { return isAbove (window, cover); }));

    // Covered again, a second start raises it, and says so.
    bare.raise (cover);
    ASSERT_TRUE (isAbove (cover, window));
    {
        const auto said = secondStart();
        EXPECT_TRUE (said.contains ("brought that copy's window to the front")) << said;
        EXPECT_TRUE (isAbove (window, cover)) << "the window is above the other program's";
        EXPECT_EQ (bare.findWindows (title).size(), 1u) << "and no second window";
    }

    ASSERT_TRUE (bare.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (60000));
    EXPECT_EQ (program.getExitCode(), 0u);
}

TEST_F (ProgramLaunchTest, ProgramWithoutADeviceOpensItsWindowAndQuitsWhenClosed)
{
    juce::ChildProcess program;
    EndsWithTest guard { program };
    const auto window = launch (program, { ZARVO_EDITOR_EXE }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, x);
    ASSERT_NE (window, 0u);
    const auto g = x.geometry (window);
    EXPECT_EQ (g.width, 1149);
    EXPECT_EQ (g.height, 700);
    juce::Thread::sleep (1000);
    EXPECT_FALSE (showsConnected (g)) << "no device, no green hub";

    ASSERT_TRUE (x.requestClose (window));
    ASSERT_TRUE (program.waitForProcessToFinish (60000));
    EXPECT_EQ (program.getExitCode(), 0u);

    // However many scans it made: on a machine without a MIDI system, one line of its own that
    // says so, and nothing else (no complaint of ALSA's at each scan).
    const auto said = program.readAllProcessOutput();
    if (! juce::File ("/dev/snd/seq").exists())
        EXPECT_EQ (said, "No MIDI system found (/dev/snd/seq is missing): the device cannot be reached.\n");
    else
        EXPECT_FALSE (said.contains ("No MIDI system")) << said;
}

TEST_F (ProgramLaunchTest, AWindowDestroyedFromOutsideEndsTheProgramWithItsGoodbyeAndFreesTheNextStart)
{
    juce::ChildProcess program;
    EndsWithTest guard { program };
    const auto window = launch (program, { ZARVO_EDITOR_EMULATED_EXE }, juce::ChildProcess::wantStdOut, x);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (waitUntil ([&] { return showsConnected (x.geometry (window)); })) << "the device object never connected";

    // As a session's end or a tool's "close" does it: the window is destroyed, nothing asked.
    ASSERT_TRUE (runs ({ "xdotool", "windowclose", juce::String (window) }));
    ASSERT_TRUE (program.waitForProcessToFinish (60000)) << "the program ran on without its window";
    EXPECT_EQ (program.getExitCode(), 0u);
    const auto lines = juce::StringArray::fromLines (program.readAllProcessOutput().trim());
    EXPECT_EQ (lines.indexOf (hexLine (ZarvoSysex::sysexDisconnect)), lines.size() - 1) << lines.joinIntoString ("\n");

    // The single-instance lock went with it.
    juce::ChildProcess next;
    EndsWithTest nextGuard { next };
    ASSERT_TRUE (next.start (juce::StringArray { ZARVO_EDITOR_EXE }, 0));
    const auto nextWindows = waitForWindow (x, next);
    ASSERT_EQ (nextWindows.size(), 1u);
    ASSERT_TRUE (x.requestClose (nextWindows.front()));
    EXPECT_TRUE (next.waitForProcessToFinish (60000));
}

TEST_F (ProgramLaunchTest, WithoutADisplayEachProgramSaysWhatToDoAndEndsWithAnError)
{
    // JUCE tries display 0 when DISPLAY is unset; where a server listens there, a display
    // number nobody uses stands in.
    const bool displayZeroListens = juce::File ("/tmp/.X11-unix/X0").exists();
    for (const char* exe : { ZARVO_EDITOR_EXE, ZARVO_EDITOR_EMULATED_EXE })
        for (const auto& display : { juce::String(), juce::String (":1999") })
        {
            if (display.isEmpty() && displayZeroListens)
                continue;
            SCOPED_TRACE (::testing::Message() << exe << " DISPLAY=" << display);
            juce::StringArray command { "env" };
            command.addArray (display.isEmpty() ? juce::StringArray { "-u", "DISPLAY" } : juce::StringArray { "DISPLAY=" + display });
            command.add (exe);

            // A copy running elsewhere answers first, whatever the display: start again until
            // this start is the only one.
            juce::String said;
            juce::uint32 exitCode = 0;
            ASSERT_TRUE (waitUntil ([&] {
                juce::ChildProcess program;
                EndsWithTest guard { program };
                if (! program.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
                    return false;
                said = program.readAllProcessOutput();
                if (! program.waitForProcessToFinish (30000))
                    return false;
                exitCode = program.getExitCode();
                return ! said.contains ("already runs");
            }, 240000));
            EXPECT_EQ (exitCode, 1u) << said;
            EXPECT_TRUE (said.contains ("DISPLAY")) << said;
            EXPECT_TRUE (said.contains ("xvfb-run")) << said;
            EXPECT_FALSE (said.contains ("Emulated device received")) << said;
        }
}

//==============================================================================
// Fifty starts and closes of each program on an X server that no window manager prepared. The
// test's own connection comes after each start and goes before the next, so the server resets
// between runs, as it does on a machine where nothing else stays connected.
TEST_F (ProgramLaunchTest, EveryCloseRequestOnAServerNoWindowManagerPreparedIsHonoured)
{
    FreshXServer server;
    ASSERT_FALSE (server.name.empty()) << "Xvfb did not start";
    constexpr int startsEach = 50;

    for (const char* exe : { ZARVO_EDITOR_EXE, ZARVO_EDITOR_EMULATED_EXE })
    {
        int closed = 0, ignored = 0;
        const auto end = now() + 240000;
        while (closed + ignored < startsEach && now() < end)
        {
            juce::ChildProcess program;
            EndsWithTest guard { program };
            ASSERT_TRUE (program.start (juce::StringArray { "env", "DISPLAY=" + juce::String (server.name), exe }, 0));

            // Connecting may meet the server in its reset: try again.
            std::unique_ptr<XWindowProbe> probe;
            ASSERT_TRUE (waitUntil ([&] {
                probe = std::make_unique<XWindowProbe> (server.name.c_str());
                return probe->isOpen();
            }));
            const auto windows = waitForWindow (*probe, program);
            if (windows.size() != 1)
            {
                ASSERT_FALSE (program.isRunning()) << exe << ": a start showed no window";
                // Another copy held the single-instance lock: not a start of ours.
                juce::Thread::sleep (200);
                continue;
            }
            ASSERT_TRUE (probe->requestClose (windows.front()));
            if (program.waitForProcessToFinish (30000))
                ++closed;
            else
                ++ignored;
        }
        EXPECT_EQ (closed, startsEach) << exe;
        EXPECT_EQ (ignored, 0) << exe;
    }
}
