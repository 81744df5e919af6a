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
constexpr int firstButtonName = 4;   // the control names list the four knobs first

static_assert (firstButtonItem + (int) std::size (buttonOfItem) == firstPadItem, "one button per item 4-22");
static_assert ((int) zarvo::layout::numItemAreas == itemCount, "one area per item");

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
    return "PAD " + juce::String (it.number + 1);
}

std::vector<juce::Path> makeSettingsItemPaths()
{
    std::vector<juce::Path> paths;
    paths.reserve (zarvo::layout::settingsItemAreas.size());
    for (const auto& area : zarvo::layout::settingsItemAreas)
        paths.push_back (pathOf (area));
    return paths;
}

} // namespace zarvo::settings
