#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows one image, as large as fits with its proportions kept, centred; with tintColourId set on
// the component, every visible pixel takes the tint, fully opaque. Message thread only.
class ZarvoImageComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    ZarvoImageComponent();
    explicit ZarvoImageComponent (const juce::String& componentName);

    void setImage (const juce::Image&);
    const juce::Image& getImage() const noexcept { return image; }

    void paint (juce::Graphics&) override;
    void colourChanged() override;

private:
    juce::Image image;
    juce::RectanglePlacement placement { juce::RectanglePlacement::centred };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoImageComponent)
};
