#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The output panel's pan knob, -100 (left) to 100 (right): its text is "Center" or the amount
// followed by "L" or "R". Message thread only.
class ZarvoPanControl : public juce::Slider
{
public:
    using juce::Slider::Slider;

    juce::String getTextFromValue (double value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoPanControl)
};
