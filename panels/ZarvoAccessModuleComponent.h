#pragma once

#include "ZarvoComboBox.h"
#include "ZarvoModuleComponent.h"

#include <array>

// "QUICK ACCESS": which parameter each of the device's three quick-access knobs turns for the
// selected instrument. Every choice is written into the current record and the instrument
// settings part is uploaded at once. Message thread only.
class ZarvoAccessModuleComponent : public ZarvoModuleComponent, public juce::ComboBox::Listener
{
public:
    static constexpr int knobCount = 3;
    static constexpr int targetCount = 36;

    // The knob targets in item order: the stored byte is the position, the item id position + 1.
    static const std::array<const char*, targetCount>& quickAccessTargets();

    explicit ZarvoAccessModuleComponent (Zarvo& device);

    // Sets the three boxes from the selected instrument's bytes, without notification.
    void updateFromDevice() override;

    void paintContents (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ComboBox& getKnobTargetBox (int knob) { return knobTargetBoxes[(size_t) knob]; }

    static constexpr uint32_t captionColour = 0xff555555;

private:
    std::array<ZarvoComboBox, knobCount> knobTargetBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoAccessModuleComponent)
};
