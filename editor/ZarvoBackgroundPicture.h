#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window's background picture, kept ready at the size at which it is drawn, so that a paint
// is a plain copy: no decoding, no resampling and no image-cache lookup per paint.
//
// The picture is made at twice its shown size and looks as it does drawn under a 0.5 scale,
// over the picture's own top-right colour: scaling leaves its last column a shade short of
// opaque, and nothing behind the owner is to show through there. So the prepared picture is
// opaque, and the owner can be too.
//
// It is prepared on the first paint and again only when the area to cover changes in physical
// pixels (another size, another display scale); the owner keeps it for its life. The picture's
// pixels at the shown size, laid out at build time (see ShownPixels), are shown where they fit
// without decoding or copying anything; elsewhere the large picture is decoded and scaled once.
//
// Message thread only.
class ZarvoBackgroundPicture
{
public:
    struct Resource
    {
        const char* data;
        int size;
    };

    // The layout of a picture's pixels at its shown size: "ZVPX", width and height as 32-bit
    // little-endian numbers, then the rows top to bottom, each pixel as juce::PixelRGB lays
    // itself out in memory, with nothing between rows. The build's painter writes it on the
    // machine that builds the program.
    struct ShownPixels
    {
        static constexpr int headerSize = 12;
        static bool read (Resource, int& width, int& height, const uint8_t*& rows);
    };

    explicit ZarvoBackgroundPicture (Resource twiceShownSizePng, Resource shownPixels = { nullptr, 0 });

    // Covers the owner's local area from its top-left corner. Returns false, having drawn
    // nothing, when the picture cannot be decoded.
    bool draw (juce::Graphics& g, juce::Rectangle<int> area);

    // What the last paint drew (null before the first paint or when decoding failed).
    const juce::Image& getPrepared() const noexcept { return prepared; }

private:
    juce::Image prepare (int width, int height, float physicalScale) const;

    Resource twice, shown;
    juce::Image prepared;
    juce::Point<int> preparedFor { -1, -1 };   // physical size; also set when decoding failed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoBackgroundPicture)
};
