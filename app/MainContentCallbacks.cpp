// What the main window's own controls do: each edit is written into the current record and sent.
#include "MainContentComponent.h"
#include "Zarvo.h"
#include "ZarvoColourIds.h"
#include "ZarvoInstrumentListComponent.h"
#include "ZarvoPatternListComponent.h"

#include <utility>

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    applyLayoutChoice (box);

    if (box == &autosaveCombo)
    {
        chooseAutosave (box->getSelectedId() == 2);
    }
    else if (box == &instrumentCountCombo)
    {
        const int pattern = device.resolvePatternIndex (-1);
        if (pattern < 0)
            return;
        // The count is stored as the index of its item: 0 for 32 instruments up to 5 for one.
        const auto count = (uint8_t) juce::jmax (0, box->indexOfItemId (box->getSelectedId()));
        device.edit (PartRef::data (pattern), offsetof (_DATA_PATTERN_BODY, instrumentCount), &count, 1, DataPart::PatternSettings);
    }
    else if (! rhythmBindings.edit (box).bound)
    {
        instrumentBindings.edit (box);
    }

    if (box == &stepQuantizeCombo)
        applyLastStep();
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
    // The copy's autosave byte follows once the device took the mode; a refusal is named in the
    // error list, and the refresh that follows shows what the device holds.
    device.sendEditMode (code);
    // A refresh during the prompt showed the record as it was; show what was chosen.
    autosaveCombo.setSelectedId (off ? 2 : 1, juce::dontSendNotification);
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
    if (slider == &velocityStepper.slider)
        pianoRoll.setVelocity ((int) slider->getValue());
    else if (slider == &sideStepper.slider || slider == &bottomStepper.slider)
    {
        // Without a variation the two have no field to write.
        if (variationHasValues())
            variationBindings.edit (slider);
    }
    else
        rhythmBindings.edit (slider);

    if (slider == &lastStepStepper.slider)
        applyLastStep();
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
            // What the user lost has been shown now: those texts may go at the next connection.
            device.errorsSeen();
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
    content->setColour (ZarvoColourIds::listBoxBackground, juce::Colour (0xff262626));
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
