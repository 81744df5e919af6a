/*
 * Lays out one rectangular swatch per hue in an 8 by 4 grid, paints them in palette order with the
 * selection framed, and maps a click to a swatch index. The index swatchCount means none, and
 * getSelectedColour then reads the palette's last entry.
 */
#include "ZarvoColorPickerComponent.h"
#include "ZarvoLedPalette.h"

static_assert (ZarvoColorPickerComponent::columns * ZarvoColorPickerComponent::rows == ZarvoConstants::ledNoColour,
               "one swatch per hue; the palette's last entry stands for none");

ZarvoColorPickerComponent::ZarvoColorPickerComponent() : juce::Component (juce::String())
{
    swatches.reserve ((size_t) swatchCount);
}

void ZarvoColorPickerComponent::setSelectedIndex (int index)
{
    // swatchCount itself is accepted and means none.
    if (index < 0 || index > swatchCount)
        return;
    selectedIndex = index;
    repaint();
}

juce::Colour ZarvoColorPickerComponent::getSelectedColour() const { return ledPalette()[(size_t) selectedIndex]; }

void ZarvoColorPickerComponent::resized()
{
    // Truncated, so the grid never spills out of the margins; a picker too small for the gaps
    // gets empty swatches.
    const int sw = juce::jmax (0, (int) ((getWidth() - (columns - 1) * gap - 2 * gap) * 0.125));
    const int sh = juce::jmax (0, (int) ((getHeight() - (rows - 1) * gap - 2 * gap) * 0.25));

    swatches.clear();
    int x = gap, y = gap;
    for (int n = 1; n <= swatchCount; ++n)
    {
        juce::Path swatch;
        swatch.addRectangle ((float) x, (float) y, (float) sw, (float) sh);
        swatches.push_back (std::move (swatch));

        // After every eighth swatch, x returns to the left margin and y drops one row.
        if (n % columns != 0)
            x += sw + gap;
        else
        {
            x -= (columns - 1) * (sw + gap);
            y += sh + gap;
        }
    }
}

void ZarvoColorPickerComponent::mouseUp (const juce::MouseEvent& event)
{
    for (size_t k = 0; k < swatches.size(); ++k)
    {
        // The one-pixel tolerance lets a click on an outline still pick its swatch.
        if (! swatches[k].contains (event.position, 1.0f))
            continue;

        const int picked = (int) k;
        // Clicking the swatch that is already selected sets none.
        selectedIndex = picked == selectedIndex ? swatchCount : picked;
        repaint();
        sendChangeMessage();
        return;
    }
}

void ZarvoColorPickerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));

    const auto& palette = ledPalette();
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        g.setColour (palette[i]);
        g.fillPath (swatches[i]);
    }

    g.setColour (juce::Colour (outlineColour));
    for (const auto& swatch : swatches)
        g.strokePath (swatch, juce::PathStrokeType (1.0f));

    // None lies past the last swatch, so it gets no frame.
    if (selectedIndex >= 0 && selectedIndex < (int) swatches.size())
    {
        g.setColour (juce::Colour (selectionColour));
        g.drawRect (swatches[(size_t) selectedIndex].getBounds().expanded (4.0f), 2.0f);
    }
}
