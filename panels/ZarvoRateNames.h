#pragma once

#include <juce_core/juce_core.h>

// The device's rate lists (insert effects, LFOs): free rates, then the note values, then whole
// quarters from 3 ("1/4 x 3") up.
namespace ZarvoRateNames
{
// The note values and the quarters 3 to lastQuarter.
juce::StringArray synced (int lastQuarter);
// Free rates firstFree to lastFree, then synced (20).
juce::StringArray freeThenSynced (int firstFree, int lastFree);
} // namespace ZarvoRateNames
