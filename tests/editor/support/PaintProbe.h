#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Paints into a transparent ARGB image and reads the pixels back, for tests without a display.
namespace PaintProbe
{
juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter);
juce::Image snapshot (juce::Component& component);

// Paints as a window does: an opaque image of width x height logical pixels at a display scale,
// filled with the ground colour first (what lies beneath the painter).
juce::Image paintOnGround (int width, int height, float scale, juce::Colour ground,
                           const std::function<void (juce::Graphics&)>& painter);

// How many pixels differ by more than tolerance in any channel; every pixel when the sizes differ.
int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance);

// A solid image of the given size and colour.
juce::Image solid (int width, int height, juce::Colour colour);

// True when every pixel is fully transparent.
bool isBlank (const juce::Image& image);
// How many pixels are at least minAlpha opaque and within tolerance of the colour's RGB.
int countPixels (const juce::Image& image, juce::Colour colour, int minAlpha = 1, int tolerance = 3);
// The largest alpha among the pixels of the colour's RGB (within tolerance).
int maxAlphaOf (const juce::Image& image, juce::Colour colour, int tolerance = 3);
// RGB within tolerance and alpha within tolerance.
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3);
// The bounds of every pixel with alpha at least minAlpha (empty when none).
juce::Rectangle<int> opaqueBounds (const juce::Image& image, int minAlpha = 128);
} // namespace PaintProbe
