#pragma once

#include "ZarvoComboBox.h"
#include "ZarvoImageComponent.h"
#include "ZarvoModuleComponent.h"

#include <array>
#include <set>

class ZarvoModModuleComponent;

// The selected instrument's insert effect: one of eleven effects or none, held in one of the
// pattern's four effect slots, and the effect's three parameters as knobs or lists whose
// captions change with the effect. Choosing an effect takes a free slot, "Off" releases it, and
// a fifth instrument is refused with a message.
//
// The controls show the device's own values for the effect type (Zarvo::effectTypeTable);
// every upload of this panel downloads that table again when it succeeds and then sends a
// change message, so the refresh shows what the device made of the edit.
//
// Message thread only.
class ZarvoInsertModuleComponent : public ZarvoModuleComponent, public juce::ComboBox::Listener
{
public:
    static constexpr int effectCount = 11;   // effect list ids 1 to 11 are stored types 0 to 10
    static constexpr int offId = 12;
    static constexpr int paramCount = 3;
    static constexpr int paramListCount = 2; // only parameters 1 and 2 can be lists

    explicit ZarvoInsertModuleComponent (Zarvo& device);
    ~ZarvoInsertModuleComponent() override;

    // The modulation slot whose name follows the effect (destination 2); not owned.
    void setEffectModPanel (ZarvoModModuleComponent* panel) { effectModPanel = panel; }

    // Shows the selected instrument's effect and the device's values for it, without sending.
    // Does nothing while a knob is being dragged, so the knob stays under the mouse.
    void updateFromDevice() override;
    // Shows the controls and captions of the effect the list shows; acts only for the effect list.
    void configureEffectControls (juce::ComboBox* combo);

    void paintContents (juce::Graphics& g) override;
    void setColour (const juce::Colour& newColour) override;
    using ZarvoModuleComponent::setColour;
    void comboBoxChanged (juce::ComboBox* combo) override;

    // "4/4 Insert effects are in use. ..." naming the first four of the instruments that hold a
    // slot (indices from 0, shown from 1).
    static juce::String allSlotsInUseText (const std::set<int>& users);

    // For the tests.
    juce::ComboBox& getEffectCombo() noexcept { return effectCombo; }
    juce::ComboBox& getParamCombo (int k) { return paramCombos[(size_t) juce::jlimit (0, paramListCount - 1, k)]; }
    juce::Slider& getParamKnob (int k) { return paramKnobs[(size_t) juce::jlimit (0, paramCount - 1, k)]; }

protected:
    // The modal message when all four slots are held by other instruments.
    virtual void showAllSlotsInUse (const juce::String& text);

private:
    ZarvoModModuleComponent* effectModPanel = nullptr;
    ZarvoImageComponent icon;
    ZarvoComboBox effectCombo;
    std::array<ZarvoComboBox, paramListCount> paramCombos;
    std::array<juce::Slider, paramCount> paramKnobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoInsertModuleComponent)
};
