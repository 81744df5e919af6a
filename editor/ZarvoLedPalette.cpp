/*
 * Holds the pad-light colours as a constant ARGB table and turns it, once, into the Colour array
 * that ledPalette returns by reference.
 */
#include "ZarvoLedPalette.h"

#include <iterator>

namespace
{
constexpr juce::uint32 ledPaletteArgb[] = {
    0xffff1000, 0xffff0020, 0xffff0050, 0xffff007f, 0xffff00af, 0xffff00df, 0xffef00ff, 0xffbf00ff,
    0xff8f00ff, 0xff6000ff, 0xff3000ff, 0xff0000ff, 0xff0030ff, 0xff0060ff, 0xff008fff, 0xff00bfff,
    0xff00efff, 0xff00ffdf, 0xff00ffaf, 0xff00ff7f, 0xff00ff50, 0xff00ff20, 0xff10ff00, 0xff40ff00,
    0xff70ff00, 0xff9fff00, 0xffcfff00, 0xffffff00, 0xffffcf00, 0xffff9f00, 0xffff7000, 0xffff4000,
    0xff66696d, // no colour
};
// The build fails if the table's entry count ever differs from the declared palette size.
static_assert (std::size (ledPaletteArgb) == ZarvoConstants::ledPaletteSize);
} // namespace

const std::array<juce::Colour, ZarvoConstants::ledPaletteSize>& ledPalette()
{
    // A function-local static, so the table is converted on the first call only and every later
    // call returns the same array.
    static const auto palette = []
    {
        std::array<juce::Colour, ZarvoConstants::ledPaletteSize> colours;
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = juce::Colour (ledPaletteArgb[i]);
        return colours;
    }();
    return palette;
}
