/*
 * Labels a pan value: "Center" at zero, else the formatted magnitude followed by "L" or "R".
 */
#include "ZarvoPanControl.h"
#include "ZarvoFreqSlider.h"

#include <cmath>

juce::String ZarvoPanControl::getTextFromValue (double value)
{
    if (value == 0.0)
        return "Center";
    return ZarvoFreqSlider::formatNumber (std::abs (value)) + (value < 0.0 ? "L" : "R");
}
