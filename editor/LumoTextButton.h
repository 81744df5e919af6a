#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain button: background from the look-and-feel, text in the program's typeface at a size
// that follows the button's height. Its colours are TextButton's four ids, set by the owner.
// Message thread only.
class LumoTextButton : public juce::Button
{
public:
    LumoTextButton();

    void setJustification (juce::Justification);
    juce::Justification getJustification() const noexcept { return justification; }

    // makeFont of max (0.9 x height, 12).
    juce::Font getTextFont() const;
    // Where the text goes; its width may be zero or less, and then no text is drawn.
    juce::Rectangle<int> getTextArea() const;

    void colourChanged() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Justification justification { juce::Justification::centred };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumoTextButton)
};
