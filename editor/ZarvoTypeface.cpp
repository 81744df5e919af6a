#include "ZarvoTypeface.h"

#include "zarvo_font.h"

#include <future>

namespace
{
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

    const juce::Typeface::Ptr typeface;

    JUCE_DECLARE_SINGLETON (OswaldTypefaceHolder, false)
};

JUCE_IMPLEMENT_SINGLETON (OswaldTypefaceHolder)

std::shared_future<void>& typefaceMadeAhead()
{
    static std::shared_future<void> made;
    return made;
}
} // namespace

ZarvoTypefaceAhead::ZarvoTypefaceAhead()
{
    typefaceMadeAhead() = std::async (std::launch::async, [] { OswaldTypefaceHolder::getInstance(); }).share();
}

ZarvoTypefaceAhead::~ZarvoTypefaceAhead() { typefaceMadeAhead().wait(); }

juce::Typeface::Ptr oswaldTypeface()
{
    if (const auto& ahead = typefaceMadeAhead(); ahead.valid())
        ahead.wait();
    return OswaldTypefaceHolder::getInstance()->typeface;
}

juce::Font makeFont (float height)
{
    juce::Font font (oswaldTypeface());
    // The font's own flags: passing anything else would drop the typeface and look it up by name.
    font.setSizeAndStyle (height + 1.0f, font.getStyleFlags(), font.getHorizontalScale(), font.getExtraKerningFactor());
    return font;
}
