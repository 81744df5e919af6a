/*
 * Checks that ZarvoPicture::load knows a PNG's size at once, returns the same picture when given
 * the same data again, and decodes it only when it is first drawn. The drawn result must match a
 * direct decode of the same PNG. Data that is not a PNG, or that is cut inside the PNG header,
 * gives a null image.
 */
#include "PaintProbe.h"
#include "ZarvoPicture.h"
#include "zarvo_pictures.h"

#include <gtest/gtest.h>

TEST (Picture, KnowsItsSizeAtOnceAndDecodesOnlyWhenFirstDrawnThenLooksAsTheDecodedPng)
{
    // Clears earlier cached pictures so the picture starts undecoded.
    juce::ImageCache::releaseUnusedImages();
    const auto picture = ZarvoPicture::load (BinaryData::PlayBtn_Hover_png, BinaryData::PlayBtn_Hover_pngSize);
    // The 94 x 94 size is known while the picture is still undecoded.
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (94, 94));
    EXPECT_FALSE (ZarvoPicture::isDecoded (picture));
    EXPECT_EQ (ZarvoPicture::load (BinaryData::PlayBtn_Hover_png, BinaryData::PlayBtn_Hover_pngSize), picture) << "held once";

    // Drawn at 47 x 47, half its size, into a probe image; this first draw is what decodes it.
    const auto drawn = PaintProbe::paint (47, 47, [&] (juce::Graphics& g) { g.drawImage (picture, { 0.0f, 0.0f, 47.0f, 47.0f }); });
    EXPECT_TRUE (ZarvoPicture::isDecoded (picture));
    // The reference is decoded directly by ImageFileFormat and drawn the same way; tolerance 0
    // requires identical pixels.
    const auto png = juce::ImageFileFormat::loadFrom (BinaryData::PlayBtn_Hover_png, (size_t) BinaryData::PlayBtn_Hover_pngSize);
    const auto expected = PaintProbe::paint (47, 47, [&] (juce::Graphics& g) { g.drawImage (png, { 0.0f, 0.0f, 47.0f, 47.0f }); });
    EXPECT_EQ (PaintProbe::countDifferences (drawn, expected, 0), 0);
}

TEST (Picture, DataThatIsNoPngGivesNoPicture)
{
    const char junk[] = "not a picture at all, not even close";
    EXPECT_TRUE (ZarvoPicture::load (junk, (int) sizeof (junk)).isNull());
    // Only the first 20 bytes, which end inside the PNG header, so there is not enough data to
    // read a size.
    EXPECT_TRUE (ZarvoPicture::load (BinaryData::PlayBtn_Hover_png, 20).isNull()) << "cut inside its header";
}
