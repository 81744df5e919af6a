#pragma once

#include "LumoImageButton.h"
#include "ZarvoComboBox.h"
#include "ZarvoModuleComponent.h"

#include <memory>
#include <vector>

class ZarvoModSettingsComponent;

// One of the six modulation slots of the selected instrument: picks the source of destination
// k (off, LFO1, LFO2, envelope, after-touch) and opens the settings editor of that source.
// Grey, titled "MODULATION" and without edit button while the source is off.
//
// The third slot (destination 2) modulates the insert effect: the insert effect panel tells it
// the effect through updateModCaption, which renames it and disables it for effects that have
// nothing to modulate.
//
// Message thread only.
class ZarvoModModuleComponent : public ZarvoModuleComponent, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr int destinationCount = 6;
    static constexpr int effectDestination = 2;

    ZarvoModModuleComponent (Zarvo& device, int destination);
    ~ZarvoModModuleComponent() override;

    // Sets the source list from the selected instrument, without sending; closes a settings editor
    // opened for an instrument that is no longer selected.
    void updateFromDevice() override;
    // With this panel's source list: title, frame and edit button follow the source. With the
    // insert effect list (destination 2 only): the destination's name and whether it can be
    // modulated follow the effect; the stored source is left as it is.
    void updateModCaption (juce::ComboBox* combo);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* combo) override;

    int getDestination() const noexcept { return destination; }
    const juce::String& getDestinationName() const noexcept { return destinationName; }

    // The settings editor for the source shown now; buttonClicked opens it in a call-out box.
    std::unique_ptr<ZarvoModSettingsComponent> makeSettingsEditor();

    // For the tests.
    juce::ComboBox& getSourceCombo() noexcept { return sourceCombo; }
    juce::Button& getEditButton() noexcept { return editButton; }

protected:
    // Shows the editor in a call-out box that owns it, pointing at the edit button.
    virtual void showSettingsEditor (std::unique_ptr<ZarvoModSettingsComponent> editor);

private:
    const int destination;
    ZarvoComboBox sourceCombo;
    LumoImageButton editButton;
    juce::String destinationName;
    // The editors opened here and still open.
    std::vector<juce::Component::SafePointer<ZarvoModSettingsComponent>> openEditors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoModModuleComponent)
};
