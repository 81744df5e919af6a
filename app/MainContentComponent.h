#pragma once

#include "LumoImageButton.h"
#include "LumoTextButton.h"
#include "ZarvoBackgroundFocus.h"
#include "ZarvoBackgroundPicture.h"
#include "ZarvoComboBox.h"
#include "ZarvoImageComponent.h"
#include "ZarvoListener.h"
#include "ZarvoStepperSlider.h"
#include "ZarvoViewport.h"
#include "ZarvoBindingTable.h"

#include "ZarvoBarComponent.h"
#include "ZarvoMidiKeyboard.h"
#include "ZarvoPRVRuler.h"
#include "ZarvoPianoRollView.h"
#include "ZarvoRingComponent.h"
#include "ZarvoSettingsComponent.h"

#include "ZarvoAccelModuleComponent.h"
#include "ZarvoAccessModuleComponent.h"
#include "ZarvoAmpModuleComponent.h"
#include "ZarvoArpModuleComponent.h"
#include "ZarvoEffectModuleComponent.h"
#include "ZarvoFilterModuleComponent.h"
#include "ZarvoInsertModuleComponent.h"
#include "ZarvoLedModuleComponent.h"
#include "ZarvoModModuleComponent.h"
#include "ZarvoNoiseModuleComponent.h"
#include "ZarvoOscModuleComponent.h"
#include "ZarvoOutputModuleComponent.h"
#include "ZarvoScaleModuleComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>
#include <string_view>

class Zarvo;

// The whole content of the main window, 1149 x 700, over the background picture that carries
// every caption. It owns every control, view and panel of the window, keeps them in step with
// the device object (a change message brings refreshAll), and sends what the user does with the
// window's own controls. Each child is placed by resized() from the layout table, found there by
// its member name, which is also its component id.
//
// Threads: everything runs on the message thread, except the ZarvoListener operations, which
// arrive on the MIDI input thread, the device link thread or its delivery thread and hand their
// work to the message thread.
class MainContentComponent : public juce::Component,
                             public juce::ComboBox::Listener,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ChangeListener,
                             public ZarvoViewport::Listener,
                             public juce::MidiKeyboardStateListener,
                             public ZarvoLedModuleComponent::Listener,
                             public ZarvoListener
{
public:
    explicit MainContentComponent (Zarvo& device);
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Structure and scrolling.
    void viewportAreaChanged (ZarvoViewport*, const juce::Rectangle<int>& newVisibleArea) override;
    static void configureLabel (juce::Label&, float height, juce::Colour textColour, const juce::String& text);

    // The refresh path.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void refreshAll();
    // The current pattern's number and name.
    void refreshPatternName();
    // From the current pattern's record; nothing without one.
    void refreshPatternSettings();
    void refreshRhythmHeader();
    void recolour();
    void applyLayoutChoice (juce::ComboBox* box);
    void applyLastStep();

    // The device's reports.
    void positionChanged (uint16_t position) override;
    void patternDataChanged() override {}
    void patternNamesChanged (std::vector<std::string>* names) override;
    void instrumentSelected (uint8_t instrument) override;
    void transportChanged (int value) override;
    void ledColourChanged (int colourIndex) override;

    // What the window's own controls do.
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    // The answers of the save prompt. A prompt that ends without a button (the program quits,
    // the window goes) answers none of them, so Discard cannot share the framework's 0.
    enum SavePromptResult
    {
        savePromptNoAnswer = 0,
        savePromptSave = 1,
        savePromptDiscard = 2,
    };

    // The children, in construction order.
    Zarvo& device;
    ZarvoBackgroundPicture background;

    std::unique_ptr<ZarvoSettingsComponent> settingsOverlay;
    ZarvoImageComponent midiLabelImage, bottomSideLabelImage;
    LumoTextButton patternNameButton;
    juce::Label patternNumberLabel;
    juce::Component::SafePointer<juce::DialogWindow> patternListWindow;
    ZarvoComboBox autosaveCombo, barLengthCombo, quantizeCombo;
    ZarvoStepperSlider swingStepper;
    LumoImageButton settingsButton;
    ZarvoArpModuleComponent arpPanel;
    ZarvoAccelModuleComponent accelPanel;
    ZarvoRingComponent ring;
    ZarvoComboBox instrumentCountCombo;
    juce::TextButton instrumentListButton;
    juce::Component::SafePointer<juce::DialogWindow> instrumentListWindow;
    ZarvoStepperSlider tempoStepper, velocityStepper, lastStepStepper;
    ZarvoComboBox durationCombo, stepQuantizeCombo;
    ZarvoBarComponent barDisplay;
    LumoImageButton playButton, stopButton;
    juce::MidiKeyboardState keyboardState;
    ZarvoMidiKeyboard keyboard;
    ZarvoPianoRollView pianoRoll;
    ZarvoPRVRuler ruler;
    // The ruler's viewport scrolls too (under the mouse wheel): it tells, like the piano
    // roll's, so that the two always show the same bars.
    ZarvoViewport pianoRollViewport;
    juce::Viewport keyboardViewport;
    ZarvoViewport rulerViewport;
    juce::Label instrumentLabel, topInstrumentLabel;
    ZarvoComboBox channelCombo, variationCombo;
    ZarvoStepperSlider sideStepper, bottomStepper;
    ZarvoOscModuleComponent oscPanel;
    ZarvoNoiseModuleComponent noisePanel;
    ZarvoInsertModuleComponent insertPanel;
    ZarvoFilterModuleComponent filterPanel;
    ZarvoAmpModuleComponent ampPanel;
    ZarvoOutputModuleComponent outputPanel;
    ZarvoEffectModuleComponent effectSendPanel;
    ZarvoLedModuleComponent ledPanel;
    ZarvoAccessModuleComponent accessPanel;
    ZarvoScaleModuleComponent scalePanel;
    ZarvoModModuleComponent modPanels[6];

    // Every panel, in the order of a refresh.
    std::array<ZarvoModuleComponent*, 18> panels;

private:
    // The rhythm part's header; the selected instrument's channel and variation; and the side and
    // bottom values of its variation, whose arrays follow the variation chosen.
    ZarvoBindingTable rhythmBindings { device, DataPart::PatternSettings };
    ZarvoBindingTable instrumentBindings { device, DataPart::InstrumentSettings };
    ZarvoBindingTable variationBindings { device, DataPart::InstrumentSettings };

    // The parts of the current pattern that came from the device in this run show; the others
    // show no values and take no clicks.
    void showLoadedParts (bool dataLoaded, bool rhythmLoaded);
    // What the window shows: true once a part's values are shown, false while it shows none.
    bool showsData = false, showsRhythm = false;

    void configureHeader();
    void configureInstrumentControls();
    void configureSteps();
    void configureRoll();
    void configurePanels();
    void bindControls();
    void bindVariationSteppers (int variationId);
    bool variationHasValues() const;
    // The piano roll's viewport is taller once the roll outgrows its first width.
    int rollViewportHeight() const;
    // Adds a child under its member name, which finds its place in the layout table.
    void addPlaced (juce::Component& child, std::string_view id, bool visible = true);

    template <typename Fn>
    void onMessageThread (Fn&& fn);
    void openListWindow (juce::Component* content, const juce::String& title, juce::Component::SafePointer<juce::DialogWindow>& holder);
    void setSettingsPictures (const char* normal, int normalSize, const char* over, int overSize);
    void chooseAutosave (bool off);
    int runSavePrompt();
    uint8_t currentInstrument() const;

    // The keyboard rests with the window's background, not with a control nobody picked.
    ZarvoBackgroundFocus backgroundFocus { *this };

    // The instrument each sounding key's note-on went to, so that its note-off follows it there
    // even when the selection changed in between; -1 for a key not down. Message thread.
    std::array<int, 128> noteInstruments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
