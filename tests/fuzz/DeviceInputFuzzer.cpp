// libFuzzer target: everything the device can send, offered to a connected device object.
// See FuzzInput.h for the input format and FuzzHarness.h for the checks after each input.
//
//   ZARVO_FUZZ_HANG_SECONDS   the hang limit for one input (default 10)
//   ZARVO_FUZZ_HISTORY_DIR    where a failure writes the inputs before the failing one (default: .)
//   ZARVO_FUZZ_SKIP_SEVERAL=1 inputs of the target `several` do nothing
//   ZARVO_FUZZ_HANG_STACKS=1  a hang prints every thread's stack (needs gdb)
//   ZARVO_FUZZ_STATS_DIR      where the process writes, when it ends, how many inputs it ran and how
//                             many of them were late, the replies dropped on the way for coming
//                             after their request was given up, and the inputs whose intent check
//                             ran (zarvo-stats-<pid>: "<inputs> <late> <dropped> <intent>")
#include "FuzzHarness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Lives for the process, as the program's device object does.
FuzzHarness* harness = nullptr;

void writeStats()
{
    const char* dir = std::getenv ("ZARVO_FUZZ_STATS_DIR");
    if (dir == nullptr || harness == nullptr)
        return;
    const auto path = std::string (dir) + "/zarvo-stats-" + std::to_string ((long) getpid());
    if (auto* f = std::fopen (path.c_str(), "w"))
    {
        std::fprintf (f, "%llu %llu %llu %llu\n", (unsigned long long) harness->inputsRun(), (unsigned long long) harness->lateInputs(),
                      (unsigned long long) harness->droppedReplies(), (unsigned long long) harness->intentChecked());
        std::fclose (f);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzHarness::Options options;
    if (const char* hang = std::getenv ("ZARVO_FUZZ_HANG_SECONDS"))
        options.hangSeconds = std::max (1, std::atoi (hang));
    if (const char* skip = std::getenv ("ZARVO_FUZZ_SKIP_SEVERAL"))
        options.skipSeveral = std::atoi (skip) != 0;
    harness = new FuzzHarness (options);
    std::atexit (writeStats);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    harness->run (data, size);
    return 0;
}
