#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Compares two ranges the harness holds whole, such as two copies of a pattern record. It runs
// outside the sanitizer's memcmp interceptor, which would first look up both ranges in its shadow
// memory and then hand the compared bytes to the fuzzer as if the device object had compared
// them. The harness compares every record a few times after each input, so this is a large share
// of what its checks cost. Both ranges must be valid for n bytes.
__attribute__ ((no_sanitize ("address", "undefined"))) inline bool sameBytes (const void* a, const void* b, size_t n) noexcept
{
    const auto* p = static_cast<const unsigned char*> (a);
    const auto* q = static_cast<const unsigned char*> (b);
    size_t i = 0;
    // Blocks of 64 bytes without a branch inside, which the compiler turns into vector code.
    for (; i + 64 <= n; i += 64)
    {
        uint64_t differ = 0;
        for (size_t k = 0; k < 64; k += 8)
        {
            uint64_t x, y;
            __builtin_memcpy (&x, p + i + k, sizeof x);
            __builtin_memcpy (&y, q + i + k, sizeof y);
            differ |= x ^ y;
        }
        if (differ != 0)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// Where two ranges differ, for a failure's report: how many bytes, then the first few as
// "offset: ours against theirs;". The byte at `skip` is left out. Empty when they agree.
inline std::string differingBytes (const uint8_t* ours, const uint8_t* theirs, size_t n, size_t skip = SIZE_MAX)
{
    std::string text;
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (i != skip && ours[i] != theirs[i] && count++ < 8)
            text += " " + std::to_string (i) + ": " + std::to_string (ours[i]) + " against " + std::to_string (theirs[i]) + ";";
    return count == 0 ? std::string() : std::to_string (count) + " bytes differ (offset: the copy's against the device's):" + text;
}
