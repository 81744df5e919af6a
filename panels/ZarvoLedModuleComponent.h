#pragma once

#include "ZarvoCallOutTarget.h"
#include "ZarvoColorPickerComponent.h"
#include "ZarvoComboBox.h"
#include "ZarvoModuleComponent.h"

#include <memory>
#include <vector>

// "LED SETTINGS": the selected instrument's LED colour (a round button that opens the colour
// picker in a call-out box) and its LED animation. A picked colour is written, uploaded with the
// instrument settings part and announced to the panel's listeners.
//
// The LED arrays of a pattern have entries for instruments 0 to 31 only. While instrument 32 is
// selected both controls are disabled, the animation box shows no item, and nothing is written
// or sent: the byte after each array belongs to other data.
//
// A picker edits the instrument it was opened for: when the selection moves while it is open,
// it closes at the next refresh, and a pick made before that is dropped.
//
// Message thread only.
class ZarvoLedModuleComponent : public ZarvoModuleComponent,
                                public juce::ComboBox::Listener,
                                public juce::Button::Listener,
                                public juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The palette index just picked, 0 to 31, or 32 when the colour was cleared.
        virtual void ledColourChanged (int colourIndex) = 0;
    };

    explicit ZarvoLedModuleComponent (Zarvo& device);
    ~ZarvoLedModuleComponent() override;

    // A null pointer or one already registered is ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Sets the animation box from the current record, without notification; the colour button
    // gets its colour through setColour. Closes the pickers of an instrument no longer selected.
    void updateFromDevice() override;

    // The panel colour, also shown by the colour button (brighter when hovered, darker pressed).
    void setColour (const juce::Colour& newColour) override;
    using ZarvoModuleComponent::setColour;

    void paintContents (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ShapeButton& getColourButton() noexcept { return colourButton; }
    juce::ComboBox& getAnimationBox() noexcept { return animationBox; }

    static constexpr int pickerWidth = 198;
    static constexpr int pickerHeight = 102;
    static constexpr uint32_t captionColour = 0xff555555;

protected:
    // Shows the picker pointing at the colour button; the call-out box owns it and deletes it
    // when it closes.
    virtual void showPicker (std::unique_ptr<ZarvoColorPickerComponent> picker);

private:
    bool selectedInstrumentHasLed() const;
    void tellListeners (int colourIndex);

    struct OpenPicker
    {
        juce::Component::SafePointer<ZarvoColorPickerComponent> picker;
        ZarvoCallOutTarget target;
    };
    // The pickers still open and the instruments they were opened for. A panel that goes first
    // stops listening to them.
    std::vector<OpenPicker> openPickers;

    juce::ShapeButton colourButton;
    ZarvoComboBox animationBox;
    std::vector<Listener*> ledListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoLedModuleComponent)
};
