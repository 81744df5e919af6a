/*
 * Paints the full settings backdrop. It fills the shown area with the window colour, then draws
 * the device (body, control disc, item areas, knob pointers, pad numbers and the brand word), then
 * the framed sections, then the captions and frames from the settings layout, and last the title
 * and logo. Every position comes from the layout tables (settingsItemAreas, settingsLayout,
 * settingsSections, settingsMarks). Each step paints over the ones before it. The order also lets
 * each section title sit on a patch of window fill that hides the frame line behind it.
 */
#include "ArtColours.h"
#include "ArtKit.h"
#include "BackgroundArt.h"
#include "BackgroundKit.h"
#include "PainterFont.h"
#include "SettingsItemAreas.h"
#include "MainLayout.h"
#include "SettingsLayout.h"

#include <iterator>

namespace zarvo::art
{

namespace
{
    using namespace zarvo::layout;

    juce::String toString (std::string_view text)
    {
        // A string_view need not end in a zero byte, so its length is passed and the text is read
        // only that far.
        return juce::String (text.data(), text.size());
    }

    void drawDevice (juce::Graphics& g)
    {
        const float padRadius = padRingSize / 2.0f;
        const juce::Point<float> padCentre { padRingX + padRadius, padRingY + padRadius };

        g.setColour (juce::Colour (colours::deviceBody));
        // The body is a circle whose radius is 9 larger than the pad ring's, centred on the ring.
        // withSizeKeepingCentre gives an empty rectangle its size, and withCentre then moves it
        // onto the pad centre.
        g.fillEllipse (juce::Rectangle<float> {}.withSizeKeepingCentre (2.0f * (padRadius + 9.0f), 2.0f * (padRadius + 9.0f))
                                                 .withCentre (padCentre));
        g.setColour (juce::Colour (colours::backdropEdge));
        g.drawEllipse (juce::Rectangle<float> {}.withSizeKeepingCentre (2.0f * (padRadius + 9.0f), 2.0f * (padRadius + 9.0f))
                                                 .withCentre (padCentre), 1.5f);

        // The control unit: the disc inside the ring of the function buttons.
        const auto& buttonRing = settingsItemAreas[11];
        // The disc is drawn 4 larger all round than the item area at index 11, and before any item
        // area, so the item areas lie on top of it.
        const juce::Rectangle<float> unit { buttonRing.x, buttonRing.y, buttonRing.w, buttonRing.h };
        g.setColour (juce::Colour (0xff17181a));
        g.fillEllipse (unit.expanded (4.0f));
        g.setColour (juce::Colour (colours::backdropEdge));
        g.drawEllipse (unit.expanded (4.0f), 1.0f);

        // Every item area is filled and outlined from one path, after both discs, so the controls
        // show over the body.
        for (const auto& area : settingsItemAreas)
        {
            const auto path = itemAreaPath (area);
            g.setColour (juce::Colour (colours::deviceControl));
            g.fillPath (path);
            g.setColour (juce::Colour (colours::normalGrey));
            g.strokePath (path, juce::PathStrokeType (1.0f));
        }

        // A pointer on each knob.
        g.setColour (juce::Colour (colours::hoverGrey));
        // The first four item areas get a pointer: a 1.5-wide bar standing straight up from 1
        // below the area's top, 16% of its height long.
        for (std::size_t k = 0; k < 4; ++k)
        {
            const auto& knob = settingsItemAreas[k];
            const juce::Point<float> c { knob.x + knob.w / 2.0f, knob.y + knob.h / 2.0f };
            g.fillRect (c.x - 0.75f, knob.y + 1.0f, 1.5f, knob.h * 0.16f);
        }

        g.setColour (juce::Colour (colours::caption));
        // The numbers sit halfway between the ring's hole and its rim. With padRingHole as the
        // hole's fraction of the radius, the midpoint is padRadius times (1 + hole) / 2; a hole of
        // 0.5 would give three quarters of the radius.
        const float numberRadius = padRadius * (1.0f + padRingHole) / 2.0f;
        for (int pad = 1; pad <= numPads; ++pad)
        {
            // Pads are counted from 1, so pad p reads the item at firstPadItem + p - 1.
            const auto& area = settingsItemAreas[firstPadItem + (std::size_t) pad - 1];
            // Each number goes at the middle angle of its pad's arc, halfway between fromRadians
            // and toRadians.
            const auto at = padCentre.getPointOnCircumference (numberRadius, (area.fromRadians + area.toRadians) / 2.0f);
            drawText (g, juce::String (pad), juce::Rectangle<float> { 28.0f, 16.0f }.withCentre (at), 14.0f,
                      juce::Justification::centred);
        }

        g.setColour (juce::Colour (colours::normalGrey));
        // The word is turned into a path and filled in a box 80 wide, centred on the disc and 48
        // below its top.
        g.fillPath (textPath ("ZARVO", { unit.getCentreX() - 40.0f, unit.getY() + 48.0f, 80.0f, 20.0f }));
    }

    void drawSections (juce::Graphics& g)
    {
        constexpr std::size_t count = std::size (settingsLayout);

        // The sections stand in one column: they share the widest left and right edges.
        float left = (float) contentWidth, right = 0.0f;
        // left starts at contentWidth and right at 0, so the first section sets both and later
        // ones can only widen them.
        for (const auto& section : settingsSections)
        {
            const auto area = groupArea (settingsLayout, count, section.id);
            left = juce::jmin (left, area.getX());
            right = juce::jmax (right, area.getRight());
        }

        for (const auto& section : settingsSections)
        {
            auto frame = groupArea (settingsLayout, count, section.id);
            // Each frame takes the shared column edges and then grows by 12 across and 10 down on
            // each side.
            frame = frame.withX (left).withRight (right).expanded (12.0f, 10.0f);
            g.setColour (juce::Colour (colours::normalGrey));
            g.drawRoundedRectangle (frame, 6.0f, 1.0f);

            const auto title = toString (section.title);
            const float width = PainterFont::withHeight (15.0f).getStringWidthFloat (title);
            // The title patch starts 12 inside the frame's left edge and is centred on its top
            // line (8 above it, 16 tall). It is 12 wider than the measured text, which leaves 6 on
            // each side.
            const juce::Rectangle<float> titleArea { frame.getX() + 12.0f, frame.getY() - 8.0f, width + 12.0f, 16.0f };
            g.setColour (juce::Colour (colours::windowFill));
            // Filling with the window colour first cuts the frame line out behind the title.
            g.fillRect (titleArea);
            g.setColour (juce::Colour (colours::hoverGrey));
            drawText (g, title, titleArea, 15.0f, juce::Justification::centred);
        }
    }
} // namespace

void settingsBackground (juce::Graphics& g, const PictureRecipe& recipe)
{
    g.setColour (juce::Colour (colours::windowFill));
    g.fillRect (recipe.shownArea());

    drawDevice (g);
    drawSections (g);
    // The layout's captions and frames come after the section boxes, so they paint over them.
    drawCaptionsAndFrames (g, settingsLayout, std::size (settingsLayout));

    const auto& title = find (settingsMarks, "title");
    g.setColour (juce::Colours::white);
    // The title's text and box come from the marks entry found under "title". It is drawn
    // left-aligned at height 28.
    drawText (g, toString (title.text), { (float) title.x, (float) title.y, (float) title.w, (float) title.h }, 28.0f,
              juce::Justification::centredLeft);
    drawLogo (g, find (settingsMarks, "logo"));
}

} // namespace zarvo::art
