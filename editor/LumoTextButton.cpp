/*
 * Paints a plain button. The look-and-feel draws the background in the on or off background
 * colour. The text is drawn on top in the on or off text colour, in a font sized from the height,
 * fitted into an inset area.
 */
#include "LumoTextButton.h"
#include "ZarvoColourIds.h"
#include "ZarvoTypeface.h"

using namespace juce;

LumoTextButton::LumoTextButton() : Button (String()) {}

void LumoTextButton::setJustification (Justification j)
{
    if (j == justification)
        return;
    justification = j;
    repaint();
}

// Example: a 20-pixel-high button gets an 18-pixel font; below about 13.3 pixels of height the
// font stays at 12.
Font LumoTextButton::getTextFont() const { return makeFont (jmax (0.9f * (float) getHeight(), 12.0f)); }

Rectangle<int> LumoTextButton::getTextArea() const
{
    const int yIndent = jmin (4, roundToInt ((float) getHeight() * 0.3f));
    const int cornerSize = jmin (getWidth(), getHeight()) / 2;
    const int fontPart = roundToInt (getTextFont().getHeight() * 0.4f);
    // Each side's inset is the smaller of 40% of the font height and 2 plus half the corner size,
    // or a quarter on a connected side. Example: a 60x20 button has yIndent 4, fontPart 7 and
    // cornerSize 10, so 7 a side, giving {7, 4, 46, 12}.
    const int leftIndent = jmin (fontPart, 2 + cornerSize / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = jmin (fontPart, 2 + cornerSize / (isConnectedOnRight() ? 4 : 2));
    return { leftIndent, yIndent, getWidth() - leftIndent - rightIndent, getHeight() - 2 * yIndent };
}

void LumoTextButton::colourChanged() { repaint(); }

void LumoTextButton::paintButton (Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const bool on = getToggleState();
    getLookAndFeel().drawButtonBackground (
        g, *this, findColour (on ? ZarvoColourIds::textButtonOnBackground : ZarvoColourIds::textButtonBackground),
        isMouseOverButton, isButtonDown);

    g.setFont (getTextFont());
    g.setColour (findColour (on ? ZarvoColourIds::textButtonTextOn : ZarvoColourIds::textButtonTextOff)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));

    const auto area = getTextArea();
    // The text may wrap onto at most two lines within the area.
    if (area.getWidth() > 0)
        g.drawFittedText (getButtonText(), area, justification, 2, 0.0f);
}
