#pragma once

#include <cstdint>

// System-exclusive data bytes carry 7 bits, so blocks travel packed 7 bytes in 8: each group of
// up to 7 source bytes becomes a flag byte holding their top bits (the first byte's in bit 6,
// the seventh's in bit 0) followed by the bytes with bit 7 cleared.
//
// Both functions are pure and allocation-free; they may run on any thread.

// Bytes that packing `length` bytes produces: length + ceil (length / 7).
constexpr uint32_t packedSize (uint32_t length) noexcept
{
    return length + length / 7 + (length % 7 != 0 ? 1u : 0u);
}

// Bytes that unpacking `packedLength` bytes produces: one flag byte per group of up to 8 is
// dropped, so a last group holding only its flag byte yields nothing.
constexpr uint32_t unpackedSize (uint32_t packedLength) noexcept
{
    return packedLength - (packedLength / 8 + (packedLength % 8 != 0 ? 1u : 0u));
}

// Packs `length` bytes of `src` into `dest`, which must have room for packedSize (length)
// bytes. Returns the packed length. The ranges must not overlap.
uint32_t packSevenBit (uint8_t* dest, const uint8_t* src, uint32_t length) noexcept;

// Unpacks `packedLength` bytes of `src` into `dest`, which must have room for
// unpackedSize (packedLength) bytes. Returns the unpacked length. A data byte that arrives with
// bit 7 already set keeps it. The ranges must not overlap.
uint32_t unpackSevenBit (uint8_t* dest, const uint8_t* src, uint32_t packedLength) noexcept;
