/*
 * Turns the layout entry tables into background drawing: backdrops per group, control frames,
 * captions with markers, settings hit-area paths and the logo. groupsOf lists group names in
 * first-seen order, groupArea unions each group's placed entries with their captions, and
 * drawBackdrops fills those areas. captionArea is the single source of caption positions, used by
 * both the backdrop extents and drawCaptionsAndFrames.
 */
#include "BackgroundKit.h"

#include "ArtColours.h"
#include "ArtKit.h"
#include "MainLayout.h"
#include "PainterFont.h"

#include <algorithm>

namespace zarvo::art
{

namespace
{
    juce::String toString (std::string_view text)
    {
        // A string_view need not end in a null, so its length is passed.
        return juce::String (text.data(), text.size());
    }

    float captionWidth (std::string_view text)
    {
        // Measured with the font and height drawText later uses, so the area fits the drawn
        // caption.
        return PainterFont::withHeight (captionHeight).getStringWidthFloat (toString (text));
    }

    // Only what stands on the content itself: scrolled contents move, the overlay covers all.
    bool isPlaced (const layout::LayoutEntry& entry)
    {
        return entry.kind != layout::EntryKind::scrolled && entry.kind != layout::EntryKind::overlay;
    }

    juce::Rectangle<float> extentOf (const layout::LayoutEntry& entry)
    {
        auto r = toFloat (entry);
        // The piano roll's viewport grows to its taller height with long patterns.
        if (entry.id == "pianoRollViewport")
            r.setHeight ((float) layout::pianoRollViewportTallHeight);
        return r;
    }
} // namespace

juce::Rectangle<float> toFloat (const layout::LayoutEntry& entry)
{
    return { (float) entry.x, (float) entry.y, (float) entry.w, (float) entry.h };
}

// Above: centred over the entry, 3 units clear of its top; left: ending 9 units before its left
// edge, centred vertically. E.g. x 100 and a 40-wide caption on the left give x 51.
juce::Rectangle<float> captionArea (const layout::LayoutEntry& entry)
{
    const auto bounds = toFloat (entry);
    const float width = captionWidth (entry.caption);
    switch (entry.side)
    {
        case layout::CaptionSide::above:
            return { bounds.getCentreX() - width / 2.0f, bounds.getY() - captionHeight - 3.0f, width, captionHeight };
        case layout::CaptionSide::left:
            return { bounds.getX() - 9.0f - width, bounds.getCentreY() - captionHeight / 2.0f, width, captionHeight };
        case layout::CaptionSide::none:
            break;
    }
    return {};
}

juce::Rectangle<float> groupArea (const layout::LayoutEntry* entries, std::size_t count, std::string_view group)
{
    juce::Rectangle<float> area;
    bool first = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& e = entries[i];
        if (e.group != group || ! isPlaced (e))
            continue;
        auto r = extentOf (e);
        // Captions widen by 5 on each side before joining, so the backdrop reaches past the text
        // too; a group with no placed entry yields an empty rectangle.
        if (e.side != layout::CaptionSide::none)
            r = r.getUnion (captionArea (e).expanded (5.0f, 0.0f));
        area = first ? r : area.getUnion (r);
        first = false;
    }
    return area;
}

std::vector<std::string_view> groupsOf (const layout::LayoutEntry* entries, std::size_t count)
{
    std::vector<std::string_view> groups;
    // Entries without a group are skipped and repeats dropped by linear search, keeping first-seen
    // order.
    for (std::size_t i = 0; i < count; ++i)
        if (! entries[i].group.empty() && std::find (groups.begin(), groups.end(), entries[i].group) == groups.end())
            groups.push_back (entries[i].group);
    return groups;
}

void drawBackdrops (juce::Graphics& g, const layout::LayoutEntry* entries, std::size_t count, float margin)
{
    std::vector<juce::Rectangle<float>> areas;
    for (auto group : groupsOf (entries, count))
        areas.push_back (groupArea (entries, count, group).expanded (margin));

    // Edges first, then every fill over them: overlapping backdrops merge into one shape.
    g.setColour (juce::Colour (colours::backdropEdge));
    // The edge is 1 unit wider with corner 7, an even 1-unit rim around the corner-6 fill.
    for (const auto& area : areas)
        g.fillRoundedRectangle (area.expanded (1.0f), 7.0f);
    g.setColour (juce::Colour (colours::backdropFill));
    for (const auto& area : areas)
        g.fillRoundedRectangle (area, 6.0f);
}

void drawCaptionsAndFrames (juce::Graphics& g, const layout::LayoutEntry* entries, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& e = entries[i];
        if (e.side == layout::CaptionSide::none)
            continue;

        // Viewports show a grid of their own; a frame would only cut into it.
        if (e.kind == layout::EntryKind::control)
        {
            g.setColour (juce::Colour (colours::normalGrey));
            g.drawRoundedRectangle (toFloat (e).expanded (2.5f), 3.0f, 1.0f);
        }

        const auto text = captionArea (e);
        const bool above = e.side == layout::CaptionSide::above;
        // Above: a down marker 4 units left of the text; left: a right-pointing marker whose tip
        // is 4.5 units left of the entry, midway down, between caption and control.
        if (above)
            fillMarker (g, { text.getX() - 4.0f, text.getCentreY() + 2.5f }, true, 2.5f);
        else
            fillMarker (g, { (float) e.x - 4.5f, (float) e.y + (float) e.h / 2.0f }, false, 2.5f);

        g.setColour (juce::Colour (colours::caption));
        // The text area grows by 2 horizontally and 1 vertically so the glyphs get room around
        // their measured width.
        drawText (g, toString (e.caption), text.expanded (2.0f, 1.0f), captionHeight, juce::Justification::centred);
    }
}

juce::Path itemAreaPath (const layout::ItemArea& area)
{
    juce::Path path;
    switch (area.shape)
    {
        case layout::AreaShape::ring:
            // hole is the inner radius as a fraction of the outer one; 0 gives a full pie segment.
            path.addPieSegment (area.x, area.y, area.w, area.h, area.fromRadians, area.toRadians, area.hole);
            break;
        case layout::AreaShape::circle:
            path.addEllipse (area.x, area.y, area.w, area.h);
            break;
        case layout::AreaShape::roundedRect:
            path.addRoundedRectangle (area.x, area.y, area.w, area.h, area.corner);
            break;
        case layout::AreaShape::pentagon:
            // The pentagon ignores x, y, w and h: the shared corner table goes through the area's
            // six-value affine transform.
            path.startNewSubPath (layout::pentagonCorners[0][0], layout::pentagonCorners[0][1]);
            for (int i = 1; i < 5; ++i)
                path.lineTo (layout::pentagonCorners[i][0], layout::pentagonCorners[i][1]);
            path.closeSubPath();
            path.applyTransform ({ area.transform[0], area.transform[1], area.transform[2],
                                   area.transform[3], area.transform[4], area.transform[5] });
            break;
    }
    return path;
}

void drawLogo (juce::Graphics& g, const layout::LayoutMark& mark)
{
    // The emblem takes 80% of the mark's height at its left, e.g. a 20-high mark gives a 16 emblem
    // with dots on a 6.4 radius.
    const juce::Rectangle<float> box { (float) mark.x, (float) mark.y, (float) mark.w, (float) mark.h };
    const float emblem = box.getHeight() * 0.8f;
    const auto centre = juce::Point<float> { box.getX() + emblem / 2.0f, box.getCentreY() };

    for (int i = 0; i < 12; ++i)
    {
        // Dot 0 is at angle 0, which getPointOnCircumference places straight above the centre;
        // every third dot is lighter.
        const float a = juce::MathConstants<float>::twoPi * (float) i / 12.0f;
        const auto p = centre.getPointOnCircumference (emblem * 0.4f, a);
        g.setColour (juce::Colour (i % 3 == 0 ? colours::hoverGrey : colours::normalGrey));
        g.fillEllipse (p.x - 1.8f, p.y - 1.8f, 3.6f, 3.6f);
    }

    g.setColour (juce::Colour (colours::caption));
    // The word fills the rest after an 8-unit gap, trimmed by 18% of the height top and bottom.
    g.fillPath (textPath (toString (mark.text),
                          box.withTrimmedLeft (emblem + 8.0f).reduced (0.0f, box.getHeight() * 0.18f)));
}

} // namespace zarvo::art
