// What the main window's own controls do: each edit is written into the current record and sent.
#include "MainContentComponent.h"
#include "Zarvo.h"
#include "ZarvoColourIds.h"
#include "ZarvoInstrumentListComponent.h"
#include "ZarvoPatternListComponent.h"

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    applyLayoutChoice (box);
    const int id = box->getSelectedId();
    const int inst = currentInstrument();
    // The per-instrument arrays hold instruments 0 to 31; the 33rd has no byte there to write.
    const bool instrumentHasBytes = inst < PatternLimits::instrumentArraySize;

    if (box == &autosaveCombo)
    {
        const bool off = id == 2;
        uint8_t code = 0x7F;
        if (! off)
        {
            const bool save = askToSaveChanges ? askToSaveChanges()
                                               : juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Save changes",
                                                                                     "Would you like to save current changes?", "Save",
                                                                                     "Discard", this, nullptr);
            code = save ? 0x7E : 0x7D;
        }
        device.sendEditMode (code);
        if (auto* record = currentRecord())
            record->data.autosave = off ? 0 : 1;
        return;
    }

    if (box == &barLengthCombo || box == &quantizeCombo || box == &durationCombo || box == &stepQuantizeCombo)
    {
        if (auto* rhythm = currentRhythm())
        {
            const auto value = (uint8_t) (id - 1);
            if (box == &barLengthCombo)
                rhythm->barLength = value;
            else if (box == &quantizeCombo)
                rhythm->quantize = value;
            else if (box == &durationCombo)
                rhythm->duration = value;
            else
                rhythm->stepQuantize = value;
            device.sendRhythmPattern();
        }
        if (box == &stepQuantizeCombo)
            applyLastStep();
        return;
    }

    auto* record = currentRecord();
    if (record == nullptr)
        return;
    auto& data = record->data;

    if (box == &instrumentCountCombo)
    {
        data.instrumentCount = (uint8_t) juce::jmax (0, box->indexOfItemId (id));
        device.sendDataPattern (DataPart::PatternSettings);
    }
    else if (box == &channelCombo && instrumentHasBytes)
    {
        data.midiChannel[inst] = (uint8_t) (id - 1);
        device.sendDataPattern (DataPart::InstrumentSettings);
    }
    else if (box == &variationCombo && instrumentHasBytes)
    {
        data.variation[inst] = (uint8_t) (id - 1);
        device.sendDataPattern (DataPart::InstrumentSettings);
    }
}

void MainContentComponent::sliderValueChanged (juce::Slider* slider)
{
    const double value = slider->getValue();

    if (slider == &velocityStepper.slider)
    {
        pianoRoll.setVelocity ((int) value);
        return;
    }

    if (slider == &sideStepper.slider || slider == &bottomStepper.slider)
    {
        auto* record = currentRecord();
        const int inst = currentInstrument();
        if (record == nullptr || inst >= PatternLimits::instrumentArraySize)
            return;
        auto& data = record->data;
        const bool side = slider == &sideStepper.slider;
        if (data.variation[inst] == 1)
            (side ? data.sidePitchVariation : data.bottomPitchVariation)[inst] = (uint8_t) (int) (value + 12);
        else if (data.variation[inst] == 2)
            (side ? data.sideLevelVariation : data.bottomLevelVariation)[inst] = (uint8_t) (int) (value + 100);
        else
            return;
        device.sendDataPattern (DataPart::InstrumentSettings);
        return;
    }

    auto* rhythm = currentRhythm();
    if (slider == &swingStepper.slider && rhythm != nullptr)
    {
        rhythm->swing = (int8_t) (int) value;
        device.sendRhythmPattern();
    }
    else if (slider == &tempoStepper.slider && rhythm != nullptr)
    {
        rhythm->tempo.set ((int16_t) (int) (value * 10.0));
        device.sendRhythmPattern();
    }
    else if (slider == &lastStepStepper.slider)
    {
        if (rhythm != nullptr)
        {
            rhythm->lastStep = (uint8_t) ((int) value - 1);
            device.sendRhythmPattern();
        }
        applyLastStep();
    }
}

void MainContentComponent::sliderDragEnded (juce::Slider* slider)
{
    if (slider == &sideStepper.slider || slider == &bottomStepper.slider)
        device.sendDataPatternLater (DataPart::InstrumentSettings);
    else
        device.sendRhythmPatternLater();
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button == &settingsButton)
    {
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
        {
            std::vector<std::string> errors;
            device.getErrors (errors);
            juce::String message;
            for (auto& e : errors)
                message << juce::String (juce::CharPointer_UTF8 (e.c_str())) << "\n";
            const juce::String title = errors.empty() ? juce::String (device.getLastError()) : juce::String ("Errors:");
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message);
            return;
        }
        settingsOverlay = std::make_unique<ZarvoSettingsComponent> (device);
        settingsOverlay->setBounds (getLocalBounds());
        addAndMakeVisible (*settingsOverlay);
        settingsOverlay->toFront (false);
    }
    else if (button == &patternNameButton)
    {
        stopButton.triggerClick();
        openListWindow (new ZarvoPatternListComponent (device), "PATTERN LIST", patternListWindow);
    }
    else if (button == &instrumentListButton)
    {
        openListWindow (new ZarvoInstrumentListComponent (device, instrumentCountCombo.getSelectedId()), "INSTRUMENT LIST",
                        instrumentListWindow);
    }
    else if (button == &playButton)
    {
        device.sendTransport (0);
    }
    else if (button == &stopButton)
    {
        device.sendTransport (1);
        playButton.setToggleState (false, juce::dontSendNotification);
    }
}

void MainContentComponent::openListWindow (juce::Component* content, const juce::String& title,
                                           juce::Component::SafePointer<juce::DialogWindow>& holder)
{
    content->setColour (0x1002800, juce::Colour (0xff262626));
    if (auto* list = dynamic_cast<juce::ListBox*> (content))
        list->setMouseMoveSelectsRows (true);
    content->setSize (351, 648);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (0xff262626);
    options.componentToCentreAround = &arpPanel;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    holder = options.launchAsync();

    if (auto* window = holder.getComponent())
    {
        window->setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
        window->setColour (ZarvoColourIds::documentWindowText, juce::Colour (0xff1c1c1c));
    }
}

void MainContentComponent::handleNoteOn (juce::MidiKeyboardState*, int, int note, float)
{
    device.sendNote ((uint8_t) note, currentInstrument(), (uint8_t) (int) velocityStepper.slider.getValue());
}

void MainContentComponent::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    device.sendNote ((uint8_t) note, currentInstrument(), 0);
}
