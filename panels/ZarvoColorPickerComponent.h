#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// A grid of the 32 LED hues, 8 by 4. A click on a swatch selects it (a click on the selected one
// clears the selection) and sends a change message. Shown in a call-out box by the LED panel.
// Message thread only.
class ZarvoColorPickerComponent : public juce::Component, public juce::ChangeBroadcaster
{
public:
    ZarvoColorPickerComponent();

    // 0 to swatchCount (the last meaning none); anything else is ignored.
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    juce::Colour getSelectedColour() const;

    // The swatch rectangles as laid out for the current size, in palette order.
    const std::vector<juce::Path>& getSwatches() const noexcept { return swatches; }

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int gap = 6;
    static constexpr int columns = 8;
    static constexpr int rows = 4;
    static constexpr uint32_t backgroundColour = 0xff262626;
    static constexpr uint32_t outlineColour = 0xff66696d;
    static constexpr uint32_t selectionColour = 0xffffffff;

private:
    int swatchCount = columns * rows;
    int selectedIndex = columns * rows;   // none
    std::vector<juce::Path> swatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoColorPickerComponent)
};
