#pragma once

#include "ZarvoPanControl.h"
#include "ZarvoSimpleModuleComponent.h"

// The output panel: the selected instrument's pan and level. Message thread only.
class ZarvoOutputModuleComponent : public ZarvoSimpleModuleComponent
{
public:
    explicit ZarvoOutputModuleComponent (Zarvo& device);

    juce::Slider& getPanKnob() noexcept { return panKnob; }
    juce::Slider& getLevelSlider() noexcept { return levelSlider; }

private:
    ZarvoPanControl panKnob;
    juce::Slider levelSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoOutputModuleComponent)
};
