#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

// A vertical value bar that shows only its value text, with two small arrow buttons, visible
// while the mouse is over it, that step the value by the slider's interval. The owner sets up
// and listens to `slider` directly. Text typed into the value that is not a number (with or
// without the slider's suffix) leaves the value as it was. Message thread only.
class ZarvoStepperSlider : public juce::Component, public juce::Button::Listener
{
public:
    // The number a typed text stands for: an optional sign, digits and at most one decimal point,
    // with blanks around; nothing for any other text.
    static std::optional<double> parseNumber (const juce::String& text);

    ZarvoStepperSlider();
    ~ZarvoStepperSlider() override;

    juce::Slider slider;
    juce::ArrowButton incButton { "Inc", 0.75f, juce::Colour (0xff66696d) };
    juce::ArrowButton decButton { "Dec", 0.25f, juce::Colour (0xff66696d) };

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    // One interval up for incButton, down for any other; the slider's listeners hear of it
    // through the message queue, and the slider keeps the value within its range. The slider
    // takes the keyboard, as a click on its value gives it to it.
    void buttonClicked (juce::Button*) override;

private:
    void showArrows (bool shouldShow);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoStepperSlider)
};
