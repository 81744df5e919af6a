#pragma once

#include "RingSettingsMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// What the settings block should hold, written out independently of the overlay's own tables:
// the tests check the overlay against these.
namespace SettingsExpect
{
using Control = zarvo::settings::SettingsControl;
using Block = std::array<uint8_t, 191>;

enum class Kind
{
    knob,
    button,
    pad
};

struct ByteOf
{
    Control control;
    int offset;   // of the first knob, button or pad; for the device-wide bytes the byte itself
    int highest;  // the highest byte the list offers
};

const ByteOf knobBytes[] = { { Control::itemChannel, 112, 16 }, { Control::messageType, 100, 2 }, { Control::rightValue, 108, 127 },
                             { Control::middleValue, 104, 127 }, { Control::leftValue, 96, 127 } };
const ByteOf buttonBytes[] = { { Control::itemChannel, 116, 16 }, { Control::messageType, 135, 3 }, { Control::rightValue, 154, 127 } };
const ByteOf padBytes[] = { { Control::itemChannel, 0, 16 }, { Control::messageType, 32, 5 }, { Control::rightValue, 64, 127 } };
const ByteOf deviceBytes[] = { { Control::xChannel, 175, 15 },         { Control::yChannel, 176, 15 },
                               { Control::xController, 177, 128 },     { Control::yController, 178, 128 },
                               { Control::xMinimum, 179, 127 },        { Control::yMinimum, 180, 127 },
                               { Control::aftertouchMinimum, 183, 127 }, { Control::aftertouchSensitivity, 187, 2 } };

// The buttons as the block orders them, and as the items order them (items 4-22).
const char* const blockButtons[] = { "SELECT (Push)", "MIXER", "HOLD", ">", "<", "DELAY", "FILTER", "TEMPO", "CAPTURE", "CLEAR",
                                     "REC", "REVERB", "MASTER FX", "STEP", "INST", "SONG", "LOOPER", "KIT", "EDIT" };
const char* const itemButtons[] = { "SELECT (Push)", "CAPTURE", "TEMPO", "CLEAR", "REC", ">", "<", "MASTER FX", "REVERB", "DELAY",
                                    "FILTER", "STEP", "INST", "SONG", "LOOPER", "KIT", "HOLD", "EDIT", "MIXER" };
const char* const knobNames[] = { "KNOB 1", "KNOB 2", "KNOB 3", "SELECT KNOB" };

struct Item
{
    std::string name;
    Kind kind;
    int number;      // knob, button (block order) or pad - 1
    int typeCount;   // entries of its message type list
};

inline Item item (int index)
{
    if (index < 4)
        return { knobNames[index], Kind::knob, index, 3 };
    if (index < 23)
    {
        const std::string name = itemButtons[index - 4];
        const auto at = std::find_if (std::begin (blockButtons), std::end (blockButtons), [&] (const char* n) { return name == n; });
        return { name, Kind::button, (int) (at - std::begin (blockButtons)), 4 };
    }
    return { "PAD " + std::to_string (index - 22), Kind::pad, index - 23, 6 };
}

struct ItemByte
{
    Control control;
    int offset;
    int highest;
};

// Every byte that the lists show while the item is selected.
inline std::vector<ItemByte> bytesOf (int index)
{
    const auto it = item (index);
    std::vector<ItemByte> out;
    const auto add = [&] (const auto& table, int number) {
        for (const auto& b : table)
            out.push_back ({ b.control, b.offset + number, b.highest });
    };
    if (it.kind == Kind::knob)
        add (knobBytes, it.number);
    else if (it.kind == Kind::button)
        add (buttonBytes, it.number);
    else
        add (padBytes, it.number);
    add (deviceBytes, 0);
    return out;
}

// Every byte the overlay owns, with its highest value.
inline std::vector<ItemByte> allBytes()
{
    std::vector<ItemByte> out;
    for (int i = 0; i < 55; ++i)
        for (const auto& b : bytesOf (i))
            if (std::none_of (out.begin(), out.end(), [&] (const ItemByte& o) { return o.offset == b.offset; }))
                out.push_back (b);
    return out;
}

// Random bytes everywhere, every byte the overlay owns within its range.
inline Block randomBlock (uint32_t seed)
{
    std::mt19937 random (seed);
    Block block;
    for (auto& b : block)
        b = (uint8_t) random();
    for (const auto& b : allBytes())
        block[(size_t) b.offset] = (uint8_t) std::uniform_int_distribution<int> (0, b.highest) (random);
    return block;
}

//==============================================================================
// Where the items are on the overlay, from the drawing's own numbers.

// A point of the pie segment of the ellipse in the square (x, y, size): at the angle (clockwise
// from twelve o'clock) and the fraction of the radius.
inline juce::Point<float> ringPoint (float x, float y, float size, float angle, float radiusFraction)
{
    const float r = size * 0.5f * radiusFraction;
    return { x + size * 0.5f + r * std::sin (angle), y + size * 0.5f - r * std::cos (angle) };
}

// Between the hole and the rim of the ring of buttons around the control unit.
inline juce::Point<float> onButtonRing (float from, float to) { return ringPoint (126.5f, 191.5f, 328.0f, (from + to) * 0.5f, 0.96f); }

constexpr float padWidth = 0.17426023f;

// Where pad p (1-32) starts on the outer ring: the pads run on from pad 1, with a gap before
// pads 9, 17 and 25.
inline float padStart (int pad)
{
    float start = 0.15707964f;
    for (int p = 2; p <= pad; ++p)
        start += padWidth + (p == 9 ? 0.048332196f : p == 17 ? 0.296706f : p == 25 ? 0.05711987f : 0.0f);
    return start;
}

inline juce::Point<float> padPoint (int pad) { return ringPoint (28.0f, 93.5f, 522.0f, padStart (pad) + padWidth * 0.5f, 0.885f); }

// Within a pixel of pad p's segment.
inline bool nearPad (int pad, int x, int y)
{
    const float dx = (float) x + 0.5f - 289.0f, dy = (float) y + 0.5f - 354.5f;
    const float r = std::hypot (dx, dy);
    float angle = std::atan2 (dx, -dy);
    if (angle < 0)
        angle += juce::MathConstants<float>::twoPi;
    return r > 261.0f * 0.77f - 2.0f && r < 263.0f && angle > padStart (pad) - 0.01f && angle < padStart (pad) + padWidth + 0.01f;
}

struct ClickCase
{
    const char* what;
    juce::Point<float> where;
    int item;
};

inline std::vector<ClickCase> clickCases()
{
    std::vector<ClickCase> cases = {
        { "the ring of KNOB 1", ringPoint (229.5f, 376.0f, 34.0f, 0.0f, 0.83f), 0 },
        { "the ring of KNOB 2", ringPoint (274.0f, 395.5f, 34.0f, 1.0f, 0.83f), 1 },
        { "the ring of KNOB 3", ringPoint (318.0f, 376.0f, 34.0f, 4.0f, 0.83f), 2 },
        { "the ring of the select knob", ringPoint (368.5f, 377.0f, 32.0f, 2.5f, 0.83f), 3 },
        { "the middle of KNOB 1", { 246.5f, 393.0f }, 0 },
        { "the middle of KNOB 2", { 291.0f, 412.5f }, 1 },
        { "the middle of KNOB 3", { 335.0f, 393.0f }, 2 },
        { "the hole of the select knob", { 384.5f, 393.0f }, 4 },
        { "CAPTURE", { 180.0f, 319.0f }, 5 },
        { "TEMPO", { 401.0f, 319.0f }, 6 },
        { "CLEAR", { 237.25f, 454.25f }, 7 },
        { "REC", { 343.75f, 454.25f }, 8 },
        { ">", { 346.5f, 321.75f }, 9 },
        { "<", { 346.5f, 347.25f }, 10 },
        { "MASTER FX", onButtonRing (2.06f, 2.25f), 11 },
        { "REVERB", onButtonRing (2.29f, 2.49f), 12 },
        { "DELAY", onButtonRing (2.535f, 2.735f), 13 },
        { "FILTER", onButtonRing (2.775f, 2.965f), 14 },
        { "STEP", onButtonRing (4.2231855f, 4.0331855f), 15 },
        { "INST", onButtonRing (3.9931855f, 3.7931855f), 16 },
        { "SONG", onButtonRing (3.7481854f, 3.5481856f), 17 },
        { "LOOPER", onButtonRing (3.5081854f, 3.3181856f), 18 },
        { "KIT", { 125.5f, 340.5f }, 19 },
        { "HOLD", { 455.0f, 371.5f }, 20 },
        { "EDIT", { 125.5f, 371.5f }, 21 },
        { "MIXER", { 455.0f, 340.0f }, 22 },
    };
    for (int pad = 1; pad <= 32; ++pad)
        cases.push_back ({ "a pad", padPoint (pad), 22 + pad });
    return cases;
}

// A mouse event at the point of the overlay, without a display.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}
} // namespace SettingsExpect
