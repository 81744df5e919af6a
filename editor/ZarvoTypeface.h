#pragma once

#include <juce_graphics/juce_graphics.h>

// The one typeface of the program's own text, made from the embedded Oswald Regular on first
// use and released before JUCE shuts down (a typeface outliving the font machinery is reported
// as a leak and may touch a dead FreeType library). Message thread, or any one thread at a time
// before the message loop runs.
juce::Typeface::Ptr oswaldTypeface();

// The framework's default sans-serif typeface, for the texts the program leaves to it: the key
// labels of the on-screen keyboard and the piano roll's rows. Made once; when made ahead, with the
// glyphs of those labels loaded (the default typeface reads every glyph's kerning against the whole face as it loads
// it, which for a large system font costs more than the rest of a first paint). Message thread,
// like oswaldTypeface().
juce::Typeface::Ptr defaultTypeface();

// Makes both typefaces on a thread of its own while the window is being built: reading the
// system's font list, which the first typeface of the process costs, then leaves the message
// thread, and the first oswaldTypeface() or defaultTypeface() waits for it. The program makes one before anything draws text (the
// font library is one for the process, and until then only that thread uses it) and lets it go
// before the framework shuts down, which would delete the font list under it: the destructor
// waits for the thread.
class ZarvoTypefaceAhead
{
public:
    ZarvoTypefaceAhead();
    ~ZarvoTypefaceAhead();

    JUCE_DECLARE_NON_COPYABLE (ZarvoTypefaceAhead)
};

// A font of the embedded typeface at height + 1, plain, unscaled, no extra kerning. It keeps the
// typeface itself, so it is never looked up again by name.
juce::Font makeFont (float height);
