#pragma once

#include <juce_graphics/juce_graphics.h>

// The one typeface of the program's own text, made from the embedded Oswald Regular on first
// use and released before JUCE shuts down (a typeface outliving the font machinery is reported
// as a leak and may touch a dead FreeType library). Message thread, or any one thread at a time
// before the message loop runs.
juce::Typeface::Ptr oswaldTypeface();

// Starts making the typeface on a thread of its own, so that reading the system's font list,
// which the first typeface of the process costs, overlaps the framework's start-up; the first
// oswaldTypeface() then waits for it. For a program's main, before anything draws text: the
// font library is one for the process, and until then only this thread uses it.
void makeTypefaceAhead();

// A font of the embedded typeface at height + 1, plain, unscaled, no extra kerning. It keeps the
// typeface itself, so it is never looked up again by name.
juce::Font makeFont (float height);
