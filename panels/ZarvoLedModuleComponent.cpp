/*
 * Runs the LED panel: a round colour button and an animation list, both tied to per-instrument
 * byte arrays of the pattern. A click on the button opens a colour picker and records it in
 * openPickers together with the selection it was opened for. When the picker reports a pick, the
 * colour byte is written and the panel's listeners are told, unless the selection has moved since.
 * updateFromDevice closes pickers for an instrument that is no longer selected, enables the
 * controls only for instruments with an LED entry, and refreshes the animation list.
 */
#include "ZarvoLedModuleComponent.h"
#include "ZarvoConstants.h"
#include "ZarvoTypeface.h"

#include <algorithm>

namespace
{
const char* const animationNames[] = { "OFF", "MOIRE", "FIREWORK", "CROSS", "CIRCULATION", "RAINBOW" };

// The two 32-entry arrays: the colour (0 none, 96 + palette index) and the animation (item id - 1).
const auto colourByte = ZarvoBinding::perInstrumentByte (DataPatternOffset::ledColour, 1, PatternLimits::instrumentArraySize);
// The -1 bias pairs list id 1 (OFF) with stored 0 and id 6 (RAINBOW) with stored 5.
const auto animationByte
    = ZarvoBinding::perInstrumentByte (DataPatternOffset::ledAnimation, 1, PatternLimits::instrumentArraySize, -1);
} // namespace

ZarvoLedModuleComponent::ZarvoLedModuleComponent (Zarvo& d)
    : ZarvoModuleComponent (d, (int) DataPart::InstrumentSettings, "LED SETTINGS", juce::Justification::centred),
      colourButton (juce::String(), juce::Colours::red, juce::Colours::darkred, juce::Colours::indianred)
{
    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, 12.0f, 12.0f);
    // The 12 by 12 circle matches the button's bounds, so the shape is neither resized nor given a
    // drop shadow.
    colourButton.setShape (circle, false, true, false);
    colourButton.setBounds (18, 36, 12, 12);
    colourButton.addListener (this);
    addAndMakeVisible (colourButton);

    // Ids start at 1 because a combo box id of 0 means no selection.
    int id = 1;
    for (auto* name : animationNames)
        animationBox.addItem (name, id++);
    // Set without notification, so building the panel writes nothing.
    animationBox.setSelectedId (1, juce::dontSendNotification);
    addList (animationBox, { 46, 33, 50, 16 }, this);
    bindings.bind (animationBox, animationByte);
}

ZarvoLedModuleComponent::~ZarvoLedModuleComponent()
{
    // Call-out boxes delete their pickers, which nulls these pointers. A picker still alive must
    // not call back into this panel after it is gone.
    for (auto& open : openPickers)
        if (open.picker != nullptr)
            open.picker->removeChangeListener (this);
}

void ZarvoLedModuleComponent::addListener (Listener* listener)
{
    // A listener is stored only once, so it is told only once about each pick.
    if (listener == nullptr || std::find (ledListeners.begin(), ledListeners.end(), listener) != ledListeners.end())
        return;
    ledListeners.push_back (listener);
}

void ZarvoLedModuleComponent::removeListener (Listener* listener)
{
    const auto it = std::find (ledListeners.begin(), ledListeners.end(), listener);
    if (it != ledListeners.end())
        ledListeners.erase (it);
}

bool ZarvoLedModuleComponent::selectedInstrumentHasLed() const
{
    // Indices at or past the array size have no LED entry in the pattern.
    return device.selectedInstrument() < PatternLimits::instrumentArraySize;
}

void ZarvoLedModuleComponent::updateFromDevice()
{
    // Stale pickers are closed before the pattern check, so they also close when no pattern
    // resolves.
    for (auto& open : openPickers)
        if (open.picker != nullptr && open.target.selectionMoved (device))
            ZarvoCallOutTarget::close (*open.picker);

    if (device.resolvePatternIndex (-1) < 0)
        return;

    const bool hasLed = selectedInstrumentHasLed();
    colourButton.setEnabled (hasLed);
    animationBox.setEnabled (hasLed);
    // When refresh sets no item, id 0 clears the list so it does not keep showing the previous
    // instrument's animation.
    if (! bindings.refresh (animationBox))
        animationBox.setSelectedId (0, juce::dontSendNotification);
}

void ZarvoLedModuleComponent::setColour (const juce::Colour& newColour)
{
    ZarvoModuleComponent::setColour (newColour);
    // The button uses the new colour at rest, 40% brighter when hovered and 40% darker when
    // pressed.
    colourButton.setColours (newColour, newColour.brighter (0.4f), newColour.darker (0.4f));
}

void ZarvoLedModuleComponent::paintContents (juce::Graphics& g)
{
    g.setColour (juce::Colour (captionColour));
    g.setFont (makeFont (15.0f));
    drawColumnCaptions (g, getWidth(), 20, { "COLOR", "ANIMATION" });
}

void ZarvoLedModuleComponent::buttonClicked (juce::Button* button)
{
    // The button is disabled without an LED entry, but a click made in code could still get here.
    if (button != &colourButton || ! selectedInstrumentHasLed())
        return;

    auto picker = std::make_unique<ZarvoColorPickerComponent>();
    const int index = device.instrumentColourIndex (device.selectedInstrument());
    // An index outside the palette leaves the picker's own default selection.
    if (index >= 0 && index < ZarvoConstants::ledPaletteSize)
        picker->setSelectedIndex (index);
    picker->addChangeListener (this);
    picker->setSize (pickerWidth, pickerHeight);

    // Entries whose picker has already been deleted are dropped first, so the list does not grow
    // with every click.
    openPickers.erase (std::remove_if (openPickers.begin(), openPickers.end(), [] (auto& p) { return p.picker == nullptr; }),
                       openPickers.end());
    // The raw pointer is recorded before ownership moves to the call-out box.
    openPickers.push_back ({ picker.get(), ZarvoCallOutTarget::ofSelection (device) });

    showPicker (std::move (picker));
}

void ZarvoLedModuleComponent::showPicker (std::unique_ptr<ZarvoColorPickerComponent> picker)
{
    ZarvoCallOutTarget::launch (std::move (picker), colourButton);
}

void ZarvoLedModuleComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only colour pickers are handled; any other broadcaster is ignored.
    auto* picker = dynamic_cast<ZarvoColorPickerComponent*> (source);
    if (picker == nullptr)
        return;

    // A pick for an instrument that is no longer selected is dropped, and its picker closes.
    const auto open = std::find_if (openPickers.begin(), openPickers.end(), [picker] (auto& p) { return p.picker == picker; });
    // A picker that is not in the list is not checked, and its pick is written.
    if (open != openPickers.end() && open->target.selectionMoved (device))
    {
        ZarvoCallOutTarget::close (*picker);
        return;
    }

    const int index = picker->getSelectedIndex();
    // The write goes out under the panel's own part, the instrument settings.
    write (colourByte, ledByteForPaletteIndex (index));
    tellListeners (index);
}

void ZarvoLedModuleComponent::tellListeners (int colourIndex)
{
    // Last registered first; a listener may remove itself or others on the way.
    for (int i = (int) ledListeners.size() - 1; i >= 0; --i)
    {
        // Clamps after removals. For example, with four listeners, listener 3 removes itself and
        // listener 2; the loop steps to 2, which is clamped to 1, the last one left.
        i = std::min (i, (int) ledListeners.size() - 1);
        if (i < 0)
            break;
        ledListeners[(size_t) i]->ledColourChanged (colourIndex);
    }
}

void ZarvoLedModuleComponent::comboBoxChanged (juce::ComboBox* box)
{
    // The binding stores the animation id through animationByte.
    bindings.edit (box);
}
