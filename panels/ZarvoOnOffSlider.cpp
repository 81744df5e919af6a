/*
 * Lets the slider's text switch between ON/OFF and its own number format.
 */
#include "ZarvoOnOffSlider.h"

void ZarvoOnOffSlider::setOnOffMode (bool shouldShowOnOff)
{
    if (onOffMode == shouldShowOnOff)
        return;
    onOffMode = shouldShowOnOff;
    // updateText redraws the value box in the new format at once, without waiting for a value
    // change.
    updateText();
}

juce::String ZarvoOnOffSlider::getTextFromValue (double value)
{
    if (onOffMode)
        return value != 0.0 ? "ON" : "OFF";   // NaN compares unequal: "ON"
    return juce::Slider::getTextFromValue (value);
}
