#pragma once

#include "ZarvoADSRComponent.h"
#include "ZarvoSimpleModuleComponent.h"

// The amp envelope panel: the selected instrument's attack, decay-release and sustain, with an
// envelope graph in the panel colour that follows the knobs. Message thread only.
class ZarvoAmpModuleComponent : public ZarvoSimpleModuleComponent
{
public:
    explicit ZarvoAmpModuleComponent (Zarvo& device);

    // Also recolours the graph.
    void setColour (const juce::Colour& colour) override;
    using ZarvoSimpleModuleComponent::setColour;

    juce::Slider& getAttackKnob() noexcept { return attackKnob; }
    juce::Slider& getDecayReleaseKnob() noexcept { return decayReleaseKnob; }
    juce::Slider& getSustainKnob() noexcept { return sustainKnob; }
    const ZarvoADSRComponent& getGraph() const noexcept { return graph; }

protected:
    void sliderMoved (juce::Slider& slider) override;
    void controlsRefreshed() override;

private:
    juce::Slider attackKnob;
    juce::Slider decayReleaseKnob;
    juce::Slider sustainKnob;
    ZarvoADSRComponent graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoAmpModuleComponent)
};
