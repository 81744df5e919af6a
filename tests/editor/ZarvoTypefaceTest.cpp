/*
 * Tests for the font helpers. oswaldTypeface() and defaultTypeface() must each return one shared
 * typeface: the embedded Oswald Regular, and the framework's default sans-serif. makeFont() must
 * give a plain, unscaled font one point taller than asked, built on that shared Oswald object.
 */
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST (ZarvoTypeface, IsTheEmbeddedOswaldRegularMadeOnce)
{
    const auto typeface = oswaldTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Oswald");
    EXPECT_EQ (typeface->getStyle(), "Regular");
    // A second call returns the same pointer, so the typeface is created once and kept.
    EXPECT_EQ (oswaldTypeface().get(), typeface.get());
}

TEST (ZarvoTypeface, HasGlyphsForTheProgramsText)
{
    // A typeface that failed to load falls back to an empty one that draws nothing.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Eleven characters must map to eleven glyphs. Different first two glyphs show the characters
    // are not all mapped to one fallback glyph.
    oswaldTypeface()->getGlyphPositions ("ZARVO 120.0", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 11);
    EXPECT_GT (offsets.getLast(), 0.0f);
    EXPECT_NE (glyphs[0], glyphs[1]);
}

TEST (MakeFont, IsOnePointTallerThanAskedPlainUnscaledOnTheEmbeddedTypeface)
{
    // Asking for 0 still yields a height of 1.
    for (const float asked : { 14.0f, 32.0f, 0.0f, 17.5f })
    {
        SCOPED_TRACE (asked);
        const auto font = makeFont (asked);
        EXPECT_FLOAT_EQ (font.getHeight(), asked + 1.0f);
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
        EXPECT_EQ (font.getTypefaceName(), "Oswald");
        // The typeface itself, not one looked up again by name.
        EXPECT_EQ (font.getTypefacePtr().get(), oswaldTypeface().get());
    }
}

TEST (DefaultTypeface, IsTheFrameworksDefaultSansSerifMadeOnce)
{
    const auto typeface = defaultTypeface();
    ASSERT_NE (typeface, nullptr);
    // The framework's default is taken from a plain 12-point font, not from a platform font name.
    const auto frameworks = juce::Font (12.0f).getTypefacePtr();
    ASSERT_NE (frameworks, nullptr);
    EXPECT_EQ (typeface->getName(), frameworks->getName());
    EXPECT_EQ (typeface->getStyle(), frameworks->getStyle());
    EXPECT_NE (typeface->getName(), "Oswald");
    EXPECT_EQ (defaultTypeface().get(), typeface.get());
}
