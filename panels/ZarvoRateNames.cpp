/*
 * Builds the rate name lists in the device's order.
 */
#include "ZarvoRateNames.h"

juce::StringArray ZarvoRateNames::synced (int lastQuarter)
{
    juce::StringArray names { "1/32", "1/16", "1/4 T", "1/16 D", "1/8", "1/2 T", "1/8 D", "1/4", "1/4 D", "1/2" };
    // With lastQuarter 20 this adds "1/4 x 3" to "1/4 x 20", 18 names after the ten note values.
    for (int i = 3; i <= lastQuarter; ++i)
        names.add ("1/4 x " + juce::String (i));
    return names;
}

juce::StringArray ZarvoRateNames::freeThenSynced (int firstFree, int lastFree)
{
    juce::StringArray names;
    for (int i = firstFree; i <= lastFree; ++i)
        names.add (juce::String (i));
    names.addArray (synced (20));
    return names;
}
