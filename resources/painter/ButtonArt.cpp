/*
 * Draws the button symbols from the colours in recipe.ink (main, accent, extra), mostly around the
 * centre of recipe.shownArea(); closeCross, mixerSliders and musicalNote use fixed coordinates for
 * their strokes instead. The functions share no state, and each sets its colour before the fills
 * or strokes that use it. openRing builds the broken circle that powerSymbol and latchSymbol
 * share. gear and mixerSliders treat an ink value of 0 as "leave this part out".
 */
#include "ButtonArt.h"

#include "ArtKit.h"

namespace zarvo::art
{

namespace
{
    // A ring open at the top: the arc leaves a gap either side of twelve o'clock.
    juce::Path openRing (juce::Point<float> centre, float radius, float gapRadians)
    {
        juce::Path arc;
        // Arc angles run clockwise from twelve o'clock, so with a gap of 0.65 the arc goes from
        // 0.65 to about 5.63 rad, leaving a 1.3 rad opening centred on the top.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, gapRadians,
                           juce::MathConstants<float>::twoPi - gapRadians, true);
        return arc;
    }
} // namespace

void emptyRing (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto area = recipe.shownArea();
    g.setColour (juce::Colour (recipe.ink.main));
    g.drawEllipse (area.withSizeKeepingCentre (17.0f, 17.0f), 2.0f);
}

void powerSymbol (juce::Graphics& g, const PictureRecipe& recipe)
{
    // One unit below the area's centre. The stem runs from 10.5 above it, 2.5 past the ring's
    // radius of 8, down to 2 above it, passing through the ring's gap.
    const auto c = recipe.shownArea().getCentre().translated (0.0f, 1.0f);
    g.setColour (juce::Colour (recipe.ink.main));
    strokeLine (g, openRing (c, 8.0f, 0.65f), 2.0f);
    strokePolyline (g, { { c.x, c.y - 10.5f }, { c.x, c.y - 2.0f } }, 2.0f);
}

void latchSymbol (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto c = recipe.shownArea().getCentre().translated (0.0f, 1.0f);
    g.setColour (juce::Colour (recipe.ink.main));
    strokeLine (g, openRing (c, 8.0f, 0.65f), 2.0f);
    juce::Path play;
    // The right-pointing triangle spans x from -2.5 to +4 around the centre, so its centroid sits
    // about 0.33 left of the centre.
    play.addTriangle (c.x - 2.5f, c.y - 4.0f, c.x - 2.5f, c.y + 4.0f, c.x + 4.0f, c.y);
    g.fillPath (play);
}

void playButton (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto area = recipe.shownArea();
    const auto c = area.getCentre();
    g.setColour (juce::Colour (recipe.ink.main));
    g.drawEllipse (area.reduced (2.0f), 2.0f);
    juce::Path play;
    // The base is at x-5 and the tip at x+9.5, so the centroid, (-5-5+9.5)/3 ≈ -0.17, sits almost
    // on the centre rather than the bounding box.
    play.addTriangle (c.x - 5.0f, c.y - 8.5f, c.x - 5.0f, c.y + 8.5f, c.x + 9.5f, c.y);
    g.setColour (juce::Colour (recipe.ink.accent));
    g.fillPath (play);
}

void playPauseDisc (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto area = recipe.shownArea();
    const auto c = area.getCentre();
    g.setColour (juce::Colour (recipe.ink.main));
    g.fillEllipse (area.reduced (1.5f));
    g.setColour (juce::Colour (recipe.ink.accent));
    // The rim's 2-wide stroke on an ellipse inset by 2 covers insets 1 to 3, so it overlaps the
    // edge of the disc filled at 1.5.
    g.drawEllipse (area.reduced (2.0f), 2.0f);

    g.setColour (juce::Colour (recipe.ink.extra));
    juce::Path play;
    play.addTriangle (c.x - 10.0f, c.y - 7.5f, c.x - 10.0f, c.y + 7.5f, c.x + 2.0f, c.y);
    g.fillPath (play);
    // The triangle spans c.x-10 to c.x+2, and the bars span +4 to +6.8 and +8.6 to +11.4, so the
    // whole group runs from -10 to +11.4.
    g.fillRoundedRectangle (c.x + 4.0f, c.y - 7.5f, 2.8f, 15.0f, 0.8f);
    g.fillRoundedRectangle (c.x + 8.6f, c.y - 7.5f, 2.8f, 15.0f, 0.8f);
}

void stopButton (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto area = recipe.shownArea();
    g.setColour (juce::Colour (recipe.ink.main));
    g.drawEllipse (area.reduced (2.0f), 2.0f);
    g.setColour (juce::Colour (recipe.ink.accent));
    g.fillRoundedRectangle (area.withSizeKeepingCentre (14.0f, 14.0f), 1.5f);
}

void gear (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto c = recipe.shownArea().getCentre();
    constexpr int teeth = 8;
    constexpr float outer = 13.5f, root = 10.5f, hole = 5.5f;
    // With 8 teeth, step is about 0.785 rad.
    const float step = juce::MathConstants<float>::twoPi / (float) teeth;

    // Each tooth: flanks at a quarter of the pitch either side of its middle, slightly tapered.
    juce::Path wheel;
    for (int t = 0; t < teeth; ++t)
    {
        const float mid = (float) t * step;
        // For tooth 0, the root corners are at ±0.267 rad and the tip corners at ±0.157 rad. The
        // line from one tooth's last root point to the next tooth's first point forms the root
        // between them.
        const float angles[] = { mid - step * 0.34f, mid - step * 0.2f, mid + step * 0.2f, mid + step * 0.34f };
        const float radii[] = { root, outer, outer, root };
        for (int k = 0; k < 4; ++k)
        {
            const auto p = c.getPointOnCircumference (radii[k], angles[k]);
            // Only the very first of the 32 points starts the subpath, so all teeth form one
            // outline.
            if (t == 0 && k == 0)
                wheel.startNewSubPath (p);
            else
                wheel.lineTo (p);
        }
    }
    wheel.closeSubPath();
    wheel.addEllipse (c.x - hole, c.y - hole, hole * 2.0f, hole * 2.0f);
    // Even-odd filling leaves the hole subpath transparent, whichever way its ellipse winds.
    wheel.setUsingNonZeroWinding (false);

    g.setColour (juce::Colour (recipe.ink.main));
    g.fillPath (wheel);

    // An accent of 0 leaves the hole empty. Otherwise a dot of radius 4 fills it, leaving 1.5 of
    // the hole's 5.5 radius open.
    if (recipe.ink.accent != 0)
    {
        g.setColour (juce::Colour (recipe.ink.accent));
        g.fillEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
    }
}

void closeCross (juce::Graphics& g, const PictureRecipe& recipe)
{
    g.setColour (juce::Colour (recipe.ink.main));
    strokePolyline (g, { { 6.0f, 6.0f }, { 19.0f, 19.0f } }, 2.5f);
    strokePolyline (g, { { 19.0f, 6.0f }, { 6.0f, 19.0f } }, 2.5f);
}

void mixerSliders (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto area = recipe.shownArea();
    if (recipe.ink.main != 0)
    {
        g.setColour (juce::Colour (recipe.ink.main));
        g.fillRoundedRectangle (area, 2.5f);
    }

    // The sliders are always black, whatever the ink.
    g.setColour (juce::Colours::black);
    const float knobY[] = { 4.0f, 7.5f, 5.0f };
    for (int i = 0; i < 3; ++i)
    {
        // The tracks sit at x = 3.5, 6.5 and 9.5 and run from y 2 to 10. Each knob is 1.8 high and
        // centred on its knobY.
        const float x = 3.5f + 3.0f * (float) i;
        strokePolyline (g, { { x, 2.0f }, { x, 10.0f } }, 0.8f);
        g.fillRoundedRectangle (x - 1.3f, knobY[i] - 0.9f, 2.6f, 1.8f, 0.4f);
    }
}

void musicalNote (juce::Graphics& g, const PictureRecipe& recipe)
{
    g.setColour (juce::Colour (recipe.ink.main));
    juce::Path head;
    head.addEllipse (-2.6f, -1.8f, 5.2f, 3.6f);
    // The ellipse is built around the origin, so the rotation tilts it about its own centre before
    // the translation moves it to (3.2, 14.8), beside the stem at x 5.4.
    head.applyTransform (juce::AffineTransform::rotation (-0.45f).translated (3.2f, 14.8f));
    g.fillPath (head);
    strokePolyline (g, { { 5.4f, 14.2f }, { 5.4f, 1.5f } }, 1.0f);

    juce::Path flag;
    flag.startNewSubPath (5.4f, 1.5f);
    flag.cubicTo (5.8f, 4.5f, 8.2f, 5.0f, 7.2f, 9.0f);
    strokeLine (g, flag, 1.0f);
}

} // namespace zarvo::art
