#pragma once

#include "ZarvoComboBox.h"
#include "ZarvoModuleComponent.h"

#include <array>

// "ACCELEROMETER": up to three targets for each of the two axes of the device's accelerometer.
// The targets belong to the pattern, not to an instrument. Every choice is written into the
// current record and the pattern settings part is uploaded at once. Message thread only.
class ZarvoAccelModuleComponent : public ZarvoModuleComponent, public juce::ComboBox::Listener
{
public:
    static constexpr int targetsPerAxis = 3;
    static constexpr int targetCount = 120;

    // Adds the 120 targets, ids 1 to 120; the stored byte is the id - 1.
    static void addAccelerometerTargets (juce::ComboBox& box);

    explicit ZarvoAccelModuleComponent (Zarvo& device);

    // Sets the six boxes from the current record, without notification.
    void updateFromDevice() override;

    void paintContents (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ComboBox& getXAxisBox (int k) { return xAxisBoxes[(size_t) k]; }
    juce::ComboBox& getYAxisBox (int k) { return yAxisBoxes[(size_t) k]; }

private:
    std::array<ZarvoComboBox, targetsPerAxis> xAxisBoxes, yAxisBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoAccelModuleComponent)
};
