#pragma once

#include "LumoImageButton.h"
#include "ZarvoComboBox.h"
#include "ZarvoImageComponent.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoOnOffSlider.h"

#include <array>
#include <memory>

// The OSCILLATOR panel: chooses the selected instrument's sound and edits how it plays.
//
// The sound list does not write the record: a choice goes to the device as a set-oscillator
// command, and the device's own data part, downloaded again afterwards, brings the new sound
// back through the main window's refresh. The rest follows the sound's category: built-in
// samples show a picture, PITCH and REVERSE; the basic synth sounds show three oscillator tabs
// and waveform buttons, and PITCH and LEVEL edit the selected oscillator; user audio files add
// the LAUNCH list.
//
// Message thread only. The sound choice and the uploads block it while the device answers.
class ZarvoOscModuleComponent : public ZarvoModuleComponent,
                                public juce::ComboBox::Listener,
                                public juce::Button::Listener,
                                public juce::ChangeListener
{
public:
    explicit ZarvoOscModuleComponent (Zarvo& device);
    ~ZarvoOscModuleComponent() override;

    void paintContents (juce::Graphics& g) override;
    // The panel colour also tints the category picture and the selected oscillator's tab and
    // waveform button.
    void setColour (const juce::Colour& newColour) override;
    using ZarvoModuleComponent::setColour;

    // Sets every control from the selected instrument without sending anything; with no
    // selected instrument the panel stays as it is.
    void updateFromDevice() override;

    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateFromDevice(); }

    // Adds category `category`'s submenu to parent.
    void buildWaveformMenu (juce::PopupMenu& parent, int category);
    // Shows the view that the sound list's selected item asks for; other combos are ignored.
    void updateSoundCategory (juce::ComboBox* combo);
    // The selected oscillator 0-2 while the tabs are shown, else -1.
    int activeOscillatorTab() const;
    juce::PopupMenu buildWaveShapeMenu (int oscillator);
    static void setWaveShapeImage (LumoImageButton& button, int waveShapeId);
    static int soundCategoryOf (int sound);

    static constexpr int offItemId = 539;
    static constexpr int firstAudioFileItemId = 540;   // + the file's number in the device's list

protected:
    // Runs the wave shape popup next to the button; 0 when dismissed.
    virtual int showWaveShapeMenu (juce::PopupMenu& menu, juce::Component& target);

    // Protected so that tests can reach them through a subclass.
    ZarvoImageComponent icon;
    ZarvoComboBox soundCombo;
    juce::Slider pitchSlider;
    ZarvoOnOffSlider onOffSlider;
    ZarvoComboBox launchCombo;
    std::array<LumoImageButton, 3> waveButtons;
    std::array<LumoImageButton, 3> tabButtons;
    // The "Audio File" submenu; built at the first refresh and again whenever the device's audio
    // file lists have changed since.
    std::unique_ptr<juce::PopupMenu> audioFileMenu;

private:
    static constexpr const char* audioFileMenuName = "Audio File";

    void buildSoundList();
    void buildAudioFileMenu();
    // Binds the two knobs to the view shown (the sample's pitch and REVERSE, or the selected
    // oscillator's pitch and LEVEL), gives them its ranges and sets them from the record.
    void showKnobs();
    // Selects the device's sound number in the list; an audio file that the lists cannot name
    // selects nothing and shows the placeholder.
    void selectSound (int soundNumber);
    int audioFileItemFor (int activeFileNumber) const;
    void selectTab (int index);
    void chooseWaveShape (int oscillator, int waveShapeId);
    int selectedSoundIndex() const { return soundCombo.getSelectedId() - 1; }

    // The sound shown is an audio file that no list names; the list then selects nothing.
    bool unlistedAudioFile = false;
    // The lists the audio file menu was built from.
    std::vector<AudioFileEntry> menuFiles, menuActiveFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoOscModuleComponent)
};
