#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The oscillator panel's tables: how the device's sounds fall into categories and menus, which
// ones cannot play reversed, and the wave shapes of the three synth oscillators.
namespace ZarvoOscTables
{
struct SoundCategory
{
    int first;   // first sound number of the category
    int count;
};

constexpr int categoryCount = 15;
constexpr int noCategory = 15;          // no picture, no tab view
constexpr int basicSynthCategory = 8;   // shown as three oscillators instead of a picture
constexpr int userAudioCategory = 14;   // the only one with a launch mode

// Sound number s is in the first category with first <= s < first + count. Names: the device's
// instrumentCategoryNames, in the same order. The user audio files start at 539: 538 is "Off".
constexpr std::array<SoundCategory, categoryCount> soundCategoryRanges { {
    { 222, 51 },   // Kick
    { 342, 73 },   // Snare
    { 70, 24 },    // Clap
    { 133, 53 },   // HiHat
    { 94, 39 },    // Cymbal
    { 488, 15 },   // Tom
    { 273, 69 },   // Percussion
    { 503, 35 },   // Voice
    { 0, 70 },     // Basic (synth)
    { 415, 10 },   // Bass
    { 425, 32 },   // Fx
    { 457, 31 },   // Hit (synth)
    { 198, 24 },   // Basic (instrument)
    { 186, 12 },   // Hit (instrument)
    { 539, 1000 }, // PCM: user audio file k is sound 539 + k
} };

// Where the built-in categories sit in the sound list: a submenu of the root, or the root itself.
struct MenuPlace
{
    const char* submenu;   // null: directly on the root
    int firstCategory, lastCategory;
};

constexpr std::array<MenuPlace, 4> soundMenuPlaces { {
    { "Drums", 0, 5 },
    { nullptr, 6, 7 },
    { "Synth", 8, 11 },
    { "Instrument", 12, 13 },
} };

// The basic synth sounds come in groups of five, one submenu each.
constexpr int soundsPerWaveGroup = 5;
constexpr std::array<const char*, 14> waveGroupNames { {
    "Single Wave", "Double Wave", "Harmony Wave", "Dual Wave", "Triple Wave", "Oct Wave", "Ring Wave",
    "Ring Dual Wave", "Ring Oct Wave", "FM Wave", "FM Dual Wave", "FM Oct Wave", "Sync Wave", "Sync Dual Wave",
} };

// Sounds the device cannot play reversed (ascending).
constexpr std::array<int, 75> nonReversibleSounds { {
    198, 199, 200, 203, 204, 205, 206, 207, 208, 209, 214, 217, 218, 219, 221, 222, 223, 224, 227,
    228, 230, 234, 235, 236, 237, 238, 239, 242, 244, 245, 246, 250, 251, 252, 253, 256, 258, 259,
    260, 263, 264, 265, 266, 268, 269, 270, 271, 272, 300, 311, 330, 338, 339, 415, 416, 420, 422,
    424, 425, 433, 449, 454, 455, 457, 461, 465, 474, 475, 477, 479, 480, 487, 488, 491, 498,
} };

// Wave shapes by id (the entry stores id - 1), in the order of the wave shape menu.
struct WaveShape
{
    int id;
    const char* text;
    int firstOscillator;   // offered to this oscillator (0-2) and the ones after it
};

constexpr int waveShapeCount = 9;
constexpr std::array<WaveShape, waveShapeCount> waveShapeMenuOrder { {
    { 6, "Off", 1 },
    { 1, "Saw", 0 },
    { 2, "Square", 0 },
    { 3, "Pulse", 0 },
    { 4, "Sine", 0 },
    { 5, "Triangle", 0 },
    { 7, "Ring Src", 2 },
    { 8, "FM Src", 2 },
    { 9, "Sync Src", 2 },
} };

// The category of a sound number; noCategory when it is in none.
int soundCategoryOf (int sound) noexcept;
bool isReversible (int sound) noexcept;

// The pictures, through the image cache; a null image where there is none (the basic synth
// category, noCategory, a wave shape id outside 1 to 9).
juce::Image categoryPicture (int category);
juce::Image waveShapePicture (int id);
juce::Image oscillatorTabPicture (int oscillator);
} // namespace ZarvoOscTables
