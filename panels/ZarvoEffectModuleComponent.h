#pragma once

#include "ZarvoSimpleModuleComponent.h"

// The effect send panel: the selected instrument's delay and reverb sends. Message thread only.
class ZarvoEffectModuleComponent : public ZarvoSimpleModuleComponent
{
public:
    explicit ZarvoEffectModuleComponent (Zarvo& device);

    juce::Slider& getDelayKnob() noexcept { return delayKnob; }
    juce::Slider& getReverbKnob() noexcept { return reverbKnob; }

private:
    juce::Slider delayKnob;
    juce::Slider reverbKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoEffectModuleComponent)
};
