#pragma once

#include "ZarvoModuleComponent.h"

#include <vector>

// The common part of the simple sound panels (noise, filter, amp envelope, output, effect send):
// each of their controls is bound to one 16-bit word of the selected instrument's entry.
//
// A word is the control's value plus the binding's bias, truncated toward zero (a combo box's
// value is its item id, so its bias is -1; the pan knob's is +100); the control shows the word
// minus the bias, limited to its range or list.
//
// Slider moves write and send through the shared throttle, a combo box change writes and sends
// at once, updateFromDevice sets every control without notification. Message thread only.
class ZarvoSimpleModuleComponent : public ZarvoModuleComponent, public juce::ComboBox::Listener
{
public:
    struct ComboItem
    {
        const char* name;
        int id;
    };

    ZarvoSimpleModuleComponent (Zarvo& device, DataPart part, const juce::String& title,
                                std::vector<const char*> captions, int captionY, bool captionStrip);

    // Sets every control from the selected instrument's words without notification; sends
    // nothing. Without an entry nothing changes.
    void updateFromDevice() override;

    void paintContents (juce::Graphics& g) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    static constexpr juce::uint32 controlGrey = 0xff66696d;

protected:
    // Set-up and binding in one: style, bounds, colour, a read-only value box below, the range
    // with interval 1, this panel as listener; then added and made visible.
    void addKnob (juce::Slider& knob, juce::Rectangle<int> bounds, int boxWidth, double min, double max,
                  size_t offset, int bias = 0);
    void addVerticalSlider (juce::Slider& slider, juce::Rectangle<int> bounds, int boxWidth, double min, double max,
                            size_t offset);
    // The first item is the one selected at construction.
    void addTypeBox (juce::ComboBox& box, juce::Rectangle<int> bounds, std::initializer_list<ComboItem> items, size_t offset);

    // A slider of this panel is about to be written (also without an entry).
    virtual void sliderMoved (juce::Slider&) {}
    // updateFromDevice has set the controls.
    virtual void controlsRefreshed() {}

private:
    // The captions under the controls, in equal columns.
    std::vector<const char*> captions;
    int captionY;
    bool captionStrip;
};
