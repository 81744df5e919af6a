#include "ZarvoTypeface.h"

#include "zarvo_font.h"

#include <future>

namespace
{
// A typeface loads each glyph, with its kerning against the whole face, when first asked for it.
void loadGlyphs (const juce::Typeface::Ptr& typeface, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    if (typeface != nullptr)
        typeface->getGlyphPositions (text, glyphs, offsets);
}

// Owns the typeface until JUCE's shutdown deletes it; made again on demand after that (tests
// start and stop JUCE several times in one process).
class OswaldTypefaceHolder : public juce::DeletedAtShutdown
{
public:
    OswaldTypefaceHolder()
        : typeface (juce::Typeface::createSystemTypefaceFor (BinaryData::OswaldRegular_ttf,
                                                            (size_t) BinaryData::OswaldRegular_ttfSize))
    {
    }

    ~OswaldTypefaceHolder() override { clearSingletonInstance(); }

    // The window's texts are printable ASCII.
    void loadTextGlyphs() const
    {
        juce::String ascii;
        for (juce::juce_wchar c = 32; c < 127; ++c)
            ascii += juce::String::charToString (c);
        loadGlyphs (typeface, ascii);
    }

    const juce::Typeface::Ptr typeface;

    JUCE_DECLARE_SINGLETON (OswaldTypefaceHolder, false)
};

JUCE_IMPLEMENT_SINGLETON (OswaldTypefaceHolder)

class DefaultTypefaceHolder : public juce::DeletedAtShutdown
{
public:
    DefaultTypefaceHolder() : typeface (juce::Font::getDefaultTypefaceForFont (juce::Font())) {}

    ~DefaultTypefaceHolder() override { clearSingletonInstance(); }

    // The key labels: "C", an octave number, perhaps a minus sign.
    void loadLabelGlyphs() const { loadGlyphs (typeface, "C-0123456789"); }

    const juce::Typeface::Ptr typeface;

    JUCE_DECLARE_SINGLETON (DefaultTypefaceHolder, false)
};

JUCE_IMPLEMENT_SINGLETON (DefaultTypefaceHolder)

std::shared_future<void>& typefaceMadeAhead()
{
    static std::shared_future<void> made;
    return made;
}
} // namespace

ZarvoTypefaceAhead::ZarvoTypefaceAhead()
{
    typefaceMadeAhead() = std::async (std::launch::async, [] {
                              OswaldTypefaceHolder::getInstance()->loadTextGlyphs();
                              DefaultTypefaceHolder::getInstance()->loadLabelGlyphs();
                          }).share();
}

ZarvoTypefaceAhead::~ZarvoTypefaceAhead() { typefaceMadeAhead().wait(); }

juce::Typeface::Ptr oswaldTypeface()
{
    if (const auto& ahead = typefaceMadeAhead(); ahead.valid())
        ahead.wait();
    return OswaldTypefaceHolder::getInstance()->typeface;
}

juce::Typeface::Ptr defaultTypeface()
{
    if (const auto& ahead = typefaceMadeAhead(); ahead.valid())
        ahead.wait();
    return DefaultTypefaceHolder::getInstance()->typeface;
}

juce::Font makeFont (float height)
{
    juce::Font font (oswaldTypeface());
    // The font's own flags: passing anything else would drop the typeface and look it up by name.
    font.setSizeAndStyle (height + 1.0f, font.getStyleFlags(), font.getHorizontalScale(), font.getExtraKerningFactor());
    return font;
}
