#pragma once

#include "RingSettingsMap.h"

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The 55 clickable items of the settings overlay's device drawing: knobs 0-3 (items 0-3), the
// 19 buttons (items 4-22, in drawing order, not block order) and pads 1-32 (items 23-54).
namespace zarvo::settings
{

constexpr int itemCount = 55;

// The block's button number of items 4 to 22.
constexpr int buttonOfItem[] = { 0, 8, 7, 9, 10, 3, 4, 12, 11, 5, 6, 13, 14, 15, 16, 17, 2, 18, 1 };

struct SettingsItem
{
    SettingsOwner kind;  // knob, button or pad
    int number;          // knob 0-3, button 0-18, pad 0-31: the owner number in the block
};

// item must be below itemCount.
SettingsItem settingsItem (int item);

// "KNOB 1" ... "EDIT" from the device's control names, "PAD 1" to "PAD 32" for the pads.
juce::String settingsItemName (int item);

// The clickable area of every item, in item order. A knob's is its whole face, but for the
// select knob, whose middle is its push button.
std::vector<juce::Path> makeSettingsItemPaths();

} // namespace zarvo::settings
