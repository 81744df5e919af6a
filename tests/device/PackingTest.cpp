/*
 * Tests the 7-bit packing that carries 8-bit data in sysex. Each group of up to 7 bytes becomes a
 * flag byte holding their top bits, followed by their low 7 bits. The checks cover sizes, the
 * exact layout, round trips at every length up to 1024, and unpacking random input against a
 * byte-by-byte reference. They also cover a trailing flag-only group and unaligned pointers.
 * Output buffers carry slack extra bytes of canary, and untouched confirms nothing was written
 * past the reported length.
 */
#include "SevenBitPacking.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr uint8_t canary = 0xA5;
constexpr size_t slack = 16;

// The unpacking rule written out byte by byte, to hold the word-at-a-time code against.
std::vector<uint8_t> referenceUnpack (const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> out;
    for (size_t g = 0; g < packed.size(); g += 8)
    {
        const uint8_t flag = packed[g];
        for (size_t j = 0; j < 7 && g + 1 + j < packed.size(); ++j)
            out.push_back ((uint8_t) (packed[g + 1 + j] | (((flag >> (6 - j)) & 1) << 7)));
    }
    return out;
}

// Bytes in which every value 0-255 turns up, at every position within a group of 7.
std::vector<uint8_t> everyByteValue (size_t length)
{
    std::vector<uint8_t> bytes (length);
    // 167 is odd, so any 256 consecutive indexes give each byte value exactly once.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = (uint8_t) (i * 167 + 13);
    return bytes;
}

bool untouched (const std::vector<uint8_t>& buffer, size_t from)
{
    return std::all_of (buffer.begin() + (std::ptrdiff_t) from, buffer.end(), [] (uint8_t b) { return b == canary; });
}
} // namespace

TEST (Packing, PackedLengthsAddOneFlagBytePerGroupOfSeven)
{
    // packed = length + ceil(length / 7): 8 gives 8 + 2 = 10, 191 gives 191 + 28 = 219, and 1024
    // gives 1024 + 147 = 1171.
    const struct { uint32_t length, packed; } cases[] = {
        { 0, 0 }, { 1, 2 }, { 7, 8 }, { 8, 10 }, { 14, 16 }, { 66, 76 }, { 191, 219 }, { 1024, 1171 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto source = everyByteValue (c.length);
        std::vector<uint8_t> packed (c.packed + slack, canary);

        EXPECT_EQ (packSevenBit (packed.data(), source.data(), c.length), c.packed);
        EXPECT_EQ (packedSize (c.length), c.packed);
        EXPECT_EQ (unpackedSize (c.packed), c.length);
        EXPECT_TRUE (untouched (packed, c.packed));
    }
}

TEST (Packing, FlagByteCarriesTheTopBitsFirstByteHighest)
{
    // First group's top bits 1,0,1,0,0,1,1 make flag 0x53; the eighth byte 0xC3 starts a second
    // group with flag 0x40 and low bits 0x43.
    const std::vector<uint8_t> source { 0x80, 0x01, 0xFF, 0x7F, 0x00, 0x90, 0x81, 0xC3 };
    std::vector<uint8_t> packed (10);

    ASSERT_EQ (packSevenBit (packed.data(), source.data(), (uint32_t) source.size()), 10u);
    EXPECT_EQ (packed, (std::vector<uint8_t> { 0x53, 0x00, 0x01, 0x7F, 0x7F, 0x00, 0x10, 0x01,
                                               0x40, 0x43 }));

    std::vector<uint8_t> unpacked (8);
    ASSERT_EQ (unpackSevenBit (unpacked.data(), packed.data(), 10), 8u);
    EXPECT_EQ (unpacked, source);
}

TEST (Packing, EveryByteValueSurvivesARoundTripAtEveryLengthUpTo1024)
{
    const auto source = everyByteValue (1024);

    for (uint32_t length = 0; length <= 1024; ++length)
    {
        SCOPED_TRACE (length);
        std::vector<uint8_t> packed (packedSize (length) + slack, canary);
        const auto packedLength = packSevenBit (packed.data(), source.data(), length);
        ASSERT_EQ (packedLength, packedSize (length));
        ASSERT_TRUE (untouched (packed, packedLength));
        // Every packed byte must stay below 0x80.
        ASSERT_TRUE (std::all_of (packed.begin(), packed.begin() + packedLength, [] (uint8_t b) { return b < 0x80; }))
            << "packed data must be valid system-exclusive data bytes";

        std::vector<uint8_t> unpacked (length + slack, canary);
        ASSERT_EQ (unpackSevenBit (unpacked.data(), packed.data(), packedLength), length);
        ASSERT_TRUE (std::equal (source.begin(), source.begin() + length, unpacked.begin()));
        ASSERT_TRUE (untouched (unpacked, length));
    }
}

TEST (Packing, UnpackingArbitraryBytesFollowsTheByteRuleAndStaysInsideItsRoom)
{
    // Device data is outside input: flag bytes with bit 7 set, data bytes with bit 7 set and
    // any length must all give exactly what the rule says, and no more bytes.
    std::mt19937 random (7);

    for (uint32_t packedLength = 0; packedLength <= 200; ++packedLength)
    {
        SCOPED_TRACE (packedLength);
        std::vector<uint8_t> packed (packedLength);
        for (auto& b : packed)
            b = (uint8_t) random();

        const auto expected = referenceUnpack (packed);
        // unpackedSize must agree with the reference for every length, including lengths that end
        // in a short group.
        ASSERT_EQ (expected.size(), unpackedSize (packedLength));

        std::vector<uint8_t> unpacked (expected.size() + slack, canary);
        ASSERT_EQ (unpackSevenBit (unpacked.data(), packed.data(), packedLength), expected.size());
        ASSERT_TRUE (std::equal (expected.begin(), expected.end(), unpacked.begin()));
        ASSERT_TRUE (untouched (unpacked, expected.size()));
    }
}

TEST (Packing, ALastGroupOfOnlyAFlagByteYieldsNothing)
{
    // Flag 0x7F sets bit 7 of all seven data bytes, giving 0x81 to 0x87; the trailing 0x7F is a
    // group with no data bytes and adds nothing.
    const std::vector<uint8_t> packed { 0x7F, 1, 2, 3, 4, 5, 6, 7, 0x7F };
    std::vector<uint8_t> unpacked (7 + slack, canary);

    EXPECT_EQ (unpackSevenBit (unpacked.data(), packed.data(), 9), 7u);
    EXPECT_EQ (std::vector<uint8_t> (unpacked.begin(), unpacked.begin() + 7),
               (std::vector<uint8_t> { 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87 }));
    EXPECT_TRUE (untouched (unpacked, 7));

    std::vector<uint8_t> lone (slack, canary);
    EXPECT_EQ (unpackSevenBit (lone.data(), packed.data(), 1), 0u);
    EXPECT_TRUE (untouched (lone, 0));
}

TEST (Packing, WorksOnUnalignedBuffers)
{
    const auto source = everyByteValue (300);
    std::vector<uint8_t> packed (packedSize (299) + 1);
    std::vector<uint8_t> unpacked (300);

    // Offsetting every pointer by 1 moves the buffers off their natural alignment for 299 bytes.
    const auto packedLength = packSevenBit (packed.data() + 1, source.data() + 1, 299);
    ASSERT_EQ (unpackSevenBit (unpacked.data() + 1, packed.data() + 1, packedLength), 299u);
    EXPECT_TRUE (std::equal (source.begin() + 1, source.end(), unpacked.begin() + 1));
}
