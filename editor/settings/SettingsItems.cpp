/*
 * Maps the overlay's 55 item numbers to the knob, button or pad they stand for in the settings
 * block, names them from the device's control names, and builds each item's clickable outline from
 * the layout's areas. Item numbers run knobs first, then buttons, then pads. The constants and
 * static_asserts below keep that split in step with the layout table and the button order list, so
 * a change to either stops the build instead of shifting items.
 */
#include "SettingsItems.h"
#include "SettingsItemAreas.h"
#include "ZarvoConstants.h"

namespace zarvo::settings
{
namespace
{
constexpr int knobCount = 4;
constexpr int firstButtonItem = knobCount;
constexpr int firstPadItem = (int) zarvo::layout::firstPadItem;
// Knob n's name is entry n of the device's control names and button b's is entry b + 4. For
// example, item 5 is block button 8 and takes entry 12.
constexpr int firstButtonName = 4;   // the control names list the four knobs first

static_assert (firstButtonItem + (int) std::size (buttonOfItem) == firstPadItem, "one button per item 4-22");
static_assert ((int) zarvo::layout::numItemAreas == itemCount, "one area per item");

// Turns one layout area into a path in the overlay's pixels. A pentagon's corners come from the
// shared corner list, each moved by the area's six-value affine transform. They are joined in list
// order into one closed outline.
juce::Path pathOf (const zarvo::layout::ItemArea& area)
{
    using zarvo::layout::AreaShape;
    juce::Path path;
    switch (area.shape)
    {
        case AreaShape::ring:
            path.addPieSegment (area.x, area.y, area.w, area.h, area.fromRadians, area.toRadians, area.hole);
            break;
        case AreaShape::circle:
            path.addEllipse (area.x, area.y, area.w, area.h);
            break;
        case AreaShape::roundedRect:
            path.addRoundedRectangle (area.x, area.y, area.w, area.h, area.corner);
            break;
        case AreaShape::pentagon:
        {
            const auto& m = area.transform;
            const juce::AffineTransform place (m[0], m[1], m[2], m[3], m[4], m[5]);
            bool first = true;
            for (const auto& corner : zarvo::layout::pentagonCorners)
            {
                const auto p = juce::Point<float> (corner[0], corner[1]).transformedBy (place);
                if (first)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
                first = false;
            }
            path.closeSubPath();
            break;
        }
    }
    return path;
}
} // namespace

// Item 10, for example, is button buttonOfItem[6] = 4. Item 30 is pad number 7, named PAD 8.
SettingsItem settingsItem (int item)
{
    jassert (item >= 0 && item < itemCount);
    if (item < firstButtonItem)
        return { SettingsOwner::knob, item };
    if (item < firstPadItem)
        return { SettingsOwner::button, buttonOfItem[item - firstButtonItem] };
    return { SettingsOwner::pad, item - firstPadItem };
}

juce::String settingsItemName (int item)
{
    const auto it = settingsItem (item);
    switch (it.kind)
    {
        case SettingsOwner::knob: return deviceControlNames()[(size_t) it.number];
        case SettingsOwner::button: return deviceControlNames()[(size_t) (it.number + firstButtonName)];
        case SettingsOwner::pad:
        case SettingsOwner::device: break;
    }
    // Pad numbers start at 0 in the block; the name adds 1.
    return "PAD " + juce::String (it.number + 1);
}

std::vector<juce::Path> makeSettingsItemPaths()
{
    std::vector<juce::Path> paths;
    const auto& areas = zarvo::layout::settingsItemAreas;
    paths.reserve (areas.size());
    for (const auto& area : areas)
        paths.push_back (pathOf (area));

    // A knob is drawn as a ring, but the user clicks its face: the whole disc counts, hole and
    // all, unless another control sits in the hole (the select knob's push button).
    for (int knob = 0; knob < firstButtonItem; ++knob)
    {
        const auto& ring = areas[(size_t) knob];
        const juce::Point<float> centre { ring.x + ring.w / 2.0f, ring.y + ring.h / 2.0f };
        bool holeTaken = false;
        // The test runs over every other item's path. A control whose outline covers the knob's
        // centre keeps the knob a ring, so a click in the hole picks that control. With no such
        // control the hole is filled, and a click in the middle picks the knob.
        for (size_t other = 0; other < paths.size(); ++other)
            holeTaken = holeTaken || (other != (size_t) knob && paths[other].contains (centre));
        if (! holeTaken)
        {
            paths[(size_t) knob].clear();
            paths[(size_t) knob].addEllipse (ring.x, ring.y, ring.w, ring.h);
        }
    }
    return paths;
}

} // namespace zarvo::settings
