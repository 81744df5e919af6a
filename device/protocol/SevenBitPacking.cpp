#include "SevenBitPacking.h"

#include <cstring>

// Whole groups are handled as one 64-bit word each: a group of 7 bytes plus its flag byte is
// exactly 8 bytes, so the top bits are gathered into the flag (or spread back out of it) with
// one multiplication instead of a loop over the bytes. Only the last group or two go byte by
// byte, where a word access would reach past the end of a buffer.

namespace
{
inline uint64_t loadLittleEndian64 (const uint8_t* p) noexcept
{
    uint64_t v;
    std::memcpy (&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64 (v);
#endif
    return v;
}

inline void storeLittleEndian64 (uint8_t* p, uint64_t v) noexcept
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64 (v);
#endif
    std::memcpy (p, &v, sizeof v);
}

constexpr uint64_t lowSevenBytesTopBits = 0x0080808080808080ull;
constexpr uint64_t lowSevenBytesLowBits = 0x007f7f7f7f7f7f7full;

// Moves bit 7 of byte j (j = 0..6) to bit 62 - j: every partial product lands on its own bit,
// so nothing carries, and the flag is the top byte of the product.
constexpr uint64_t gatherTopBits = 0x4020100804020100ull;

// Moves flag bit 6 - j to bit 8 j + 7, again with every partial product on a bit of its own.
constexpr uint64_t spreadFlagBits = 0x0080402010080402ull;

inline uint8_t flagOf (const uint8_t* group, uint32_t count) noexcept
{
    uint8_t flag = 0;
    for (uint32_t j = 0; j < count; ++j)
        flag = (uint8_t) (flag | ((group[j] >> 7) << (6 - j)));
    return flag;
}
} // namespace

uint32_t packSevenBit (uint8_t* dest, const uint8_t* src, uint32_t length) noexcept
{
    uint8_t* out = dest;
    uint32_t left = length;

    // A word load reads the next group's first byte too, so keep one byte in hand.
    while (left >= 8)
    {
        const auto v = loadLittleEndian64 (src);
        const auto flag = (((v & lowSevenBytesTopBits) >> 7) * gatherTopBits) >> 56;
        storeLittleEndian64 (out, ((v & lowSevenBytesLowBits) << 8) | (flag & 0x7f));
        src += 7;
        out += 8;
        left -= 7;
    }

    while (left > 0)
    {
        const uint32_t count = left < 7 ? left : 7;
        *out++ = flagOf (src, count);
        for (uint32_t j = 0; j < count; ++j)
            *out++ = (uint8_t) (src[j] & 0x7f);
        src += count;
        left -= count;
    }

    return (uint32_t) (out - dest);
}

uint32_t unpackSevenBit (uint8_t* dest, const uint8_t* src, uint32_t packedLength) noexcept
{
    uint8_t* out = dest;
    uint32_t left = packedLength;

    // A word store writes 8 bytes for a group's 7, so the next group must bring at least one
    // data byte of its own to cover the extra one.
    while (left >= 10)
    {
        const auto v = loadLittleEndian64 (src);
        const auto topBits = ((v & 0x7f) * spreadFlagBits) & lowSevenBytesTopBits;
        storeLittleEndian64 (out, (v >> 8) | topBits);
        src += 8;
        out += 7;
        left -= 8;
    }

    while (left > 0)
    {
        const uint32_t count = left < 8 ? left : 8;
        const uint8_t flag = src[0];
        for (uint32_t j = 0; j + 1 < count; ++j)
            *out++ = (uint8_t) (src[j + 1] | (((flag >> (6 - j)) & 1) << 7));
        src += count;
        left -= count;
    }

    return (uint32_t) (out - dest);
}
