/*
 * Sets a slider's style, colours and keyboard focus while its value box is off, then turns on the
 * requested box last.
 */
#include "ZarvoSliderStyle.h"

void styleSlider (juce::Slider& slider, juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition box,
                  bool readOnly, int boxWidth, int boxHeight, std::initializer_list<std::pair<int, juce::Colour>> colours)
{
    slider.setTextBoxStyle (juce::Slider::NoTextBox, readOnly, boxWidth, boxHeight);
    slider.setSliderStyle (style);
    for (const auto& [id, colour] : colours)
        slider.setColour (id, colour);
    slider.setWantsKeyboardFocus (true);
    slider.setHasFocusOutline (true);
    slider.setTextBoxStyle (box, readOnly, boxWidth, boxHeight);
}
