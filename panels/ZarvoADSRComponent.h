#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The amp panel's envelope graph: attack, decay, sustain and release drawn as four lines, with
// thin grey markers at their corners. Decay and release share one value and so one width.
// Message thread only.
class ZarvoADSRComponent : public juce::Component
{
public:
    ZarvoADSRComponent();

    // Each value is 0..1; one outside that range is ignored.
    void setAttack (float value);
    void setSustain (float value);
    void setDecayRelease (float value);
    void setCurveColour (juce::Colour colour);

    float getAttack() const noexcept { return attack; }
    float getSustain() const noexcept { return sustain; }
    float getDecayRelease() const noexcept { return decayRelease; }
    juce::Colour getCurveColour() const noexcept { return curveColour; }

    void paint (juce::Graphics& g) override;

    static constexpr juce::uint32 markerColour = 0xff66696d;

private:
    void store (float& field, float value);

    juce::Colour curveColour { juce::Colours::cyan };
    float attack = 0.5f;
    float sustain = 0.5f;
    float decayRelease = 0.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoADSRComponent)
};
