#pragma once

#include "ZarvoComboBox.h"
#include "ZarvoImageComponent.h"
#include "ZarvoSimpleModuleComponent.h"

// The noise panel: the selected instrument's noise type and level. Message thread only.
class ZarvoNoiseModuleComponent : public ZarvoSimpleModuleComponent
{
public:
    explicit ZarvoNoiseModuleComponent (Zarvo& device);

    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    juce::Slider& getLevelKnob() noexcept { return levelKnob; }

protected:
    void controlsRefreshed() override { repaint(); }

private:
    ZarvoImageComponent icon;
    ZarvoComboBox typeBox;
    juce::Slider levelKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoNoiseModuleComponent)
};
