// The emulated program's resident memory at start and after a long run of knob steps: each step
// of a knob's mouse wheel writes the record and uploads the data part, so whatever the program
// keeps per message shows here. Run it on an X display (under xvfb-run); it needs xdotool.
//
//   zarvo_emulated_memory_bench [steps]        (2000 by default)
//
// It starts ZarvoEditorEmulated, waits for its window and for it to fall idle, reads its
// resident memory, turns the oscillator's PITCH knob up and down by the wheel, waits for it to be
// idle again and reads the memory once more. The program's printout of what its device received
// is counted on the way: the announces before uploads show how many steps went out.
#include "MainLayout.h"
#include "XWindowProbe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
const char* const title = "Zarvo Editor";

long residentKb (pid_t pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atol (line.c_str() + 6);
    return -1;
}

// User and system time in clock ticks.
long long cpuTicks (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind (')');
    if (end == std::string::npos)
        return -1;
    // Fields after the name: state is the 3rd; utime and stime the 14th and 15th.
    long long utime = 0, stime = 0;
    int field = 2;
    size_t pos = end + 2;
    while (field < 15 && pos < text.size())
    {
        const auto next = text.find (' ', pos);
        ++field;
        if (field == 14)
            utime = std::atoll (text.c_str() + pos);
        if (field == 15)
            stime = std::atoll (text.c_str() + pos);
        pos = next == std::string::npos ? text.size() : next + 1;
    }
    return utime + stime;
}

bool running (pid_t pid) { return waitpid (pid, nullptr, WNOHANG) == 0; }

// Waits until the program used no processor time for a whole second (at most a minute).
bool waitUntilIdle (pid_t pid)
{
    const auto end = Clock::now() + std::chrono::minutes (1);
    long long last = cpuTicks (pid);
    int quietTenths = 0;
    while (Clock::now() < end && running (pid))
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const auto now = cpuTicks (pid);
        quietTenths = now == last ? quietTenths + 1 : 0;
        last = now;
        if (quietTenths >= 10)
            return true;
    }
    return false;
}

bool run (const std::string& command) { return std::system (command.c_str()) == 0; }
} // namespace

int main (int argc, char** argv)
{
    const int steps = argc > 1 ? std::max (2, std::atoi (argv[1])) : 2000;
    XWindowProbe x;
    if (! x.isOpen())
    {
        std::fprintf (stderr, "No X display: run it under xvfb-run.\n");
        return 1;
    }
    x.createWindowManagerAtoms();

    int fds[2];
    if (pipe (fds) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
    posix_spawn_file_actions_addclose (&actions, fds[0]);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    char* programArgv[] = { const_cast<char*> (ZARVO_EDITOR_EMULATED_EXE), nullptr };
    pid_t pid = -1;
    if (posix_spawn (&pid, ZARVO_EDITOR_EMULATED_EXE, &actions, nullptr, programArgv, environ) != 0)
        return 1;
    posix_spawn_file_actions_destroy (&actions);
    close (fds[1]);

    // The printout is read as it comes, so that the program never waits on a full pipe.
    std::atomic<long> lines { 0 }, announces { 0 };
    std::thread reader ([&] {
        FILE* in = fdopen (fds[0], "r");
        char buffer[65536];
        std::string line;
        while (fgets (buffer, sizeof buffer, in) != nullptr)
        {
            line += buffer;
            if (line.empty() || line.back() != '\n')
                continue;
            ++lines;
            // The announce before an upload: the set-oscillator command of an instrument's part.
            if (line.find ("received: 7d 00 70 63 1b") != std::string::npos)
                ++announces;
            line.clear();
        }
        fclose (in);
    });

    unsigned long window = 0;
    const auto end = Clock::now() + std::chrono::minutes (1);
    while (window == 0 && Clock::now() < end && running (pid))
    {
        const auto windows = x.findWindows (title);
        window = windows.size() == 1 ? windows.front() : 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (window == 0)
    {
        std::fprintf (stderr, "The program showed no window (another copy of the editor may be running).\n");
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        reader.join();
        return 1;
    }

    waitUntilIdle (pid);
    const long startKb = residentKb (pid);
    const long announcesAtStart = announces;

    // The PITCH knob's dial, in the oscillator panel: ten wheel steps up, ten down, so that it
    // never stops at an end of its range.
    const auto& panel = zarvo::layout::find (zarvo::layout::mainLayout, "oscPanel");
    const auto g = x.geometry (window);
    const int knobX = g.x + panel.x + 6 + 15, knobY = g.y + panel.y + 102 + 15;
    run ("xdotool mousemove --sync " + std::to_string (knobX) + " " + std::to_string (knobY));
    const auto started = Clock::now();
    int done = 0;
    while (done < steps)
    {
        const int n = std::min (10, (steps - done + 1) / 2);
        const std::string burst = " --repeat " + std::to_string (n) + " --delay 8 ";
        if (! run ("xdotool click" + burst + "4 click" + burst + "5"))
            break;
        done += 2 * n;
    }
    const double seconds = std::chrono::duration<double> (Clock::now() - started).count();
    waitUntilIdle (pid);
    const long endKb = residentKb (pid);

    std::printf ("Emulated program, resident memory\n");
    std::printf ("  at start (window shown, connected, idle):   %7.1f MB\n", startKb / 1024.0);
    std::printf ("  after %d knob steps (%.1f s, idle again):  %7.1f MB\n", done, seconds, endKb / 1024.0);
    std::printf ("  growth:                                      %+7.2f MB (%.2f kB per step)\n", (endKb - startKb) / 1024.0,
                 done > 0 ? (double) (endKb - startKb) / done : 0.0);
    std::printf ("  uploads announced during the steps: %ld; messages printed in all: %ld\n", announces - announcesAtStart,
                 (long) lines);

    for (auto w : x.findWindows (title))
        x.requestClose (w);
    const auto closeEnd = Clock::now() + std::chrono::seconds (30);
    while (running (pid) && Clock::now() < closeEnd)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    if (running (pid))
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
    reader.join();
    return 0;
}
