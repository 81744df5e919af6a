/*
 * Draws the sound-category pictures as white line art at fixed coordinates. Each public function
 * sets its colour (plain white, or white with less alpha in overlappingWaves) and builds its
 * shapes directly and from the file-local helpers drumBody, tripod, keyboard, knobRow, tube and
 * wave. Most strokes use one of two weights, line (1.4) and fine (1.0). Only hiHat reads the
 * recipe; the other functions ignore it. recordedSample and noiseBurst seed juce::Random with
 * fixed values, so every run draws the same waves.
 */
#include "CategoryArt.h"

#include "ArtKit.h"

namespace zarvo::art
{

namespace
{
    constexpr float line = 1.4f;
    constexpr float fine = 1.0f;

    using P = juce::Point<float>;

    // Strokes at the heavier weight unless a thickness is given.
    void outline (juce::Graphics& g, const juce::Path& p, float thickness = line)
    {
        strokeLine (g, p, thickness);
    }

    // A drum seen slightly from above: top ellipse, sides and the front half of the bottom.
    void drumBody (juce::Graphics& g, juce::Rectangle<float> top, float depth)
    {
        g.drawEllipse (top, line);
        const float y = top.getCentreY();
        strokePolyline (g, { { top.getX(), y }, { top.getX(), y + depth } }, line);
        strokePolyline (g, { { top.getRight(), y }, { top.getRight(), y + depth } }, line);
        juce::Path bottom;
        // Angles run clockwise from twelve o'clock, so halfPi to 3·halfPi sweeps through the lower
        // half. For the snare top {25, 12, 35, 7}, the sides run from y 15.5 to 26.5, and the arc
        // is centred at (42.5, 26.5) with radii 17.5 and 3.5.
        bottom.addCentredArc (top.getCentreX(), y + depth, top.getWidth() / 2.0f, top.getHeight() / 2.0f, 0.0f,
                              juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi * 3.0f, true);
        outline (g, bottom);
    }

    void tripod (juce::Graphics& g, float x, float top, float foot)
    {
        strokePolyline (g, { { x, top }, { x, foot } }, line);
        // Both legs branch 6 above the foot and spread 8 to each side.
        strokePolyline (g, { { x, foot - 6.0f }, { x - 8.0f, foot } }, line);
        strokePolyline (g, { { x, foot - 6.0f }, { x + 8.0f, foot } }, line);
    }

    // A keyboard with white key gaps and the black keys in groups of two and three.
    void keyboard (juce::Graphics& g, juce::Rectangle<float> area, int whiteKeys)
    {
        g.drawRect (area, fine);
        // For the modular synth, 65 / 14 gives a key width of about 4.64.
        const float keyWidth = area.getWidth() / (float) whiteKeys;
        for (int k = 1; k < whiteKeys; ++k)
        {
            const float x = area.getX() + keyWidth * (float) k;
            strokePolyline (g, { { x, area.getY() }, { x, area.getBottom() } }, 0.6f);
            // The gaps after the third and seventh white keys of each octave get no black key,
            // which leaves groups of two and three. With 14 keys, black keys fall on gaps 1, 2, 4,
            // 5, 6, 8, 9, 11, 12 and 13. Each black key is 60% of a key width, centred on its gap,
            // and 60% of the height.
            const int inOctave = k % 7;
            if (inOctave != 3 && inOctave != 0)
                g.fillRect (x - keyWidth * 0.3f, area.getY(), keyWidth * 0.6f, area.getHeight() * 0.6f);
        }
    }

    void knobRow (juce::Graphics& g, float x0, float x1, float y, int count, float radius)
    {
        for (int i = 0; i < count; ++i)
        {
            // Knobs are spaced evenly from x0 to x1 inclusive, which needs count of at least 2.
            // For 9 knobs from 12 to 73, the spacing is 61 / 8 = 7.625.
            const float x = x0 + (x1 - x0) * (float) i / (float) (count - 1);
            g.drawEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f, fine);
        }
    }

    // A closed tube along a centre line, drawn as its outline.
    void tube (juce::Graphics& g, const juce::Path& centreLine, float width)
    {
        juce::Path solid;
        // The stroker turns the centre line into the closed shape a stroke of this width would
        // cover, with flat ends. Outlining that shape at 1.2 then draws both walls and the two end
        // caps.
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
            .createStrokedPath (solid, centreLine);
        outline (g, solid, fine * 1.2f);
    }

    enum class Wave { sine, square, sync };

    void wave (juce::Graphics& g, Wave kind, juce::Rectangle<float> r, float thickness)
    {
        juce::Path p;
        const float top = r.getY(), bottom = r.getBottom(), mid = r.getCentreY();
        switch (kind)
        {
            case Wave::sine:
                // 41 points trace one full cycle. Since y grows downward, the first half rises
                // above mid.
                for (int i = 0; i <= 40; ++i)
                {
                    const float t = (float) i / 40.0f;
                    const P q { r.getX() + t * r.getWidth(), mid - r.getHeight() / 2.0f * std::sin (t * juce::MathConstants<float>::twoPi) };
                    if (i == 0) p.startNewSubPath (q); else p.lineTo (q);
                }
                break;
            case Wave::square:
            {
                // One cycle: up at the left edge, high to the middle, low to the right edge, then
                // up again.
                const float half = r.getCentreX();
                p.startNewSubPath (r.getX(), bottom);
                p.lineTo (r.getX(), top); p.lineTo (half, top); p.lineTo (half, bottom);
                p.lineTo (r.getRight(), bottom); p.lineTo (r.getRight(), top);
                break;
            }
            case Wave::sync:
            {
                // A ramp restarted early by the master: full cycles cut short.
                const float w = r.getWidth() / 2.6f;
                float x = r.getX();
                p.startNewSubPath (x, bottom);
                for (int i = 0; i < 3; ++i)
                {
                    const float end = juce::jmin (x + w, r.getRight());
                    const float reach = (end - x) / w;
                    p.lineTo (end, bottom - (bottom - top) * reach);
                    p.lineTo (end, bottom);
                    x = end;
                }
                break;
            }
        }
        strokeLine (g, p, thickness);
    }
} // namespace

void bassDrum (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    const P c { 42.5f, 18.5f };
    g.drawEllipse (c.x - 15.5f, c.y - 15.5f, 31.0f, 31.0f, line);
    g.drawEllipse (c.x - 12.5f, c.y - 12.5f, 25.0f, 25.0f, fine);
    g.drawEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f, fine);
    for (int i = 0; i < 8; ++i)
    {
        // Adding 0.5 before dividing offsets the 8 lugs by half a step (π/8), so none sits
        // straight up, down or sideways. Each lug runs from the rim at 15.5 out to 18.
        const float a = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / 8.0f;
        strokePolyline (g, { c.getPointOnCircumference (15.5f, a), c.getPointOnCircumference (18.0f, a) }, line);
    }
    strokePolyline (g, { { 31.0f, 29.5f }, { 26.0f, 36.5f } }, line);
    strokePolyline (g, { { 54.0f, 29.5f }, { 59.0f, 36.5f } }, line);
}

void snareDrum (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    drumBody (g, { 25.0f, 12.0f, 35.0f, 7.0f }, 11.0f);
    // The lugs run from the top ellipse's lower edge at 19, which is 12 + 7.
    for (float x : { 30.0f, 36.0f, 42.5f, 49.0f, 55.0f })
        strokePolyline (g, { { x, 19.0f }, { x, 28.5f } }, fine);
    // Two crossed sticks meet above the drum, and a small dot marks each tip.
    strokePolyline (g, { { 18.0f, 3.0f }, { 43.0f, 13.0f } }, line);
    strokePolyline (g, { { 67.0f, 3.0f }, { 42.0f, 13.0f } }, line);
    g.fillEllipse (16.5f, 1.5f, 3.0f, 3.0f);
    g.fillEllipse (65.5f, 1.5f, 3.0f, 3.0f);
    strokePolyline (g, { { 34.0f, 31.5f }, { 29.0f, 37.0f } }, line);
    strokePolyline (g, { { 51.0f, 31.5f }, { 56.0f, 37.0f } }, line);
}

void clappingHands (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    for (int side = 0; side < 2; ++side)
    {
        // dir mirrors the second hand: the finger lines, the thumb and both rotations flip sign.
        const float dir = side == 0 ? 1.0f : -1.0f;
        juce::Path hand;
        hand.addRoundedRectangle (-6.0f, -11.0f, 12.0f, 22.0f, 5.5f);
        for (float x : { -2.5f, 1.0f })
        {
            // The finger lines are open subpaths added to the hand, running from its top edge at
            // -11 down to -4.5.
            hand.startNewSubPath (x * dir, -11.0f);
            hand.lineTo (x * dir, -4.5f);
        }
        juce::Path thumb;
        thumb.addRoundedRectangle (-2.0f, -6.0f, 4.0f, 10.0f, 2.0f);
        thumb.applyTransform (juce::AffineTransform::rotation (0.6f * dir).translated (5.5f * dir, 3.0f));
        hand.addPath (thumb);
        // A rotation of +0.38 on the left hand and -0.38 on the right tips both hands' tops toward
        // each other, and the translation places them at x 34 and 51.
        hand.applyTransform (juce::AffineTransform::rotation (0.38f * dir).translated (side == 0 ? 34.0f : 51.0f, 21.5f));
        outline (g, hand);
    }
    strokePolyline (g, { { 42.5f, 1.5f }, { 42.5f, 5.5f } }, line);
    strokePolyline (g, { { 36.0f, 3.5f }, { 38.5f, 7.0f } }, line);
    strokePolyline (g, { { 49.0f, 3.5f }, { 46.5f, 7.0f } }, line);
}

void hiHat (juce::Graphics& g, const PictureRecipe& recipe)
{
    g.setColour (juce::Colours::white);
    // This is the one picture that centres on the recipe's width rather than a fixed x.
    const float x = recipe.shownWidth() / 2.0f;
    strokePolyline (g, { { x, 2.5f }, { x, 6.5f } }, line);
    g.drawEllipse (x - 19.5f, 6.0f, 39.0f, 4.0f, line);
    g.drawEllipse (x - 3.0f, 4.5f, 6.0f, 2.5f, fine);
    g.drawEllipse (x - 19.5f, 11.5f, 39.0f, 4.0f, line);
    tripod (g, x, 15.5f, 36.5f);
    strokePolyline (g, { { x + 8.0f, 36.5f }, { x + 16.0f, 34.0f } }, line);
}

void cymbalOnStand (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    // Shapes built around the origin are tilted about their own centre and then moved to (42.5,
    // 11). Sharing one transform keeps the bell on the cymbal.
    const auto tilt = juce::AffineTransform::rotation (-0.12f).translated (42.5f, 11.0f);
    juce::Path cymbal;
    cymbal.addEllipse (-25.0f, -3.5f, 50.0f, 7.0f);
    juce::Path bell;
    bell.addEllipse (-5.0f, -4.5f, 10.0f, 4.5f);
    cymbal.applyTransform (tilt);
    bell.applyTransform (tilt);
    outline (g, cymbal);
    outline (g, bell, fine);
    tripod (g, 42.5f, 14.5f, 36.5f);
}

void twoToms (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    drumBody (g, { 15.0f, 10.0f, 25.0f, 6.0f }, 13.0f);
    drumBody (g, { 45.0f, 7.0f, 27.0f, 7.0f }, 15.0f);
    for (float x : { 21.0f, 27.5f, 34.0f })
        strokePolyline (g, { { x, 16.0f }, { x, 24.0f } }, fine);
    for (float x : { 52.0f, 58.5f, 65.0f })
        strokePolyline (g, { { x, 14.0f }, { x, 23.0f } }, fine);
    // A V-shaped mount joins the two drums at (42.5, 31), and a post runs down from there.
    strokePolyline (g, { { 34.0f, 27.0f }, { 42.5f, 31.0f }, { 51.0f, 27.0f } }, line);
    strokePolyline (g, { { 42.5f, 31.0f }, { 42.5f, 37.0f } }, line);
}

void congasAndBongos (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    for (float x0 : { 8.0f, 27.0f })
    {
        juce::Path conga;
        conga.startNewSubPath (x0, 7.0f);
        // The sides bulge through the quadratic control points. The path stays open at the top,
        // where the ellipse at y 4.5 to 9.5 forms the head.
        conga.quadraticTo (x0 - 3.0f, 20.0f, x0 + 2.5f, 35.5f);
        conga.lineTo (x0 + 13.5f, 35.5f);
        conga.quadraticTo (x0 + 19.0f, 20.0f, x0 + 16.0f, 7.0f);
        outline (g, conga);
        g.drawEllipse (x0, 4.5f, 16.0f, 5.0f, line);
    }
    // Two bongos, each a top ellipse over a tapered body 8 deeper than its bottom edge. The small
    // rectangle at x 62 joins them.
    for (auto top : { juce::Rectangle<float> { 50.0f, 16.0f, 13.0f, 4.0f }, juce::Rectangle<float> { 66.0f, 14.0f, 15.0f, 4.5f } })
    {
        g.drawEllipse (top, line);
        juce::Path body;
        body.startNewSubPath (top.getX(), top.getCentreY());
        body.lineTo (top.getX() + 2.0f, top.getBottom() + 8.0f);
        body.lineTo (top.getRight() - 2.0f, top.getBottom() + 8.0f);
        body.lineTo (top.getRight(), top.getCentreY());
        outline (g, body);
    }
    g.drawRect (62.0f, 22.0f, 5.0f, 4.0f, fine);
}

void mouthAndMicrophone (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    juce::Path lips;
    lips.startNewSubPath (8.0f, 19.0f);
    // The upper lip is two cubics meeting at the dip at (23.5, 13.5), and the lower lip is one
    // cubic back to the start.
    lips.cubicTo (14.0f, 10.0f, 20.0f, 12.0f, 23.5f, 13.5f);
    lips.cubicTo (27.0f, 12.0f, 33.0f, 10.0f, 39.0f, 19.0f);
    lips.cubicTo (33.0f, 29.0f, 14.0f, 29.0f, 8.0f, 19.0f);
    lips.closeSubPath();
    outline (g, lips);
    juce::Path parting;
    parting.startNewSubPath (8.0f, 19.0f);
    parting.quadraticTo (23.5f, 22.5f, 39.0f, 19.0f);
    outline (g, parting, fine);

    for (float r : { 4.0f, 7.0f })
    {
        juce::Path wave;
        // Arc angles 0.6 and 2.54 lie 0.97 either side of halfPi (three o'clock), so both sound
        // arcs face right toward the microphone.
        wave.addCentredArc (42.0f, 19.0f, r, r, 0.0f, 0.6f, 2.54f, true);
        outline (g, wave, fine);
    }

    g.drawRoundedRectangle (56.0f, 2.5f, 16.0f, 20.0f, 8.0f, line);
    for (float y : { 8.0f, 11.5f, 15.0f, 18.5f })
        strokePolyline (g, { { 57.5f, y }, { 70.5f, y } }, 0.6f);
    g.fillRoundedRectangle (55.0f, 21.0f, 18.0f, 3.0f, 1.0f);
    strokePolyline (g, { { 59.5f, 24.0f }, { 61.5f, 36.5f }, { 66.5f, 36.5f }, { 68.5f, 24.0f } }, line);
}

void saxophone (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    juce::Path body;
    // Centre line of the saxophone: the neck curve, the straight body from (25, 9) to (55, 25),
    // the U-bend, then up to the bell.
    body.startNewSubPath (12.0f, 7.0f);
    body.quadraticTo (20.0f, 4.0f, 25.0f, 9.0f);
    body.lineTo (55.0f, 25.0f);
    body.quadraticTo (66.0f, 33.0f, 69.0f, 22.0f);
    body.lineTo (71.0f, 14.0f);
    tube (g, body, 5.0f);
    strokePolyline (g, { { 6.0f, 8.0f }, { 12.0f, 7.0f } }, 2.0f);

    juce::Path bell;
    bell.addEllipse (-7.0f, -2.5f, 14.0f, 5.0f);
    // The bell ellipse is tilted by 0.2 rad and centred at (71.5, 11.5), just above the tube's end
    // at (71, 14).
    bell.applyTransform (juce::AffineTransform::rotation (0.2f).translated (71.5f, 11.5f));
    outline (g, bell);

    for (int i = 0; i < 5; ++i)
    {
        // The keys are placed along the straight body segment. t = 0.15, 0.32, 0.49, 0.66 and 0.83
        // gives x of about 29.5, 34.6, 39.7, 44.8 and 49.9.
        const float t = 0.15f + 0.17f * (float) i;
        const P on { 25.0f + t * 30.0f, 9.0f + t * 16.0f };
        g.fillEllipse (on.x - 1.2f, on.y - 1.2f, 2.4f, 2.4f);
    }
}

void violin (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    juce::Path bodyOutline;
    // The two bouts are mirrored about y 19, with the waist dips between x 23 and 29.
    bodyOutline.startNewSubPath (6.0f, 19.0f);
    bodyOutline.cubicTo (6.0f, 6.0f, 21.0f, 5.0f, 23.0f, 11.0f);
    bodyOutline.quadraticTo (26.0f, 14.5f, 29.0f, 11.0f);
    bodyOutline.cubicTo (31.0f, 7.5f, 43.0f, 8.0f, 43.0f, 16.5f);
    bodyOutline.lineTo (43.0f, 21.5f);
    bodyOutline.cubicTo (43.0f, 30.0f, 31.0f, 30.5f, 29.0f, 27.0f);
    bodyOutline.quadraticTo (26.0f, 23.5f, 23.0f, 27.0f);
    bodyOutline.cubicTo (21.0f, 33.0f, 6.0f, 32.0f, 6.0f, 19.0f);
    bodyOutline.closeSubPath();
    outline (g, bodyOutline);

    g.drawRect (43.0f, 17.0f, 24.0f, 4.0f, fine);
    g.drawRect (67.0f, 16.5f, 6.0f, 5.0f, fine);
    g.drawEllipse (73.0f, 16.0f, 6.0f, 6.0f, fine);
    strokePolyline (g, { { 10.0f, 18.2f }, { 67.0f, 18.2f } }, 0.5f);
    strokePolyline (g, { { 10.0f, 19.8f }, { 67.0f, 19.8f } }, 0.5f);
    strokePolyline (g, { { 19.0f, 15.5f }, { 19.0f, 22.5f } }, fine);

    for (float dir : { -1.0f, 1.0f })
    {
        juce::Path fHole;
        // dir places one f-hole above y 19 and its mirror image below.
        fHole.startNewSubPath (24.0f, 19.0f + dir * 4.0f);
        fHole.quadraticTo (26.5f, 19.0f + dir * 6.0f, 30.0f, 19.0f + dir * 4.5f);
        outline (g, fHole, 0.8f);
    }

    // The bow is a heavier stick and a thinner hair line beside it.
    strokePolyline (g, { { 12.0f, 36.0f }, { 81.0f, 3.0f } }, line);
    strokePolyline (g, { { 14.0f, 36.5f }, { 78.0f, 6.0f } }, 0.6f);
}

void modularSynth (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    const juce::Rectangle<float> rack { 12.0f, 1.5f, 61.0f, 19.5f };
    g.drawRoundedRectangle (rack, 1.5f, line);
    for (float x : { 27.0f, 42.5f, 58.0f })
        strokePolyline (g, { { x, rack.getY() }, { x, rack.getBottom() } }, fine);
    for (float x0 : { 12.0f, 27.0f, 42.5f, 58.0f })
    {
        g.drawEllipse (x0 + 4.0f, 4.0f, 4.0f, 4.0f, fine);
        g.drawEllipse (x0 + 9.0f, 9.0f, 4.0f, 4.0f, fine);
        // Each jack's centre is (x0 + 5.75, 16.25). The cable endpoints below are exactly these
        // centres, for example 17.75 = 12 + 5.75 and 48.25 = 42.5 + 5.75.
        g.fillEllipse (x0 + 4.5f, 15.0f, 2.5f, 2.5f);
    }
    for (auto [a, b] : { std::pair<P, P> { { 17.75f, 16.25f }, { 48.25f, 16.25f } },
                         std::pair<P, P> { { 33.25f, 16.25f }, { 63.75f, 16.25f } } })
    {
        juce::Path cable;
        cable.startNewSubPath (a);
        // Both control points sit at y 25, so each cable sags below the rack's bottom edge at 21
        // between its two jacks.
        cable.cubicTo (a.x + 4.0f, 25.0f, b.x - 4.0f, 25.0f, b.x, b.y);
        outline (g, cable, fine);
    }
    keyboard (g, { 10.0f, 24.5f, 65.0f, 12.0f }, 14);
}

void keyboardSynth (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (5.0f, 6.0f, 75.0f, 30.0f, 2.0f, line);
    knobRow (g, 12.0f, 73.0f, 12.5f, 9, 2.2f);
    keyboard (g, { 9.0f, 19.5f, 67.0f, 13.5f }, 15);
}

void keyboardSynthWithDisplay (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (5.0f, 3.0f, 75.0f, 33.0f, 2.0f, line);
    knobRow (g, 12.0f, 24.0f, 11.0f, 3, 2.2f);
    knobRow (g, 61.0f, 73.0f, 11.0f, 3, 2.2f);
    const juce::Rectangle<float> display { 30.0f, 6.0f, 25.0f, 10.0f };
    g.drawRect (display, fine);
    // The sine is inset by 3 horizontally and 2.5 vertically inside the display frame.
    wave (g, Wave::sine, display.reduced (3.0f, 2.5f), 0.8f);
    keyboard (g, { 9.0f, 20.0f, 67.0f, 13.0f }, 15);
}

void overlappingWaves (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    wave (g, Wave::sine, { 8.0f, 7.0f, 69.0f, 24.0f }, line);
    // The second and third waves are drawn with lower alpha, at 0.7 and 0.5.
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    wave (g, Wave::sine, { 20.0f, 11.0f, 57.0f, 16.0f }, fine);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    wave (g, Wave::square, { 14.0f, 13.0f, 40.0f, 12.0f }, fine);
}

void oscillatorOverview (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    const Wave waves[] = { Wave::sine, Wave::square, Wave::sync };
    const char* captions[] = { "OSC 1", "OSC 2", "OSC 3" };
    for (int i = 0; i < 3; ++i)
    {
        // The columns start at x = 3, 30 and 57. Each caption sits in a 19 × 9 box above its 19 ×
        // 15 wave.
        const float x = 3.0f + 27.0f * (float) i;
        g.fillPath (textPath (captions[i], { x + 3.0f, 3.0f, 19.0f, 9.0f }));
        wave (g, waves[i], { x + 3.0f, 17.0f, 19.0f, 15.0f }, line);
    }
}

void recordedSample (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    // A fixed seed gives the same bar heights on every run. Bars are drawn every 1.5 from x 6 to
    // 78, which makes 49 bars.
    juce::Random random (70);
    const float mid = 19.0f;
    for (float x = 6.0f; x <= 79.0f; x += 1.5f)
    {
        const float t = (x - 6.0f) / 73.0f;
        // The envelope rises linearly to full at t = 1/12, then decays as exp(-3.2t) to about 0.04
        // at t = 1. At t = 1/12, exp(-0.267) ≈ 0.77, so the tallest bars reach a half-height of
        // about 12.4.
        const float envelope = juce::jmin (1.0f, t * 12.0f) * std::exp (-3.2f * t);
        const float a = 0.5f + 15.5f * envelope * (0.35f + 0.65f * random.nextFloat());
        strokePolyline (g, { { x, mid - a }, { x, mid + a } }, 0.9f);
    }
}

void effectPedal (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    // The pedal body holds two knobs, a divider and a footswitch, with input and output leads at y
    // 9 on either side.
    g.drawRoundedRectangle (11.0f, 2.5f, 18.0f, 26.0f, 2.5f, line);
    g.drawEllipse (13.5f, 5.5f, 4.6f, 4.6f, fine);
    g.drawEllipse (21.9f, 5.5f, 4.6f, 4.6f, fine);
    strokePolyline (g, { { 11.0f, 13.5f }, { 29.0f, 13.5f } }, fine);
    g.drawEllipse (17.0f, 18.0f, 6.0f, 6.0f, line);
    strokePolyline (g, { { 5.0f, 9.0f }, { 11.0f, 9.0f } }, line);
    strokePolyline (g, { { 29.0f, 9.0f }, { 35.0f, 9.0f } }, line);
}

void noiseBurst (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    // With a fixed seed, the same burst is drawn on every run.
    juce::Random random (7);
    juce::Path burst;
    burst.startNewSubPath (3.0f, 15.5f);
    float sign = 1.0f;
    for (float x = 4.0f; x <= 36.0f; x += 1.0f)
    {
        const float t = (x - 3.0f) / 34.0f;
        // Sine over t from 0 to 1 is zero at both ends, so the zigzag swells toward the middle.
        // Flipping the sign each step alternates the points above and below y 15.5, up to 12 away.
        const float envelope = std::sin (t * juce::MathConstants<float>::pi);
        burst.lineTo (x, 15.5f + sign * envelope * 12.0f * (0.25f + 0.75f * random.nextFloat()));
        sign = -sign;
    }
    burst.lineTo (37.0f, 15.5f);
    strokeLine (g, burst, 1.0f);
}

} // namespace zarvo::art
