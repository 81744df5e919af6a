// Time from starting a program to the first painted frame of its window, and its peak resident
// memory, for the editor beside a minimal JUCE window built the same way, in the same run, on the
// current X display (run it under xvfb-run). Runs alternate between the programs, so that a
// machine busy with other work weighs on each alike.
//
// For each program one settled run records what its window shows along a few rows (and its peak
// memory once settled); each timed run starts the program, polls the screen until those rows show
// it, then closes the window as a window manager would and waits for the exit.
//
//   zarvo_editor_startup_bench [runs] [program...]
#include "XWindowProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int windowW = 1149, windowH = 700;
const int rowOffsets[] = { 60, 200, 350, 500, 650 };
constexpr auto frameLimit = std::chrono::seconds (15);

using Rows = std::vector<std::vector<uint32_t>>;

struct Program
{
    std::string path, title, appName;
    Rows reference;
    std::vector<double> times;
    long settledPeakKb = 0;
    bool failed = false;
    double timeGoal = 1.5;   // first frame, times the minimal window's
};

Rows readRows (const XWindowProbe& x, int left, int top)
{
    Rows r;
    for (int dy : rowOffsets)
        r.push_back (x.screenRow (left, top + dy, windowW));
    return r;
}

double matchingFraction (const Rows& a, const Rows& b)
{
    size_t same = 0, total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (size_t j = 0; j < a[i].size() && j < b[i].size(); ++j)
        {
            ++total;
            same += a[i][j] == b[i][j] ? 1 : 0;
        }
    return total == 0 ? 0.0 : (double) same / (double) total;
}

// JUCE's single-instance lock: a write lock on a file named after the application. Returns the
// process holding it, or 0.
pid_t singleInstanceLockHolder (const std::string& appName)
{
    struct stat s;
    const std::string folder = stat ("/var/tmp", &s) == 0 && S_ISDIR (s.st_mode) ? "/var/tmp" : "/tmp";
    const int fd = open ((folder + "/juceAppLock_" + appName).c_str(), O_RDWR);
    if (fd < 0)
        return 0;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool asked = fcntl (fd, F_GETLK, &lock) == 0;
    close (fd);
    return asked && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

pid_t spawn (const std::string& program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = { const_cast<char*> (program.c_str()), nullptr };
    pid_t pid = -1;
    if (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

// Reaps the program and returns its peak resident memory in kB, or -1 when it is still running.
long reap (pid_t pid, bool wait)
{
    int status = 0;
    struct rusage usage {};
    if (wait4 (pid, &status, wait ? 0 : WNOHANG, &usage) != pid)
        return -1;
    return usage.ru_maxrss;
}

long closeAndWait (const XWindowProbe& x, const std::string& title, pid_t pid)
{
    // JUCE's X event loop watches the connection's socket only: a close request that Xlib read
    // into its queue along with an earlier event waits there until something else arrives. The
    // editor watches that queue itself; the bare window does not, so the request is repeated.
    const auto end = Clock::now() + std::chrono::seconds (10);
    auto nextRequest = Clock::now();
    while (Clock::now() < end)
    {
        if (Clock::now() >= nextRequest)
        {
            for (auto w : x.findWindows (title))
                x.requestClose (w);
            nextRequest = Clock::now() + std::chrono::milliseconds (250);
        }
        const long peak = reap (pid, false);
        if (peak >= 0)
            return peak;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    std::fprintf (stderr, "  the program did not quit on close: killed\n");
    kill (pid, SIGKILL);
    return reap (pid, true);
}

struct Run
{
    double ms = -1.0;          // start to first frame; negative when none came
    bool endedEarly = false;   // the program ended without showing a frame
    long peakKb = 0;
};

// Starts the program; with no reference yet, waits for the screen to change, lets the window
// settle and records it as the reference.
Run timedRun (const XWindowProbe& x, Program& program, const Rows& before, int left, int top)
{
    Run run;
    const bool settling = program.reference.empty();
    const auto start = Clock::now();
    const pid_t pid = spawn (program.path);
    if (pid < 0)
        return run;

    while (Clock::now() < start + frameLimit)
    {
        const auto now = readRows (x, left, top);
        const bool painted = settling ? matchingFraction (now, before) < 0.5 : matchingFraction (now, program.reference) > 0.98;
        if (painted)
        {
            run.ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
            break;
        }
        const long peak = reap (pid, false);
        if (peak >= 0)
        {
            run.endedEarly = true;
            run.peakKb = peak;
            return run;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    if (settling && run.ms >= 0.0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        program.reference = readRows (x, left, top);
    }
    run.peakKb = closeAndWait (x, program.title, pid);
    return run;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

bool lockIsFree (const Program& p)
{
    if (const pid_t holder = singleInstanceLockHolder (p.appName))
    {
        std::printf ("%s: another copy (process %d) holds the single-instance lock of \"%s\"; close it and run again\n",
                     p.path.c_str(), (int) holder, p.appName.c_str());
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    int runs = 11;
    std::vector<Program> programs { { ZARVO_MINIMAL_WINDOW_EXE, "Zarvo Minimal Window", "Zarvo Minimal Window", {}, {}, 0, false } };
    if (argc > 1)
        runs = std::max (1, std::atoi (argv[1]));
    for (int i = 2; i < argc; ++i)
        programs.push_back ({ argv[i], "Zarvo Editor", "Zarvo Editor", {}, {}, 0, false });
    if (programs.size() == 1)
    {
        // The program itself has less to do before its first frame than its emulated twin, which
        // connects to its device first.
        programs.push_back ({ ZARVO_EDITOR_EXE, "Zarvo Editor", "Zarvo Editor", {}, {}, 0, false, 1.25 });
        programs.push_back ({ ZARVO_EDITOR_EMULATED_EXE, "Zarvo Editor", "Zarvo Editor", {}, {}, 0, false, 1.5 });
    }

    XWindowProbe x;
    if (! x.isOpen())
    {
        std::fprintf (stderr, "no X display: run under xvfb-run -a -s \"-screen 0 1280x800x24\"\n");
        return 2;
    }
    x.createWindowManagerAtoms();
    for (const auto& p : programs)
    {
        // Another copy, on this display or any other, would make every start end at once.
        if (! lockIsFree (p))
            return 2;
        if (! x.findWindows (p.title).empty())
        {
            std::fprintf (stderr, "a \"%s\" window is already open\n", p.title.c_str());
            return 2;
        }
    }

    const auto screen = x.screenSize();
    const int left = (screen.width - windowW) / 2, top = (screen.height - windowH) / 2;
    const auto before = readRows (x, left, top);

    const auto report = [] (Program& p, const Run& run, int index) {
        if (run.endedEarly)
        {
            std::printf ("%s: ended without showing a window (another copy holding its single-instance lock?)\n", p.path.c_str());
            p.failed = true;
        }
        else if (run.ms < 0.0)
        {
            std::printf ("%s: run %d: no painted frame within 15 s\n", p.path.c_str(), index);
            p.failed = index == 0;
        }
    };

    for (auto& p : programs)
    {
        const auto run = timedRun (x, p, before, left, top);
        report (p, run, 0);
        p.settledPeakKb = run.peakKb;
    }
    for (int i = 1; i <= runs; ++i)
        for (auto& p : programs)
            if (! p.failed)
            {
                const auto run = timedRun (x, p, before, left, top);
                report (p, run, i);
                if (run.ms >= 0.0)
                    p.times.push_back (run.ms);
            }

    const auto& yardstick = programs.front();
    const bool haveYardstick = ! yardstick.failed && ! yardstick.times.empty();
    int failures = 0;
    for (const auto& p : programs)
    {
        std::printf ("%s\n", p.path.c_str());
        if (p.failed || p.times.empty())
        {
            std::printf ("  no figures\n");
            ++failures;
            continue;
        }
        const auto sorted = [&] { auto t = p.times; std::sort (t.begin(), t.end()); return t; }();
        const double ms = median (p.times);
        std::printf ("  start to first painted frame over %zu runs: median %.1f ms, min %.1f ms, max %.1f ms\n", p.times.size(), ms,
                     sorted.front(), sorted.back());
        std::printf ("  peak resident memory, settled window: %.1f MB\n", (double) p.settledPeakKb / 1024.0);
        if (&p != &yardstick && haveYardstick)
        {
            const double timeRatio = ms / median (yardstick.times);
            const double memoryRatio = (double) p.settledPeakKb / (double) std::max (1L, yardstick.settledPeakKb);
            std::printf ("  against the minimal window: first frame %.2f times (goal %.2f: %s), peak memory %.2f times (goal 2.5: %s)\n",
                         timeRatio, p.timeGoal, timeRatio <= p.timeGoal ? "met" : "MISSED", memoryRatio, memoryRatio <= 2.5 ? "met" : "MISSED");
        }
    }
    return failures == 0 ? 0 : 1;
}
