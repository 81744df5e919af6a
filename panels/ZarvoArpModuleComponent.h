#pragma once

#include "LumoImageButton.h"
#include "ZarvoComboBox.h"
#include "ZarvoModuleComponent.h"

// "ARPEGGIATOR": the current pattern's arpeggiator: its mode (on, latched, off), its style, and
// the settings that depend on the style (notes and direction for Repeat, octave range for the
// up, down, up-and-down and random styles, and the rhythm pattern for all of them but Sequence).
// Every change writes one byte of the current record and uploads the pattern settings part at
// once. Message thread only.
class ZarvoArpModuleComponent : public ZarvoModuleComponent, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    // The style ids of styleBox.
    enum Style
    {
        repeat = 1,
        sequence = 2,
        up = 3,
        down = 4,
        upAndDown = 5,
        random = 6,
    };

    // The byte values of the three modes.
    enum Mode : uint8_t
    {
        modeOn = 0,
        modeLatch = 1,
        modeOff = 2,
    };

    explicit ZarvoArpModuleComponent (Zarvo& device);

    // Sets the buttons and the three boxes from the current record, without notification.
    void updateFromDevice() override;

    // Refills and shows or hides the dependent boxes for styleBox's style; other boxes are
    // ignored.
    void rebuildStyleControls (juce::ComboBox* box);

    void paintContents (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ComboBox& getStyleBox() noexcept { return styleBox; }
    juce::ComboBox& getRangeBox() noexcept { return rangeBox; }
    juce::ComboBox& getPatternBox() noexcept { return patternBox; }
    LumoImageButton& getOnButton() noexcept { return onButton; }
    LumoImageButton& getLatchButton() noexcept { return latchButton; }
    LumoImageButton& getOffButton() noexcept { return offButton; }

private:
    void showMode (int mode);

    ZarvoComboBox styleBox, rangeBox, patternBox;
    LumoImageButton onButton, offButton, latchButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoArpModuleComponent)
};
