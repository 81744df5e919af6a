#pragma once

#include "PatternRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// A panel that counts its sends and uploads only when told to.
template <typename Panel>
struct SendCounting : Panel
{
    using Panel::Panel;
    void sendPart() override
    {
        ++sends;
        if (upload)
            Panel::sendPart();
    }
    int sends = 0;
    bool upload = false;
};

// The byte offsets at which two data parts differ.
inline std::vector<size_t> changedOffsets (const _DATA_PATTERN_BODY& before, const _DATA_PATTERN_BODY& after)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < sizeof (_DATA_PATTERN_BODY); ++i)
        if (bytesOf (before)[i] != bytesOf (after)[i])
            out.push_back (i);
    return out;
}

// Selects an item as the user would, so the panel hears of it even when it was selected already.
inline void choose (juce::ComboBox& box, int id)
{
    box.setSelectedId (0, juce::dontSendNotification);
    box.setSelectedId (id, juce::sendNotificationSync);
}
