/*
 * Checks what the bar display paints in its 90 x 46 area for a bar count and play position, by
 * snapshotting the component and comparing each of its eight cell slots, two rows of four, with
 * what that slot should hold. numberAlone repaints only a cell's number, with the highlight behind
 * it when lit, so sameInside can compare a real cell's interior pixel by pixel. A second test
 * covers which bar counts setBars accepts and what is drawn before any are set.
 */
#include "PaintProbe.h"
#include "ZarvoBarComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <map>

using juce::Colour;
using juce::Rectangle;

namespace
{
// cellColour draws an unlit number, highlight fills behind a lit cell, and highlightedNumber draws
// the number on that fill.
const Colour cellColour (0xff66696d), highlight (0xff99adc0), highlightedNumber (0xff383a3c);

// The cells' places in the window's 90 x 46 display: two rows of four.
Rectangle<float> slot (int column, int row)
{
    // Cells are 19 pixels square on a 22-pixel pitch after a 1-pixel margin: slot(3, 1) starts at
    // (67, 23) and ends at x 86.
    return { 1.0f + 22.0f * (float) column, 1.0f + 22.0f * (float) row, 19.0f, 19.0f };
}

enum class Cell
{
    none,
    plain,
    highlighted
};

// The number as the display draws it on a cell, for comparing the inside of a cell.
juce::Image numberAlone (Rectangle<float> r, int number, bool highlighted)
{
    // Paints an image the size of the whole display, so cell coordinates match a snapshot of the
    // component; the highlight covers the cell grown by one pixel.
    return PaintProbe::paint (90, 46, [&] (juce::Graphics& g) {
        if (highlighted)
        {
            g.setColour (highlight);
            g.fillRect (r.expanded (1.0f));
        }
        g.setColour (highlighted ? highlightedNumber : cellColour);
        g.setFont (makeFont (15.0f));
        g.drawText (juce::String (number), r, juce::Justification::centred, false);
    });
}

// Exact comparison confined to area, so outlines and neighbouring cells do not count.
bool sameInside (const juce::Image& a, const juce::Image& b, Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (BarDisplay, ShowsACellPerBarUpToEightAndHighlightsTheBarBeingPlayed)
{
    struct Case
    {
        const char* what;
        int bars, position;
        std::map<std::pair<int, int>, std::pair<int, Cell>> cells;   // (column, row) -> (number, look)
    };
    using C = Cell;
    // Positions are ticks at 3840 per bar, so 2 * 3840 + 100 falls in bar 3. Under four bars the
    // top row fills from the right; bars 5 to 8 run left to right in the second row. A position at
    // or past the last bar's end, and bars past 8, light no cell.
    const Case cases[] = {
        { "one bar", 1, 0, { { { 3, 0 }, { 1, C::highlighted } } } },
        { "two bars are the two rightmost cells", 2, 3840, { { { 2, 0 }, { 1, C::plain } }, { { 3, 0 }, { 2, C::highlighted } } } },
        { "bar 3 of 4", 4, 2 * 3840 + 100,
          { { { 0, 0 }, { 1, C::plain } }, { { 1, 0 }, { 2, C::plain } }, { { 2, 0 }, { 3, C::highlighted } }, { { 3, 0 }, { 4, C::plain } } } },
        { "six bars: 5 and 6 under 1 and 2", 6, 0,
          { { { 0, 0 }, { 1, C::highlighted } }, { { 1, 0 }, { 2, C::plain } }, { { 2, 0 }, { 3, C::plain } },
            { { 3, 0 }, { 4, C::plain } }, { { 0, 1 }, { 5, C::plain } }, { { 1, 1 }, { 6, C::plain } } } },
        { "the last of eight", 8, 8 * 3840 - 1,
          { { { 0, 0 }, { 1, C::plain } }, { { 1, 0 }, { 2, C::plain } }, { { 2, 0 }, { 3, C::plain } },
            { { 3, 0 }, { 4, C::plain } }, { { 0, 1 }, { 5, C::plain } }, { { 1, 1 }, { 6, C::plain } },
            { { 2, 1 }, { 7, C::plain } }, { { 3, 1 }, { 8, C::highlighted } } } },
        { "a position beyond the last bar highlights nothing", 3, 3 * 3840,
          { { { 1, 0 }, { 1, C::plain } }, { { 2, 0 }, { 2, C::plain } }, { { 3, 0 }, { 3, C::plain } } } },
        { "bars 9 to 16 have no cell", 16, 12 * 3840,
          { { { 0, 0 }, { 1, C::plain } }, { { 1, 0 }, { 2, C::plain } }, { { 2, 0 }, { 3, C::plain } },
            { { 3, 0 }, { 4, C::plain } }, { { 0, 1 }, { 5, C::plain } }, { { 1, 1 }, { 6, C::plain } },
            { { 2, 1 }, { 7, C::plain } }, { { 3, 1 }, { 8, C::plain } } } },
    };

    for (const auto& c : cases)
    {
        ZarvoBarComponent bar;
        bar.setSize (90, 46);
        bar.setBars (c.bars);
        bar.setPosition (c.position);
        const auto img = PaintProbe::snapshot (bar);

        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
            {
                SCOPED_TRACE (std::string (c.what) + ", cell at column " + std::to_string (column) + " row " + std::to_string (row));
                const auto r = slot (column, row);
                // Clips the cell with a one-pixel border: slot(0, 0) gives the 21 x 21 area at the
                // origin.
                const auto area = img.getClippedImage (r.expanded (1.0f).getSmallestIntegerContainer());
                const auto it = c.cells.find ({ column, row });
                if (it == c.cells.end())
                {
                    EXPECT_TRUE (PaintProbe::isBlank (area));
                    continue;
                }
                const auto [number, look] = it->second;
                // The component's bounds for that bar number must match the slot.
                EXPECT_EQ (bar.getCellBounds (number), r);
                const bool lit = look == Cell::highlighted;
                // More than 300 highlight pixels, of the 441 in the clipped area, mark a lit cell;
                // an unlit cell must stay at or below that.
                EXPECT_EQ (PaintProbe::countPixels (area, highlight, 255, 0) > 300, lit);
                if (! lit)
                {
                    // The outline runs along the cell's edge.
                    EXPECT_GT (img.getPixelAt ((int) r.getX(), (int) r.getCentreY()).getAlpha(), 60);
                }
                // Inset by 2 pixels to skip the outline; inside, the cell must equal its number
                // drawn alone.
                EXPECT_TRUE (sameInside (img, numberAlone (r, number, lit), r.reduced (2.0f).toNearestInt()))
                    << "the cell shows its number";
            }
    }
}

TEST (BarDisplay, TakesOnlyOneToSixteenBarsAndDrawsNothingBeforeItHasAny)
{
    ZarvoBarComponent bar;
    bar.setSize (90, 46);
    EXPECT_TRUE (PaintProbe::isBlank (PaintProbe::snapshot (bar)));

    // Counts outside 1 to 16 are ignored, so the count stays 0.
    for (int ignored : { 0, -1, 17, 1000 })
    {
        bar.setBars (ignored);
        EXPECT_EQ (bar.getBars(), 0) << ignored;
    }
    EXPECT_TRUE (PaintProbe::isBlank (PaintProbe::snapshot (bar)));

    // An ignored value also leaves an accepted count in place: 17 and 0 after 16 keep 16.
    bar.setBars (16);
    bar.setBars (17);
    bar.setBars (0);
    EXPECT_EQ (bar.getBars(), 16);
    bar.setBars (1);
    EXPECT_EQ (bar.getBars(), 1);
}
