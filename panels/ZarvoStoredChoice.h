#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <optional>

// A combo box bound to one byte of a pattern record: the byte holds the selected item id - 1.
// The byte comes from the device, so it is checked against the box's items before it selects
// one. Message thread only.
struct ZarvoStoredChoice
{
    // Selects item id stored + 1 without notification; a byte whose id names no item of the box
    // leaves the box showing no item.
    static void show (juce::ComboBox& box, uint8_t stored);

    // The byte for the box's selection (id - 1), or nothing while no item is selected.
    static std::optional<uint8_t> storedValue (const juce::ComboBox& box);
};
