#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The frequency shown for each step of the filter's FREQ knob: steps 0 to 56 in hertz, 57 to
// 100 in kilohertz.
extern const std::array<float, 101> filterFrequencyTable;

// The filter frequency knob: its value is a step 0..100 of filterFrequencyTable, its text the
// frequency with its unit ("962Hz", "1.16kHz"). Message thread only.
class ZarvoFreqSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    juce::String getTextFromValue (double value) override;

    // At most six significant digits, without trailing zeros or point: 1.1f gives "1.1".
    static juce::String formatNumber (double value);

    static constexpr int firstKilohertzStep = 57;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoFreqSlider)
};
