#pragma once

#include "ZarvoComboBox.h"
#include "ZarvoFreqSlider.h"
#include "ZarvoSimpleModuleComponent.h"

// The filter panel: the selected instrument's filter type, frequency, resonance and level, with
// a drawn response curve that follows the type and the frequency. Message thread only.
class ZarvoFilterModuleComponent : public ZarvoSimpleModuleComponent
{
public:
    explicit ZarvoFilterModuleComponent (Zarvo& device);

    void paintContents (juce::Graphics& g) override;

    // The response curve of a type (its item id; any other id draws the flat line of "Off") at
    // frequency level 0..1, in the 90 x 36 curve box, shifted as the frequency moves it.
    static juce::Path responsePath (int typeId, float level);
    static juce::Rectangle<int> curveBox() { return { 14, 24, 90, 36 }; }

    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    juce::Slider& getFreqKnob() noexcept { return freqKnob; }
    juce::Slider& getResKnob() noexcept { return resKnob; }
    juce::Slider& getLevelKnob() noexcept { return levelKnob; }

protected:
    void sliderMoved (juce::Slider& slider) override;
    void controlsRefreshed() override { repaint(); }

private:
    ZarvoComboBox typeBox;
    ZarvoFreqSlider freqKnob;
    juce::Slider resKnob;
    juce::Slider levelKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoFilterModuleComponent)
};
