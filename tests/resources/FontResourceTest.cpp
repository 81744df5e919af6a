/*
 * Checks that the embedded font data begins with the TrueType signature and that JUCE turns it
 * into the Oswald Regular typeface with real glyph outlines.
 */
#include "zarvo_font.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

TEST (EmbeddedFont, TheFontDataIsATrueTypeFile)
{
    // Makes sure the data is long enough before its first four bytes are read.
    ASSERT_GT (BinaryData::OswaldRegular_ttfSize, 12);
    const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::OswaldRegular_ttf);
    EXPECT_EQ (bytes[0], 0x00);
    EXPECT_EQ (bytes[1], 0x01);
    EXPECT_EQ (bytes[2], 0x00);
    EXPECT_EQ (bytes[3], 0x00);
}

TEST (EmbeddedFont, TheFontDataMakesTheOswaldRegularTypefaceWithGlyphs)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::OswaldRegular_ttf,
                                                             (size_t) BinaryData::OswaldRegular_ttfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Oswald");
    EXPECT_EQ (typeface->getStyle(), "Regular");

    // A typeface without outlines would draw every caption blank.
    const juce::Font font (typeface);
    // Requires both a measured width and a non-empty outline path for "Z".
    EXPECT_GT (font.withHeight (20.0f).getStringWidthFloat ("ZARVO"), 20.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (20.0f), "Z", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    EXPECT_FALSE (outline.isEmpty());
}
