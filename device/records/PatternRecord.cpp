/*
 * Reports whether a pattern record holds data by scanning it for any non-zero eight-byte word, and
 * builds the zero-filled store of every pattern.
 */
#include "PatternRecord.h"

#include <cstring>

namespace
{
constexpr size_t loadedCheckWords = 1834;
static_assert (loadedCheckWords * 8 == sizeof (PatternRecord) - 4);
} // namespace

bool isPatternRecordLoaded (const PatternRecord& record) noexcept
{
    const auto* bytes = bytesOf (record);
    for (size_t i = 0; i < loadedCheckWords; ++i)
    {
        uint64_t word;
        // The record has alignment 1, so each word is copied out rather than read through a cast
        // pointer.
        std::memcpy (&word, bytes + 8 * i, sizeof word);
        if (word != 0)
            return true;
    }
    return false;
}

PatternStore makePatternStore()
{
    // Value-initialised records are all zero.
    return PatternStore ((size_t) PatternLimits::patternCount);
}
