// How the main window keeps in step with the device object: the full refresh after every change
// message, the instrument colour, the layout rules, and the device's reports.
#include "MainContentComponent.h"
#include "MainLayout.h"
#include "Zarvo.h"
#include "ZarvoColourIds.h"
#include "ZarvoConstants.h"
#include "zarvo_pictures.h"

#include <cstring>

namespace
{
// Steps per bar by STEP QUANTIZE id (0: nothing selected).
constexpr int stepsPerBarTable[] = { 0, 32, 16, 24, 12 };
// Note lengths in quarter notes by DURATION id.
constexpr float noteLengthTable[] = { 0.0f, 0.125f, 0.1666f, 0.25f, 0.333f, 0.5f, 1.0f, 2.0f, 4.0f };

template <size_t N, typename T>
T lookup (const T (&table)[N], int id)
{
    return id >= 0 && (size_t) id < N ? table[id] : T {};
}
} // namespace

template <typename Fn>
void MainContentComponent::onMessageThread (Fn&& fn)
{
    // Never wait for the message thread here: it may be waiting for a reply that only this
    // thread can deliver.
    juce::Component::SafePointer<MainContentComponent> self (this);
    juce::MessageManager::callAsync ([self, fn = std::forward<Fn> (fn)]() mutable {
        if (self != nullptr)
            fn (*self);
    });
}

uint8_t MainContentComponent::currentInstrument() const { return device.selectedInstrument(); }

void MainContentComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &device)
        refreshAll();
    else if (source == &ring)
        recolour();
}

void MainContentComponent::refreshAll()
{
    const auto state = device.connectionState.load();
    switch (state)
    {
        case ConnectionState::Connected:
            setSettingsPictures (BinaryData::SettingsBtnCon_png, BinaryData::SettingsBtnCon_pngSize,
                                 BinaryData::SettingsBtnCon_Hover_png, BinaryData::SettingsBtnCon_Hover_pngSize);
            break;
        case ConnectionState::Connecting:
            setSettingsPictures (BinaryData::SettingsBtnLoading_png, BinaryData::SettingsBtnLoading_pngSize,
                                 BinaryData::SettingsBtnLoading_Hover_png, BinaryData::SettingsBtnLoading_Hover_pngSize);
            break;
        default:
            setSettingsPictures (BinaryData::SettingsBtn_png, BinaryData::SettingsBtn_pngSize, BinaryData::SettingsBtn_Hover_png,
                                 BinaryData::SettingsBtn_Hover_pngSize);
            break;
    }

    // Only what came from the device in this run is shown; a part that has just come shows at
    // once, also when the device went away before this refresh.
    const int pattern = device.resolvePatternIndex (-1);
    const bool dataLoaded = pattern >= 0 && device.hasBeenLoaded (PartRef::data (pattern));
    const bool rhythmLoaded = pattern >= 0 && device.hasBeenLoaded (PartRef::rhythm (pattern));
    const bool connected = state == ConnectionState::Connected;
    const bool showData = dataLoaded && (connected || ! showsData);
    const bool showRhythm = rhythmLoaded && (connected || ! showsRhythm);
    showLoadedParts (dataLoaded, rhythmLoaded);

    if (connected)
        refreshPatternName();
    if (showData)
        refreshPatternSettings();
    if (showRhythm)
        refreshRhythmHeader();
    if (showData)
    {
        for (auto* panel : panels)
            panel->updateFromDevice();
        ring.updateFromDevice();
        ring.showSelection (currentInstrument());
    }

    if (! connected && state != ConnectionState::Connecting)
    {
        ring.updateFromDevice();
        recolour();
        patternNameButton.setButtonText ("NO NAME");
    }
    settingsButton.repaint();
}

void MainContentComponent::showLoadedParts (bool dataLoaded, bool rhythmLoaded)
{
    showsData = dataLoaded;
    showsRhythm = rhythmLoaded;

    for (auto* panel : panels)
        panel->setLoaded (dataLoaded);
    ring.setLoaded (dataLoaded);
    for (auto* control : std::initializer_list<juce::Component*> { &instrumentCountCombo, &instrumentListButton, &channelCombo,
                                                                   &variationCombo, &sideStepper, &bottomStepper, &autosaveCombo })
        control->setEnabled (dataLoaded);
    for (auto* control : std::initializer_list<juce::Component*> { &tempoStepper, &swingStepper, &lastStepStepper, &barLengthCombo,
                                                                   &quantizeCombo, &durationCombo, &stepQuantizeCombo })
        control->setEnabled (rhythmLoaded);

    // Nobody has seen these values: the controls show none, and the refresh that brings the
    // part fills them in.
    if (! dataLoaded)
    {
        instrumentLabel.setText ({}, juce::dontSendNotification);
        topInstrumentLabel.setText ({}, juce::dontSendNotification);
        for (auto* box : { &instrumentCountCombo, &channelCombo, &variationCombo, &autosaveCombo })
            box->setSelectedId (0, juce::dontSendNotification);
        sideStepper.setVisible (false);
        bottomStepper.setVisible (false);
    }
    for (auto* stepper : { &tempoStepper, &swingStepper, &lastStepStepper })
        stepper->slider.setVisible (rhythmLoaded);
    if (! rhythmLoaded)
        for (auto* box : { &barLengthCombo, &quantizeCombo, &durationCombo, &stepQuantizeCombo })
            box->setSelectedId (0, juce::dontSendNotification);
}

void MainContentComponent::refreshPatternName()
{
    const int pattern = device.resolvePatternIndex (-1);
    if (pattern < 0)
        return;
    patternNumberLabel.setText (juce::String (pattern + 1).paddedLeft ('0', 3), juce::dontSendNotification);

    std::vector<std::string> names;
    device.getPatternNames (names);
    const auto name = (size_t) pattern < names.size() ? juce::String (juce::CharPointer_UTF8 (names[(size_t) pattern].c_str())) : juce::String ("NO NAME");
    patternNameButton.setButtonText (name.substring (0, 16));
}

void MainContentComponent::refreshPatternSettings()
{
    const int pattern = device.resolvePatternIndex (-1);
    if (pattern < 0)
        return;
    // A copy: the device object may replace the record meanwhile.
    const auto data = device.readRecord (pattern, [] (const PatternRecord& r) { return r.data; });
    const int inst = currentInstrument();

    // A user file missing from the active list has no name: the labels keep the number only.
    std::vector<std::string> soundNames;
    device.collectInstrumentNames (soundNames, true);
    const auto soundName = (size_t) inst < soundNames.size() ? juce::String (juce::CharPointer_UTF8 (soundNames[(size_t) inst].c_str()))
                                                              : juce::String();
    const auto text = juce::String::formatted ("%02d ", inst + 1) + soundName;
    instrumentLabel.setText (text, juce::dontSendNotification);
    topInstrumentLabel.setText (text, juce::dontSendNotification);

    // The per-instrument arrays cover instruments 0 to 31: the 33rd shows what it had. The
    // variation brings the side and bottom values of its own arrays.
    instrumentBindings.refresh();
    applyLayoutChoice (&variationCombo);

    autosaveCombo.setSelectedId (data.autosave != 0 ? 1 : 2, juce::dontSendNotification);

    ring.updateFromDevice();
    const int countIndex = data.instrumentCount;
    instrumentCountCombo.setSelectedId (countIndex < instrumentCountCombo.getNumItems() ? instrumentCountCombo.getItemId (countIndex) : 0,
                                        juce::dontSendNotification);
    // A refresh only shows: a selection beyond the pattern's count stays the device's, and the
    // ring, which has no segment for it, selects none.
    if (instrumentCountCombo.getSelectedId() > 0)
        ring.setCount (instrumentCountCombo.getSelectedId(), false);
    ring.showSelection (data.selectedInstrument);
}

void MainContentComponent::refreshRhythmHeader()
{
    // The header only; the notes are the piano roll's.
    if (! rhythmBindings.refresh())
        return;
    applyLayoutChoice (&durationCombo);
    applyLayoutChoice (&stepQuantizeCombo);   // with the bar length
    applyLastStep();
    pianoRoll.rebuildNotes();
}

void MainContentComponent::recolour()
{
    const auto c = ring.getSelectionColour();
    midiLabelImage.setColour (tintColourId, c);
    bottomSideLabelImage.setColour (tintColourId, c);
    // The sliders' value text takes its colour from there.
    for (auto* label : std::initializer_list<juce::Component*> { &instrumentLabel, &topInstrumentLabel, &velocityStepper.slider,
                                                                 &lastStepStepper.slider })
        label->setColour (ZarvoColourIds::labelText, c);
    durationCombo.setColour (ZarvoColourIds::comboBoxText, c);
    stepQuantizeCombo.setColour (ZarvoColourIds::comboBoxText, c);
    pianoRoll.setColour (ZarvoPianoRollView::upDownButtonArrowColourId, c);   // the fill of its notes
    for (auto* panel : panels)
        if (panel != &arpPanel && panel != &accelPanel)   // these two keep their own colour
            panel->setColour (c);
}

void MainContentComponent::applyLayoutChoice (juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    if (box == &barLengthCombo || box == &stepQuantizeCombo)
    {
        if (box == &stepQuantizeCombo)
        {
            const int steps = lookup (stepsPerBarTable, id);
            pianoRoll.setStepsPerBar (steps);
            ruler.setStepsPerBar (steps);
        }
        const int bars = barLengthCombo.getSelectedId();
        pianoRoll.setBars (bars);
        ruler.setBars (bars);
        if (bars >= 1 && bars <= 16)
            barDisplay.setBars (bars);
        int width = juce::jmax (256 * bars, 512);
        if (stepQuantizeCombo.getSelectedId() < 4)
            width *= 2;
        pianoRoll.setSize (width, pianoRoll.getHeight());
        ruler.setSize (width, ruler.getHeight());
        pianoRollViewport.setSize (pianoRollViewport.getWidth(), rollViewportHeight());
    }
    else if (box == &durationCombo)
    {
        pianoRoll.setNoteLength ((int) (lookup (noteLengthTable, id) * 960.0f));
    }
    else if (box == &variationCombo)
    {
        bindVariationSteppers (id);
        for (auto* stepper : { &sideStepper, &bottomStepper })
        {
            stepper->setVisible (id != 1);
            stepper->slider.setVisible (true);
            if (id == 2)
                stepper->slider.setRange (-12.0, 12.0, 1.0);
            else if (id == 3)
                stepper->slider.setRange (-100.0, 100.0, 1.0);
            else
                stepper->slider.setVisible (false);
        }
        // PITCH and LEVEL keep their values in arrays of their own: the steppers show those of the
        // variation now chosen, not what the other one left there, which a typed value clamped to
        // the new range could equal and so never be stored. Without a variation they keep theirs.
        if (variationHasValues())
            variationBindings.refresh();
    }
    else if (box == &instrumentCountCombo)
    {
        if (id > 0)
            ring.setCount (id);
    }
}

int MainContentComponent::rollViewportHeight() const
{
    return pianoRoll.getWidth() > zarvo::layout::find (zarvo::layout::mainLayout, "pianoRoll").w
               ? zarvo::layout::pianoRollViewportTallHeight
               : zarvo::layout::find (zarvo::layout::mainLayout, "pianoRollViewport").h;
}

void MainContentComponent::applyLastStep()
{
    const int steps = lookup (stepsPerBarTable, stepQuantizeCombo.getSelectedId());
    const int span = steps > 16 ? steps : 2 * steps;
    const int last = (int) lastStepStepper.slider.getValue();
    pianoRoll.setDisabledSteps (last, juce::jmax (0, span - last));
}

//==============================================================================
void MainContentComponent::positionChanged (uint16_t position)
{
    // Device ticks (120 a quarter note) to view ticks (960); the setters repaint on their own.
    const int ticks = (int) (position * 960.0 / 120.0);
    barDisplay.setPosition (ticks);
    pianoRoll.setPosition (ticks);
}

void MainContentComponent::patternNamesChanged (std::vector<std::string>* names)
{
    const auto index = (size_t) device.currentPattern.load();
    if (names == nullptr || index >= names->size())
        return;
    const auto name = juce::String (juce::CharPointer_UTF8 ((*names)[index].c_str())).substring (0, 16);
    onMessageThread ([name] (MainContentComponent& self) { self.patternNameButton.setButtonText (name); });
}

void MainContentComponent::instrumentSelected (uint8_t instrument)
{
    // The device's own choice: the device object has put it in the copy already, and it is
    // never sent back.
    onMessageThread ([instrument] (MainContentComponent& self) { self.ring.setSelected (instrument); });
}

void MainContentComponent::transportChanged (int value)
{
    onMessageThread ([value] (MainContentComponent& self) { self.playButton.setToggleState (value != 1, juce::dontSendNotification); });
}

void MainContentComponent::ledColourChanged (int colourIndex)
{
    const int selected = ring.getSelected();
    if (selected < 0 || selected >= ring.getCount() || colourIndex > ZarvoConstants::ledNoColour)
        return;
    ring.setLevel (selected, colourIndex);
    ring.sendChangeMessage();
    ring.repaint();
}
