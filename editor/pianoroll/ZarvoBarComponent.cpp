/*
 * Draws up to eight numbered bar cells, in two rows of four, and highlights the cell of the bar
 * holding the play position. setPosition stores the position atomically and acts only when the bar
 * index changes. On the message thread it repaints at once; from any other thread it goes through
 * the async updater. repaintCurrentCells then invalidates only the old and new cell areas, and
 * shownBar records which cell is highlighted on screen.
 */
#include "ZarvoBarComponent.h"

#include "MusicalNote.h"
#include "ZarvoTypeface.h"

namespace
{
const juce::Colour cellColour (0xff66696d);
const juce::Colour highlightColour (0xff99adc0);
const juce::Colour highlightedNumberColour (0xff383a3c);
constexpr int cellsPerRow = 4;
} // namespace

ZarvoBarComponent::~ZarvoBarComponent()
{
    // Drops a repaint still queued by setPosition, so it cannot run on a destroyed component.
    cancelPendingUpdate();
}

void ZarvoBarComponent::setBars (int newBars)
{
    if (newBars < 1 || newBars > maxBars)
        return;
    bars = newBars;
    // Resyncs shownBar with this full repaint, so the next setPosition compares against what is
    // drawn.
    shownBar = getCurrentBar();
    repaint();
}

void ZarvoBarComponent::setPosition (int ticks)
{
    const int old = position.exchange (ticks);
    // The bar index is ticks divided by 3840: ticks 100 and 3000 share bar 0, but 3839 and 3840
    // differ.
    if (old / ViewTicks::perBar == ticks / ViewTicks::perBar)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaintCurrentCells();
    else
        triggerAsyncUpdate();
}

void ZarvoBarComponent::repaintCurrentCells()
{
    const int now = getCurrentBar();
    if (now == shownBar)
        return;
    repaint (getCellArea (shownBar));
    repaint (getCellArea (now));
    shownBar = now;
}

juce::Rectangle<int> ZarvoBarComponent::getCellArea (int bar) const
{
    // The highlight reaches a pixel beyond the cell; its edges are smoothed over one more.
    const auto cell = getCellBounds (bar);
    return cell.isEmpty() ? juce::Rectangle<int>() : cell.expanded (2.0f).getSmallestIntegerContainer();
}

int ZarvoBarComponent::getCurrentBar() const noexcept
{
    // Ticks 0 to 3839 give bar 1, and 3840 gives bar 2.
    return position / ViewTicks::perBar + 1;
}

juce::Rectangle<float> ZarvoBarComponent::getCellBounds (int bar) const
{
    const int firstRow = juce::jmin (bars, cellsPerRow);
    const int secondRow = juce::jmin (bars - firstRow, cellsPerRow);
    // The first row ends one pixel inside the right edge, bar 1 leftmost.
    const juce::Rectangle<float> last ((float) (getWidth() - 1 - cellPitch), 1.0f, (float) cellSize, (float) cellSize);
    // With 3 bars, bar 3 sits on the last cell and bar 1 two pitches to its left, so a short first
    // row stays right-aligned.
    if (bar >= 1 && bar <= firstRow)
        return last.translated ((float) ((bar - firstRow) * cellPitch), 0.0f);
    // With 6 bars, bar 6 shifts by (1 - 4 + 6 - 4 - 1) = -2 pitches from the last cell, which puts
    // it under bar 2; bar 5 shifts by -3, under bar 1.
    if (bar > cellsPerRow && bar <= cellsPerRow + secondRow)
        return last.translated ((float) ((1 - firstRow + bar - cellsPerRow - 1) * cellPitch), (float) cellPitch);
    return {};
}

void ZarvoBarComponent::paint (juce::Graphics& g)
{
    g.setColour (cellColour);
    g.setFont (makeFont (15.0f));
    const int current = getCurrentBar();
    // Bars 9 to 16 get no cell, because painting stops at 8.
    const int shown = juce::jmin (bars, 2 * cellsPerRow);
    for (int bar = 1; bar <= shown; ++bar)
        drawBarCell (g, getCellBounds (bar), bar, bar == current);
}

void ZarvoBarComponent::drawBarCell (juce::Graphics& g, juce::Rectangle<float> r, int number, bool highlighted)
{
    if (highlighted)
    {
        g.setColour (highlightColour);
        // The highlight is a filled cell a pixel wider on each side, rather than an outline.
        g.fillRoundedRectangle (r.expanded (1.0f), 2.0f);
        g.setColour (highlightedNumberColour);
        g.drawText (juce::String (number), r, juce::Justification::centred, false);
        // Restores the outline colour that paint set, because every cell is drawn with the same
        // Graphics.
        g.setColour (cellColour);
        return;
    }
    g.drawRoundedRectangle (r, 2.0f, 1.0f);
    g.drawText (juce::String (number), r, juce::Justification::centred, false);
}
