#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::art
{

// The embedded Oswald typeface for every text the pictures carry. Made once by the painter's
// main before painting and released before JUCE shuts down, so nothing outlives it.
class PainterFont
{
public:
    static bool load();
    static void release();
    static juce::Font withHeight (float height);
    static juce::Typeface::Ptr typeface();

private:
    static juce::Typeface::Ptr oswald;
};

} // namespace zarvo::art
