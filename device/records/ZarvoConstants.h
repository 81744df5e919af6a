#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The shared name tables and the size of the LED palette. Each table is made once, on first use (also
// safe when that first use is on another thread), and is read-only from then on.

namespace ZarvoConstants
{
constexpr int waveformCount = 539;            // sounds 0-537 built in, 538 "Off"
constexpr int instrumentCategoryCount = 15;
constexpr int insertEffectLabelCount = 12;    // effect id i + 1 at index i; the last is empty
constexpr int deviceControlCount = 23;
constexpr int ledPaletteSize = 33;
constexpr int ledNoColour = 32;               // the grey that stands for no colour
constexpr uint8_t ledStoredOffset = 96;       // the device stores palette index i as i + 96
} // namespace ZarvoConstants

// The names of the device's built-in sounds, indexed by sound number. Callers check that a sound
// number is below waveformCount first: higher numbers are user audio files.
const std::array<juce::String, ZarvoConstants::waveformCount>& waveformNames();

// The names of the oscillator panel's sound categories; "Basic" and "Hit" stand twice.
const std::array<juce::String, ZarvoConstants::instrumentCategoryCount>& instrumentCategoryNames();

// Captions of parameters 1, 2 and 3 of the insert effect with id i + 1; an empty caption marks a
// parameter the effect does not have.
const std::array<juce::String, ZarvoConstants::insertEffectLabelCount>& insertEffectParamLabels1();
const std::array<juce::String, ZarvoConstants::insertEffectLabelCount>& insertEffectParamLabels2();
const std::array<juce::String, ZarvoConstants::insertEffectLabelCount>& insertEffectParamLabels3();

// The names of the device's knobs and buttons.
const std::array<juce::String, ZarvoConstants::deviceControlCount>& deviceControlNames();

// The byte in which the device stores a light colour: 96 + index for a hue, 0 for no colour
// (also for any index that is not a hue).
constexpr uint8_t ledByteForPaletteIndex (int paletteIndex) noexcept
{
    return (paletteIndex >= 0 && paletteIndex < ZarvoConstants::ledNoColour)
               ? (uint8_t) (paletteIndex + ZarvoConstants::ledStoredOffset)
               : (uint8_t) 0;
}

// The palette index of a stored light byte, always within the palette: 96-127 are the hues
// 0-31; 0 is no colour, and so are 1-95, which name no palette entry; 128-255 read as hue 0.
constexpr int paletteIndexForLedByte (uint8_t stored) noexcept
{
    if (stored < ZarvoConstants::ledStoredOffset)
        return ZarvoConstants::ledNoColour;

    const int index = stored - ZarvoConstants::ledStoredOffset;
    return index < ZarvoConstants::ledNoColour ? index : 0;
}
