/*
 * Supplies the program's default clock: one function-local SteadyClock reporting steady_clock time
 * since its epoch in whole milliseconds.
 */
#include "ZarvoClock.h"

namespace
{
class SteadyClock final : public ZarvoClock
{
public:
    int64_t nowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
} // namespace

ZarvoClock& ZarvoClock::steady()
{
    static SteadyClock clock;
    return clock;
}
