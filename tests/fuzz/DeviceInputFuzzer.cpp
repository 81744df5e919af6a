// libFuzzer target: everything the device can send, offered to a connected device object.
// See FuzzInput.h for the input format and FuzzHarness.h for the checks after each input.
//
//   ZARVO_FUZZ_HANG_SECONDS   the hang limit for one input (default 10)
//   ZARVO_FUZZ_HISTORY_DIR    where a failure writes the inputs before the failing one (default: .)
#include "FuzzHarness.h"

#include <cstdlib>

namespace
{
// Lives for the process, as the program's device object does.
FuzzHarness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzHarness::Options options;
    if (const char* hang = std::getenv ("ZARVO_FUZZ_HANG_SECONDS"))
        options.hangSeconds = std::max (1, std::atoi (hang));
    harness = new FuzzHarness (options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    harness->run (data, size);
    return 0;
}
