#pragma once

#include <array>
#include <cstddef>

// The 55 clickable places of the device drawing on the settings overlay, in item order:
// knobs 0-3, buttons (items 4-22), pads 1-32 (items 23-54). The overlay turns each into a
// path for hit-testing and the overlay's background picture draws the device from the same
// numbers, so a click always lands on what is drawn there.
namespace zarvo::layout
{

enum class AreaShape
{
    ring,         // pie segment of the ellipse in (x, y, w, h), angles clockwise from twelve o'clock
    circle,       // ellipse in (x, y, w, h)
    roundedRect,  // (x, y, w, h) with corner size `corner`
    pentagon      // pentagonCorners mapped through `transform`
};

struct ItemArea
{
    AreaShape shape;
    float x, y, w, h;
    float fromRadians, toRadians, hole;  // ring only; hole is the inner size as a fraction
    float corner;                        // roundedRect only
    float transform[6];                  // pentagon only: mat00, mat01, mat02, mat10, mat11, mat12
};

// The five-sided button shape before it is moved into place.
constexpr float pentagonCorners[5][2] = { { 0, 35 }, { 34, 35 }, { 34, 16 }, { 11, 0 }, { 1, 9 } };

constexpr float fullTurn = 6.2831855f;

namespace detail
{
    constexpr ItemArea ring (float x, float y, float size, float from, float to, float hole)
    {
        return { AreaShape::ring, x, y, size, size, from, to, hole, 0, { 1, 0, 0, 0, 1, 0 } };
    }

    constexpr ItemArea circle (float x, float y, float size)
    {
        return { AreaShape::circle, x, y, size, size, 0, 0, 0, 0, { 1, 0, 0, 0, 1, 0 } };
    }

    constexpr ItemArea roundedRect (float x, float y, float w, float h, float corner)
    {
        return { AreaShape::roundedRect, x, y, w, h, 0, 0, 0, corner, { 1, 0, 0, 0, 1, 0 } };
    }

    constexpr ItemArea pentagon (float m00, float m01, float m02, float m10, float m11, float m12)
    {
        return { AreaShape::pentagon, 0, 0, 0, 0, 0, 0, 0, 0, { m00, m01, m02, m10, m11, m12 } };
    }
} // namespace detail

// Items 0 to 22: the knobs and buttons of the control unit.
constexpr ItemArea settingsControlAreas[] = {
    detail::ring (229.5f, 376.0f, 34.0f, 0.0f, fullTurn, 0.65f),
    detail::ring (274.0f, 395.5f, 34.0f, 0.0f, fullTurn, 0.65f),
    detail::ring (318.0f, 376.0f, 34.0f, 0.0f, fullTurn, 0.65f),
    detail::ring (368.5f, 377.0f, 32.0f, 0.0f, fullTurn, 0.65f),
    detail::circle (374.5f, 383.0f, 20.0f),
    detail::circle (157.0f, 296.0f, 46.0f),
    detail::circle (378.0f, 296.0f, 46.0f),
    detail::circle (222.5f, 439.5f, 29.5f),
    detail::circle (329.0f, 439.5f, 29.5f),
    detail::roundedRect (340.5f, 311.0f, 12.0f, 21.5f, 5.0f),
    detail::roundedRect (340.5f, 336.5f, 12.0f, 21.5f, 5.0f),
    detail::ring (126.5f, 191.5f, 328.0f, 2.06f, 2.25f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 2.29f, 2.49f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 2.535f, 2.735f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 2.775f, 2.965f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 4.2231855f, 4.0331855f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 3.9931855f, 3.7931855f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 3.7481854f, 3.5481856f, 0.92f),
    detail::ring (126.5f, 191.5f, 328.0f, 3.5081854f, 3.3181856f, 0.92f),
    detail::pentagon (1, 0, 108.5f, 0, 1, 320.5f),    // as drawn
    detail::pentagon (-1, 0, 472.0f, 0, -1, 391.5f),  // turned half round
    detail::pentagon (1, 0, 108.5f, 0, -1, 391.5f),   // mirrored top to bottom
    detail::pentagon (-1, 0, 472.0f, 0, 1, 320.0f),   // mirrored and turned: mirrored left to right
};

constexpr int numPads = 32;
constexpr float padRingX = 28.0f, padRingY = 93.5f, padRingSize = 522.0f, padRingHole = 0.77f;
constexpr float padWidthRadians = 0.17426023f;
constexpr float padOneStart = 0.15707964f;

// The pads run on without gaps, except before the first pad of each quarter after the first.
constexpr float padGapBefore (int pad)
{
    return pad == 9 ? 0.048332196f : pad == 17 ? 0.296706f : pad == 25 ? 0.05711987f : 0.0f;
}

constexpr float padStart (int pad)
{
    float start = padOneStart;
    for (int p = 2; p <= pad; ++p)
        start += padWidthRadians + padGapBefore (p);
    return start;
}

constexpr std::size_t numControlAreas = sizeof (settingsControlAreas) / sizeof (settingsControlAreas[0]);
constexpr std::size_t numItemAreas = numControlAreas + numPads;
constexpr std::size_t firstPadItem = numControlAreas;

constexpr std::array<ItemArea, numItemAreas> makeSettingsItemAreas()
{
    std::array<ItemArea, numItemAreas> areas {};
    for (std::size_t i = 0; i < numControlAreas; ++i)
        areas[i] = settingsControlAreas[i];

    for (int pad = 1; pad <= numPads; ++pad)
    {
        const float from = padStart (pad);
        areas[firstPadItem + (std::size_t) pad - 1] =
            detail::ring (padRingX, padRingY, padRingSize, from, from + padWidthRadians, padRingHole);
    }
    return areas;
}

constexpr std::array<ItemArea, numItemAreas> settingsItemAreas = makeSettingsItemAreas();

static_assert (numControlAreas == 23, "knobs 0-3 and buttons of items 4-22");
static_assert (numItemAreas == 55, "the overlay has 55 clickable items");

} // namespace zarvo::layout
