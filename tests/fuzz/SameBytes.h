#pragma once

#include <cstddef>
#include <cstdint>

// Compares two ranges the harness holds whole, such as two copies of a pattern record. It runs
// outside the sanitizer's memcmp interceptor, which would first look up both ranges in its shadow
// memory and then hand the compared bytes to the fuzzer as if the device object had compared
// them. The harness compares every record a few times after each input, so this is most of what
// its checks cost. Both ranges must be valid for n bytes.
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
