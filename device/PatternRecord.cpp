/*
 * Tells whether a pattern record holds any data by OR-ing its bytes as 64-bit words, and makes the
 * store of zeroed records.
 */
#include "PatternRecord.h"

#include <cstring>

namespace
{
constexpr size_t loadedCheckWords = 1834;
// The check covers every byte of a record except its last four.
static_assert (loadedCheckWords * 8 == sizeof (PatternRecord) - 4);
} // namespace

bool isPatternRecordLoaded (const PatternRecord& record) noexcept
{
    const auto* bytes = bytesOf (record);
    uint64_t any = 0;

    for (size_t i = 0; i < loadedCheckWords; ++i)
    {
        uint64_t word;
        // Copied rather than cast, so an unaligned record is read safely.
        std::memcpy (&word, bytes + 8 * i, sizeof word);
        any |= word;
    }

    return any != 0;
}

PatternStore makePatternStore()
{
    // Value-initialised records are all zero.
    return PatternStore ((size_t) PatternLimits::patternCount);
}
