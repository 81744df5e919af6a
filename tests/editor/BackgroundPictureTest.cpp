/*
 * Checks that ZarvoBackgroundPicture draws a 1149 x 700 window so it looks like the large picture
 * drawn at half scale, at display scales 1 and 2, with or without a usable shown-size pixel copy.
 * The class must keep one prepared image for each size in physical pixels, and draw nothing when
 * the data cannot be decoded. Where the carried shown-size pixels can be used, it must serve them
 * in place until something draws on them. Every picture is rendered through PaintProbe onto the
 * same light grey ground, so the class and the reference are compared under the same conditions.
 */
#include "PaintProbe.h"
#include "ZarvoBackgroundPicture.h"
#include "zarvo_pictures.h"

#include <gtest/gtest.h>

namespace
{
// The grey under both renderings, so any transparent area of a picture compares the same in the
// class's drawing and in the reference.
const juce::Colour windowGround (0xffd3d3d3);

// One row of the table: twice is the large picture, shown is the optional pixels at shown size ({
// nullptr, 0 } when absent), and scale is the display scale used for painting.
struct Case
{
    const char* name;
    ZarvoBackgroundPicture::Resource twice, shown;
    float scale;
};

// The reference look: the large picture fetched from the image cache and drawn under a 0.5
// scale (the window's light grey beneath).
void paintLargePictureAtHalfScale (juce::Graphics& g, const Case& c)
{
    // Fetched from the image cache and drawn under a 0.5 transform, so a picture twice the
    // window's size fills the 1149 x 700 area.
    const auto picture = juce::ImageCache::getFromMemory (c.twice.data, c.twice.size);
    g.addTransform (juce::AffineTransform::scale (0.5f));
    g.drawImageAt (picture, 0, 0);
}
} // namespace

TEST (BackgroundPicture, LooksAsTheLargePictureDrawnAtHalfScaleAtEachDisplayScale)
{
    const ZarvoBackgroundPicture::Resource main { BinaryData::Background_png, BinaryData::Background_pngSize },
        mainShown { BinaryData::BackgroundAtShownSize_pixels, BinaryData::BackgroundAtShownSize_pixelsSize },
        settings { BinaryData::SettingsBackground_png, BinaryData::SettingsBackground_pngSize };
    // The shown-size copy is absent in some cases and one byte short in another; both must fall
    // back to the large picture and still match the reference.
    const Case cases[] = {
        { "main window", main, mainShown, 1.0f },
        { "main window, scaled display", main, mainShown, 2.0f },
        { "main window, no shown-size copy", main, { nullptr, 0 }, 1.0f },
        { "main window, shown-size pixels cut short", main, { mainShown.data, mainShown.size - 1 }, 1.0f },
        { "settings overlay", settings, { nullptr, 0 }, 1.0f },
        { "settings overlay, scaled display", settings, { nullptr, 0 }, 2.0f },
    };
    for (const auto& c : cases)
    {
        ZarvoBackgroundPicture background (c.twice, c.shown);
        // Both paintings use the same size, scale and ground, and countDifferences is given a
        // tolerance of 2; the class's drawing must differ in no pixel.
        const auto prepared = PaintProbe::paintOnGround (1149, 700, c.scale, windowGround,
                                                    [&] (juce::Graphics& g) { background.draw (g, { 0, 0, 1149, 700 }); });
        const auto reference = PaintProbe::paintOnGround (1149, 700, c.scale, windowGround,
                                                          [&] (juce::Graphics& g) { paintLargePictureAtHalfScale (g, c); });
        EXPECT_EQ (PaintProbe::countDifferences (prepared, reference, 2), 0) << c.name;
        // The prepared image is sized in physical pixels: 1149 at scale 1, and roundToInt (1149 *
        // 2) = 2298 at scale 2.
        EXPECT_EQ (background.getPrepared().getWidth(), juce::roundToInt (1149 * c.scale)) << c.name;
        EXPECT_FALSE (background.getPrepared().hasAlphaChannel()) << c.name << ": drawn without blending";
    }
}

TEST (BackgroundPicture, IsPreparedOnceForEachSizeInPhysicalPixelsAndKept)
{
    ZarvoBackgroundPicture background ({ BinaryData::Background_png, BinaryData::Background_pngSize },
                                       { BinaryData::BackgroundAtShownSize_pixels, BinaryData::BackgroundAtShownSize_pixelsSize });
    // Returns the prepared image's pixel pointer rather than its pixels, so the test can tell
    // whether the same buffer was kept or a new one was made.
    auto paintAt = [&] (float scale) {
        PaintProbe::paintOnGround (1149, 700, scale, windowGround, [&] (juce::Graphics& g) { background.draw (g, { 0, 0, 1149, 700 }); });
        return background.getPrepared().getPixelData();
    };
    const auto first = paintAt (1.0f);
    ASSERT_NE (first, nullptr);
    // Long past the point where the image cache lets go of pictures nobody holds.
    juce::ImageCache::releaseUnusedImages();
    // The same buffer after the cache lets go shows the class holds the prepared image itself.
    EXPECT_EQ (paintAt (1.0f), first);
    EXPECT_EQ (paintAt (1.0f), first);

    // Scale 2 needs a new physical size, so a new buffer is expected, 2298 pixels wide, and then
    // kept for further scale 2 paints.
    const auto scaled = paintAt (2.0f);
    EXPECT_NE (scaled, first);
    EXPECT_EQ (background.getPrepared().getWidth(), 2298);
    EXPECT_EQ (paintAt (2.0f), scaled);
    paintAt (1.0f);
    // Going back to scale 1 gives a 1149-wide image again; only the width is checked here, not the
    // buffer.
    EXPECT_EQ (background.getPrepared().getWidth(), 1149);
}

TEST (BackgroundPicture, ThatCannotBeDecodedDrawsNothing)
{
    const char junk[] = "not a picture";
    // Only the large-picture resource is given; the junk cannot be decoded, so drawing paints no
    // pixel and the prepared image stays null.
    ZarvoBackgroundPicture background ({ junk, (int) sizeof (junk) });
    const auto shot = PaintProbe::paint (100, 50, [&] (juce::Graphics& g) { background.draw (g, { 0, 0, 100, 50 }); });
    EXPECT_TRUE (PaintProbe::isBlank (shot));
    EXPECT_TRUE (background.getPrepared().isNull());
}

TEST (BackgroundPicture, ShowsThePixelsThePainterLaidOutWhereTheProgramCarriesThemUntilSomethingDrawsOnThem)
{
    const ZarvoBackgroundPicture::Resource shown { BinaryData::BackgroundAtShownSize_pixels, BinaryData::BackgroundAtShownSize_pixelsSize };
    ZarvoBackgroundPicture background ({ BinaryData::Background_png, BinaryData::Background_pngSize }, shown);
    PaintProbe::paintOnGround (1149, 700, 1.0f, windowGround, [&] (juce::Graphics& g) { background.draw (g, { 0, 0, 1149, 700 }); });

    auto image = background.getPrepared();
    // The carried pixels begin after the resource's header of ShownPixels::headerSize bytes.
    const auto* carried = reinterpret_cast<const juce::uint8*> (shown.data) + ZarvoBackgroundPicture::ShownPixels::headerSize;
    // The image's pixel pointer equals the resource bytes, which shows the image wraps them rather
    // than holding a decoded or copied buffer.
    EXPECT_EQ (juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data, carried) << "neither decoded nor copied";

    // The carried pixels are read-only: drawing on the image moves it to a copy of them.
    const std::vector<juce::uint8> firstRow (carried, carried + 1149 * 3);
    {
        // The Graphics is scoped so it is destroyed, and its drawing finished, before the checks
        // below.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
    }
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (juce::Colours::red));
    // After the fill the image points to other pixels, and the resource's first row still holds
    // its earlier bytes.
    EXPECT_NE (juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data, carried);
    EXPECT_EQ (std::vector<juce::uint8> (carried, carried + 1149 * 3), firstRow);
}
