#include "ZarvoBinding.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

// What a control's value becomes in the record: (value + bias) x scale, truncated toward zero and
// limited to what the field holds. A control outside its range, or with no number at all, must
// still give a value the field can take, never one that wraps.
TEST (ZarvoBinding, TheStoredValueIsTruncatedAndLimitedToWhatTheFieldHolds)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();
    const auto word = ZarvoBinding::instrumentWord (0);
    const auto byte = ZarvoBinding::instrumentByte (0);
    const auto pitch = ZarvoBinding::instrumentWord (0, 24, 100);   // (pitch + 24) x 100
    const auto item = ZarvoBinding::patternByte (0, -1);            // a list's item id - 1

    const struct
    {
        const char* what;
        ZarvoBinding binding;
        double value;
        int stored;
    } cases[] = {
        { "word", word, 12.9, 12 },          { "word", word, 65535, 65535 },      { "word", word, 70000, 65535 },
        { "word", word, -1, 0 },             { "word", word, -0.5, 0 },           { "word", word, nan, 0 },
        { "word", word, infinity, 65535 },   { "word", word, -infinity, 0 },
        { "byte", byte, 254.7, 254 },        { "byte", byte, 255, 255 },          { "byte", byte, 300, 255 },
        { "byte", byte, 70000, 255 },        { "byte", byte, -1, 0 },             { "byte", byte, nan, 0 },
        { "pitch", pitch, -24, 0 },          { "pitch", pitch, 24, 4800 },        { "pitch", pitch, 0.1, 2410 },
        { "pitch", pitch, -23.9, 10 },       { "pitch", pitch, -24.1, 0 },        { "pitch", pitch, 700, 65535 },
        { "pitch", pitch, nan, 0 },
        { "item", item, 1, 0 },              { "item", item, 3, 2 },              { "item", item, 0, 0 },
        { "item", item, -1, 0 },             { "item", item, 70000, 255 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.binding.toStored (c.value), c.stored) << c.what << " at " << c.value;
}
