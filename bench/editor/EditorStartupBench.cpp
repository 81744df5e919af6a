// Time from starting the program to the first painted frame of its window, on the current X
// display (run it under xvfb-run). For each program: one warm-up run records what the settled
// window shows along a few rows; each timed run starts the program, polls the screen until
// those rows show it, then closes the window as a window manager would and waits for the exit.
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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
const char* const title = "Zarvo Editor";
constexpr int windowW = 1149, windowH = 700;
const int rowOffsets[] = { 60, 200, 350, 500, 650 };

struct Rows
{
    std::vector<std::vector<uint32_t>> rows;
};

Rows readRows (const XWindowProbe& x, int left, int top)
{
    Rows r;
    for (int dy : rowOffsets)
        r.rows.push_back (x.screenRow (left, top + dy, windowW));
    return r;
}

double matchingFraction (const Rows& a, const Rows& b)
{
    size_t same = 0, total = 0;
    for (size_t i = 0; i < a.rows.size() && i < b.rows.size(); ++i)
        for (size_t j = 0; j < a.rows[i].size() && j < b.rows[i].size(); ++j)
        {
            ++total;
            same += a.rows[i][j] == b.rows[i][j] ? 1 : 0;
        }
    return total == 0 ? 0.0 : (double) same / (double) total;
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

bool waitForExit (pid_t pid, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);
    while (Clock::now() < end)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    return false;
}

void closeAndWait (const XWindowProbe& x, pid_t pid)
{
    for (auto w : x.findWindows (title))
        x.requestClose (w);
    if (! waitForExit (pid, 10000))
        std::fprintf (stderr, "  the program did not quit on close: killed\n");
}

// Starts the program and returns milliseconds to the first frame that matches the reference,
// or a negative number when none came within the time limit.
double timedRun (const XWindowProbe& x, const std::string& program, const Rows& before, const Rows* reference,
                 Rows* settled, int left, int top)
{
    const auto start = Clock::now();
    const pid_t pid = spawn (program);
    if (pid < 0)
        return -1.0;

    double ms = -1.0;
    const auto limit = start + std::chrono::seconds (15);
    while (Clock::now() < limit)
    {
        const auto now = readRows (x, left, top);
        const bool painted = reference != nullptr ? matchingFraction (now, *reference) > 0.98
                                                  : matchingFraction (now, before) < 0.5;
        if (painted)
        {
            ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    if (settled != nullptr && ms >= 0.0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        *settled = readRows (x, left, top);
    }
    closeAndWait (x, pid);
    return ms;
}
} // namespace

int main (int argc, char* argv[])
{
    int runs = 11;
    std::vector<std::string> programs;
    if (argc > 1)
        runs = std::max (1, std::atoi (argv[1]));
    for (int i = 2; i < argc; ++i)
        programs.push_back (argv[i]);
    if (programs.empty())
        programs = { ZARVO_EDITOR_EXE, ZARVO_EDITOR_EMULATED_EXE };

    XWindowProbe x;
    if (! x.isOpen())
    {
        std::fprintf (stderr, "no X display: run under xvfb-run -a -s \"-screen 0 1280x800x24\"\n");
        return 2;
    }
    x.createWindowManagerAtoms();
    if (! x.findWindows (title).empty())
    {
        std::fprintf (stderr, "a \"%s\" window is already open\n", title);
        return 2;
    }

    const auto screen = x.screenSize();
    const int left = (screen.width - windowW) / 2, top = (screen.height - windowH) / 2;
    int failures = 0;

    for (const auto& program : programs)
    {
        std::printf ("%s\n", program.c_str());
        const auto before = readRows (x, left, top);
        Rows reference;
        if (timedRun (x, program, before, nullptr, &reference, left, top) < 0.0)
        {
            std::printf ("  no window appeared\n");
            ++failures;
            continue;
        }

        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
        {
            const double ms = timedRun (x, program, before, &reference, nullptr, left, top);
            if (ms < 0.0)
                std::printf ("  run %d: no painted frame within 15 s\n", i + 1);
            else
                times.push_back (ms);
        }
        if (times.empty())
        {
            ++failures;
            continue;
        }

        std::sort (times.begin(), times.end());
        const double median = times.size() % 2 == 1 ? times[times.size() / 2]
                                                    : 0.5 * (times[times.size() / 2 - 1] + times[times.size() / 2]);
        std::printf ("  start to first painted frame over %zu runs: median %.1f ms, min %.1f ms, max %.1f ms (goal < 400 ms: %s)\n",
                     times.size(), median, times.front(), times.back(), median < 400.0 ? "met" : "MISSED");
    }
    return failures == 0 ? 0 : 1;
}
