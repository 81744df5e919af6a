#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace zarvo::art
{

struct PictureRecipe;

// Paints one picture in the units in which it is shown (half its pixel size).
using PaintFunction = void (*) (juce::Graphics&, const PictureRecipe&);

// Colours a paint function draws with; what each means is up to the function.
struct Ink
{
    juce::uint32 main = 0;
    juce::uint32 accent = 0;
    juce::uint32 extra = 0;
};

enum class PixelFormat
{
    colour,  // RGBA
    grey     // grey with alpha
};

// How one picture is made: its name and pixel size, the function that paints it and what that
// function paints with.
struct PictureRecipe
{
    const char* name;  // resource name without the _png suffix, also the file name
    int width, height;
    PaintFunction paint;
    Ink ink;
    const char* text;
    PixelFormat format;

    float shownWidth() const { return (float) width / 2.0f; }
    float shownHeight() const { return (float) height / 2.0f; }
    juce::Rectangle<float> shownArea() const { return { shownWidth(), shownHeight() }; }
};

extern const PictureRecipe pictureTable[];
extern const std::size_t pictureCount;

} // namespace zarvo::art
