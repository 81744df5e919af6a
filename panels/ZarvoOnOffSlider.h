#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider that can show its value as a switch: in on-off mode "OFF" for 0 and "ON" for anything
// else (a value that is not a number too); otherwise the slider's own text. Message thread only.
class ZarvoOnOffSlider : public juce::Slider
{
public:
    ZarvoOnOffSlider() = default;

    void setOnOffMode (bool shouldShowOnOff);
    bool isOnOffMode() const noexcept { return onOffMode; }

    juce::String getTextFromValue (double value) override;

private:
    bool onOffMode = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoOnOffSlider)
};
