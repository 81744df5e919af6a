// What the main window's own controls do: each edit is written into the current record and sent.
#include "MainContentComponent.h"
#include "Zarvo.h"
#include "ZarvoColourIds.h"
#include "ZarvoInstrumentListComponent.h"
#include "ZarvoPatternListComponent.h"

#include <optional>
#include <utility>

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    applyLayoutChoice (box);
    const int id = box->getSelectedId();

    if (box == &autosaveCombo)
    {
        chooseAutosave (id == 2);
        return;
    }

    if (box == &barLengthCombo || box == &quantizeCombo || box == &durationCombo || box == &stepQuantizeCombo)
    {
        if (auto* rhythm = currentRhythm())
        {
            {
                auto lock = device.lockStore();
                const auto value = (uint8_t) (id - 1);
                if (box == &barLengthCombo)
                    rhythm->barLength = value;
                else if (box == &quantizeCombo)
                    rhythm->quantize = value;
                else if (box == &durationCombo)
                    rhythm->duration = value;
                else
                    rhythm->stepQuantize = value;
            }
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
    const int inst = currentInstrument();
    // The per-instrument arrays hold instruments 0 to 31; the 33rd has no byte there to write.
    const bool instrumentHasBytes = inst < PatternLimits::instrumentArraySize;

    std::optional<DataPart> part;
    {
        auto lock = device.lockStore();
        if (box == &instrumentCountCombo)
        {
            data.instrumentCount = (uint8_t) juce::jmax (0, box->indexOfItemId (id));
            part = DataPart::PatternSettings;
        }
        else if (box == &channelCombo && instrumentHasBytes)
        {
            data.midiChannel[inst] = (uint8_t) (id - 1);
            part = DataPart::InstrumentSettings;
        }
        else if (box == &variationCombo && instrumentHasBytes)
        {
            data.variation[inst] = (uint8_t) (id - 1);
            part = DataPart::InstrumentSettings;
        }
    }
    if (part)
        device.sendDataPattern (*part);
}

void MainContentComponent::chooseAutosave (bool off)
{
    uint8_t code = 0x7F;
    if (! off)
    {
        // The prompt runs a modal loop: a refresh may come and go, or the window with it.
        juce::Component::SafePointer<MainContentComponent> self (this);
        const int answer = runSavePrompt();
        if (self == nullptr || answer == savePromptNoAnswer)
            return;
        code = answer == savePromptSave ? 0x7E : 0x7D;
    }
    device.sendEditMode (code);
    // A refresh during the prompt showed the record as it was; show what was chosen.
    autosaveCombo.setSelectedId (off ? 2 : 1, juce::dontSendNotification);
    if (auto* record = currentRecord())
    {
        auto lock = device.lockStore();
        record->data.autosave = off ? 0 : 1;
    }
}

int MainContentComponent::runSavePrompt()
{
    juce::AlertWindow prompt ("Save changes", "Would you like to save current changes?", juce::MessageBoxIconType::NoIcon, this);
    prompt.addButton ("Save", savePromptSave, juce::KeyPress (juce::KeyPress::returnKey));
    prompt.addButton ("Discard", savePromptDiscard, juce::KeyPress (juce::KeyPress::escapeKey));
    return prompt.runModalLoop();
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
        {
            auto lock = device.lockStore();
            auto& data = record->data;
            const bool side = slider == &sideStepper.slider;
            if (data.variation[inst] == 1)
                (side ? data.sidePitchVariation : data.bottomPitchVariation)[inst] = (uint8_t) (int) (value + 12);
            else if (data.variation[inst] == 2)
                (side ? data.sideLevelVariation : data.bottomLevelVariation)[inst] = (uint8_t) (int) (value + 100);
            else
                return;
        }
        device.sendDataPattern (DataPart::InstrumentSettings);
        return;
    }

    auto* rhythm = currentRhythm();
    const bool lastStep = slider == &lastStepStepper.slider;
    if (rhythm != nullptr && (slider == &swingStepper.slider || slider == &tempoStepper.slider || lastStep))
    {
        {
            auto lock = device.lockStore();
            if (slider == &swingStepper.slider)
                rhythm->swing = (int8_t) (int) value;
            else if (slider == &tempoStepper.slider)
                rhythm->tempo.set ((int16_t) (int) (value * 10.0));
            else
                rhythm->lastStep = (uint8_t) ((int) value - 1);
        }
        device.sendRhythmPattern();
    }
    if (lastStep)
        applyLastStep();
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
    const auto inst = currentInstrument();
    if (juce::isPositiveAndBelow (note, (int) noteInstruments.size()))
        noteInstruments[(size_t) note] = inst;
    device.sendNote ((uint8_t) note, inst, (uint8_t) (int) velocityStepper.slider.getValue());
}

void MainContentComponent::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    // The note-off goes where the note-on went, whatever is selected now.
    int inst = currentInstrument();
    if (juce::isPositiveAndBelow (note, (int) noteInstruments.size()) && noteInstruments[(size_t) note] >= 0)
        inst = std::exchange (noteInstruments[(size_t) note], -1);
    device.sendNote ((uint8_t) note, (uint8_t) inst, 0);
}
