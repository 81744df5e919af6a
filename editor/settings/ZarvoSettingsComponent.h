#pragma once

#include "LumoImageButton.h"
#include "RingSettingsMap.h"
#include "ZarvoBackgroundPicture.h"
#include "ZarvoComboBox.h"
#include "ZarvoImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <vector>

class Zarvo;

// The pad and MIDI settings overlay: covers the whole 1149 x 700 content with a drawing of the
// device; a click on a knob, button or pad shows that control's MIDI settings in lists, and the
// accelerometer and aftertouch lists are always shown. Every choice is written at once into the
// device object's settings block and the whole block is sent. Until the block came from the
// device in this run the lists show no value and take no choice.
//
// The owner creates it, places it and keeps it; the close button only takes it off its parent.
// Every choice is sent: the device object queues the upload behind what runs, and an upload
// already waiting takes the block as it is when its turn comes, so the last choice always goes.
//
// Message thread only. The settings block is shared with the download on the MIDI input thread,
// so it is read and written here under the block's mutex.
class ZarvoSettingsComponent : public juce::Component,
                                public juce::ComboBox::Listener,
                                public juce::Button::Listener
{
public:
    using SettingsControl = zarvo::settings::SettingsControl;

    explicit ZarvoSettingsComponent (Zarvo& device);
    ~ZarvoSettingsComponent() override;

    // Selects the item (0-54) and shows its name, its lists and its settings from the device;
    // any other number changes nothing.
    void showItem (int item);
    // Sets every list from the copy's block, once it came from the device in this run; until then
    // every list is blank and disabled.
    void loadFromDevice();

    // The same on a block of zarvo::settings::blockSize bytes: the device-wide lists and those of
    // the selected item's kind. A byte out of its list's range selects nothing.
    void loadFrom (const uint8_t* block);
    // The list's choice as an edit of its byte for the selected item; false (nothing written) when
    // the item's kind has no byte for the list, the list has nothing selected or the copy refused.
    bool storeControl (SettingsControl control) const;

    // The first item whose area contains the point, or zarvo::settings::itemCount for none.
    int itemAt (juce::Point<float> position) const;
    int getSelectedItem() const noexcept { return selectedItem; }
    int getHoveredItem() const noexcept { return hoveredItem; }
    juce::ComboBox& listFor (SettingsControl control) { return *lists[(size_t) control]; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    LumoImageButton closeButton;
    juce::Label itemLabel;
    ZarvoImageComponent midiValueBackground, minMaxBackground, xAxisImage, yAxisImage;
    ZarvoComboBox itemChannelCombo, messageTypeCombo;
    std::array<ZarvoComboBox, 3> valueCombos;   // right, middle, left
    ZarvoComboBox xChannelCombo, yChannelCombo, xControllerCombo, yControllerCombo, xMinimumCombo, yMinimumCombo;
    ZarvoComboBox aftertouchSensitivityCombo, aftertouchMinimumCombo;

private:
    void showKindControls (zarvo::settings::SettingsOwner kind);
    // The frame drawn around a value list while it shows, as the background frames the others.
    static juce::Rectangle<float> frameAround (const juce::Component& list);
    void repaintItem (int item);
    // A minimum means nothing while its controller is off.
    void updateMinimumLists();
    std::array<juce::Component*, 19> childrenInOrder();

    Zarvo& zarvo;
    ZarvoBackgroundPicture background;
    int selectedItem = 0;
    int hoveredItem = 0;
    std::vector<juce::Path> itemAreas;
    std::array<juce::ComboBox*, zarvo::settings::controlCount> lists {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoSettingsComponent)
};
