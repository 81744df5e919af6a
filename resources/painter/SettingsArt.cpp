/*
 * Paints the settings overlay's own pictures: two accelerometer axis panels and the column
 * captions of the controller table. Each axis panel starts from background, which fills a rounded
 * black panel and writes recipe.text in ink.main. It then draws a slanted device, a hand below it,
 * a dashed axis and a turning arrow. The helpers that draw the device and the hand set their own
 * colours, but dashedLine and turnArrow draw in whatever colour the caller set last, which is
 * ink.main here. The caption pictures go through columnCaption, which centres a word over a column
 * and draws a short grey divider at the column's right edge.
 */
#include "SettingsArt.h"

#include "ArtColours.h"
#include "ArtKit.h"

namespace zarvo::art
{

namespace
{
    using P = juce::Point<float>;

    // A hand from below: palm, four fingers curled over the device's edge and a thumb.
    void hand (juce::Graphics& g, P wrist, float angle)
    {
        // The hand is built around a wrist at the origin, pointing up toward negative y, and is
        // placed only at the end, so the palm, fingers and thumb keep their positions relative to
        // each other for any wrist point and angle.
        juce::Path h;
        h.addRoundedRectangle (-6.0f, -9.0f, 12.0f, 13.0f, 4.0f);
        // Four fingers 2.6 wide and 3.1 apart span x from -6 to 5.9, about the palm's 12-unit
        // width, and reach from -16 to -8, overlapping the palm's top edge at -9 so that no gap
        // shows.
        for (int i = 0; i < 4; ++i)
            h.addRoundedRectangle (-6.0f + 3.1f * (float) i, -16.0f, 2.6f, 8.0f, 1.3f);
        juce::Path thumb;
        thumb.addRoundedRectangle (-1.5f, -8.0f, 3.0f, 9.0f, 1.5f);
        // The thumb is rotated before it is translated, so it turns about its own base at the
        // origin and only then moves beside the palm. Reversing the two steps would swing it
        // around the wrist instead.
        thumb.applyTransform (juce::AffineTransform::rotation (-0.9f).translated (-7.0f, -3.0f));
        h.addPath (thumb);
        // The same order for the whole hand: rotate about the wrist at the origin, then move the
        // result to the wrist point.
        h.applyTransform (juce::AffineTransform::rotation (angle).translated (wrist));
        g.setColour (juce::Colour (0xffd6d6d6));
        strokeLine (g, h, 1.0f);
    }

    // The device: a flat round body with its pad ring, seen at a slant.
    void device (juce::Graphics& g, juce::Rectangle<float> body)
    {
        g.setColour (juce::Colour (colours::deviceControl));
        g.fillEllipse (body);
        g.setColour (juce::Colours::white);
        g.drawEllipse (body, 1.2f);
        g.setColour (juce::Colour (colours::hoverGrey));
        // The pad ring is the body shrunk by 17% of its width and of its height on each side, so
        // it keeps the body's slant. A 56 by 20 body gives a ring of about 37 by 13.2.
        g.drawEllipse (body.reduced (body.getWidth() * 0.17f, body.getHeight() * 0.17f), 0.8f);
    }

    void dashedLine (juce::Graphics& g, P a, P b)
    {
        const float dashes[] = { 3.0f, 2.0f };
        // The pattern is 3 units drawn and 2 skipped, at line width 1.
        g.drawDashedLine ({ a, b }, dashes, 2, 1.0f);
    }

    // A turning arrow: an arc with a head at each end.
    void turnArrow (juce::Graphics& g, P centre, float rx, float ry, float from, float to)
    {
        juce::Path arc;
        // JUCE measures arc angles clockwise from twelve o'clock. The arrowhead code below relies
        // on the same convention, which is why the tip uses sin for x and minus cos for y.
        arc.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, from, to, true);
        strokeLine (g, arc, 1.2f);
        for (float a : { from, to })
        {
            const P tip { centre.x + rx * std::sin (a), centre.y - ry * std::cos (a) };
            // along is the tangent, the derivative of the tip's position with respect to the
            // angle. It is flipped at the start of the arc, so each head points away from the arc
            // and beyond its own end.
            const float dir = a == from ? -1.0f : 1.0f;
            const P along { rx * std::cos (a) * dir, ry * std::sin (a) * dir };
            // jmax keeps the division away from zero when both radii are zero.
            const auto unit = along / juce::jmax (0.001f, along.getDistanceFromOrigin());
            const P side { -unit.y, unit.x };
            juce::Path head;
            // The triangle's point lies 3.5 beyond the arc's end along the tangent, and its 5-wide
            // base crosses the arc at the tip.
            head.addTriangle (tip + unit * 3.5f, tip + side * 2.5f, tip - side * 2.5f);
            g.fillPath (head);
        }
    }

    void background (juce::Graphics& g, const PictureRecipe& recipe)
    {
        g.setColour (juce::Colours::black);
        // Fills the whole shown area. For the axis pictures, 250 by 136 pixels, that is 125 by 68.
        g.fillRoundedRectangle (recipe.shownArea(), 3.0f);
        g.setColour (juce::Colour (recipe.ink.main));
        drawText (g, recipe.text, { 6.0f, 3.0f, 60.0f, 15.0f }, 14.0f, juce::Justification::centredLeft);
    }

    void columnCaption (juce::Graphics& g, const juce::String& text, float comboX, float right)
    {
        g.setColour (juce::Colour (colours::caption));
        // The caption box is 70 wide and starts 20 left of comboX, so the text centres 15 to the
        // right of comboX.
        drawText (g, text, { comboX - 20.0f, 0.5f, 70.0f, 13.0f }, 12.0f, juce::Justification::centred);
        g.setColour (juce::Colour (colours::normalGrey));
        // The divider stands one unit inside the column's right edge, from y 14 to 36.5, below the
        // caption.
        strokePolyline (g, { { right - 1.0f, 14.0f }, { right - 1.0f, 36.5f } }, 1.0f);
    }
} // namespace

void xAxisTilt (juce::Graphics& g, const PictureRecipe& recipe)
{
    background (g, recipe);
    // The device is a flat 56 by 20 ellipse with the axis drawn horizontally through its centre,
    // from x 40 to 120.
    const P c { 80.0f, 38.0f };
    device (g, { c.x - 28.0f, c.y - 10.0f, 56.0f, 20.0f });
    hand (g, { c.x - 16.0f, c.y + 20.0f }, 0.15f);
    g.setColour (juce::Colour (recipe.ink.main));
    dashedLine (g, { c.x - 40.0f, c.y }, { c.x + 40.0f, c.y });
    // Angles 0.5 to 2.64 run clockwise from twelve, so the arc is the right-hand side of a tall,
    // narrow ellipse (radii 5 and 14) at the axis's right end. This shows a turn about the
    // horizontal axis.
    turnArrow (g, { c.x + 36.0f, c.y }, 5.0f, 14.0f, 0.5f, 2.64f);
}

void yAxisTilt (juce::Graphics& g, const PictureRecipe& recipe)
{
    background (g, recipe);
    const P c { 80.0f, 37.0f };
    // The device stands upright, 22 by 50, with the axis vertical from y 3 to 65 through its
    // centre.
    device (g, { c.x - 11.0f, c.y - 25.0f, 22.0f, 50.0f });
    hand (g, { c.x + 2.0f, c.y + 27.0f }, -0.1f);
    g.setColour (juce::Colour (recipe.ink.main));
    dashedLine (g, { c.x, 3.0f }, { c.x, 65.0f });
    // The angles -1.1 to 1.1 cross twelve o'clock, so the arc is the top of a flat ellipse 48 wide
    // laid across the vertical axis.
    turnArrow (g, { c.x, c.y }, 24.0f, 5.0f, -1.1f, 1.1f);
}

// A comboX of 6 and a right edge of 39 (78 pixels shown at half) are 33 apart, as 376 and 409 are
// for the MAX column. The caption and divider therefore sit the same way in this 39-wide picture.
void valueColumnCaption (juce::Graphics& g, const PictureRecipe& recipe)
{
    // Same place in its column as the right-hand column of the controller captions.
    columnCaption (g, recipe.text, 6.0f, recipe.shownWidth());
}

void controllerColumnCaptions (juce::Graphics& g, const PictureRecipe&)
{
    // The value lists sit at 28, 202 and 376 within the picture, 174 apart.
    const char* captions[] = { "CC NUMBER", "MIN", "MAX" };
    // Each column's divider sits 33 past its comboX: at 61, 235 and 409. The last one is the right
    // edge of the 409-unit shown width of an 818-pixel picture, so columnCaption draws it at 408,
    // just inside.
    for (int i = 0; i < 3; ++i)
        columnCaption (g, captions[i], 28.0f + 174.0f * (float) i, 61.0f + 174.0f * (float) i);
}

} // namespace zarvo::art
