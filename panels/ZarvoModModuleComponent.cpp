/*
 * Runs one modulation slot. The source list is bound to the selected instrument's source word for
 * this destination. updateModCaption keeps the title, frame, edit button and enabled state in line
 * with the source and, for destination 2, with the insert effect. The edit button builds a
 * settings editor for the current source and shows it in a call-out box. Each open editor is
 * tracked through a SafePointer so a refresh can close it once the selection moves.
 */
#include "ZarvoModModuleComponent.h"
#include "ZarvoModSettingsComponent.h"
#include "zarvo_pictures.h"

#include <algorithm>
#include <iterator>

namespace
{
const char* const title = "MODULATION";

// Source list ids are the stored source + 1.
const char* const sourceNames[] = { "OFF", "LFO1", "LFO2", "ENVELOPE", "AFTER TOUCH" };
constexpr int sourceCount = (int) std::size (sourceNames);
// Source 0 is stored for OFF, so OFF is list id 1.
constexpr int offId = 1;

const char* const modDestinationNames[ZarvoModModuleComponent::destinationCount] = {
    "PITCH MOD", "LEVEL MOD", "RATE MOD", "FREQ MOD", "AMP MOD", "PAN MOD",
};

// What destination 2 modulates for each insert effect list id 1 to 12 (12 is "Off").
struct EffectMod
{
    const char* name;
    bool enabled;
};
// Indexed by insert effect list id minus 1. For example, id 7 gives "<NO MOD>", and the slot is
// disabled.
const EffectMod effectModNames[] = {
    { "SAMPL MOD", true }, { "GAIN MOD", true },  { "RATE MOD", true },  { "RATE MOD", true },
    { "RATE MOD", true },  { "FREQ MOD", true },  { "<NO MOD>", false }, { "RATE MOD", true },
    { "<NO MOD>", false }, { "<NO MOD>", false }, { "<NO MOD>", false }, { "<NO MOD>", false },
};
constexpr int effectIdCount = (int) std::size (effectModNames);
// An effect list without a valid selection has nothing to modulate either.
constexpr EffectMod noEffectMod { "<NO MOD>", false };

} // namespace

// The destination is clamped before destinationName reads it. This depends on destination being
// declared before destinationName.
ZarvoModModuleComponent::ZarvoModModuleComponent (Zarvo& d, int dest)
    : ZarvoModuleComponent (d, (int) DataPart::Modulation, title, juce::Justification::centredLeft),
      destination (juce::jlimit (0, destinationCount - 1, dest)),
      destinationName (modDestinationNames[destination])
{
    for (int i = 0; i < sourceCount; ++i)
        sourceCombo.addItem (sourceNames[i], i + 1);
    sourceCombo.setSelectedId (offId, juce::dontSendNotification);
    addList (sourceCombo, { 0, 19, 75, 20 }, this);
    // Source words lie 2 bytes apart, so destination 3 uses modulationSources + 6. The -1 bias
    // stores list id 1 (OFF) as 0.
    bindings.bind (sourceCombo,
                   ZarvoBinding::instrumentWord (InstrumentEntryOffset::modulationSources + 2 * (size_t) destination, -1));

    const auto on = picture (BinaryData::ModEditBtn_On_png, BinaryData::ModEditBtn_On_pngSize);
    editButton.setStateImages (picture (BinaryData::ModEditBtn_Off_png, BinaryData::ModEditBtn_Off_pngSize),
                               picture (BinaryData::ModEditBtn_Hover_png, BinaryData::ModEditBtn_Hover_pngSize), on, on);
    // Clicking only opens the editor, so the button never stays in its on state.
    editButton.setClickingTogglesState (false);
    editButton.setBounds (60, 3, 13, 12);
    editButton.addListener (this);
    // Added hidden; it becomes visible only when a source other than OFF is shown.
    addChildComponent (editButton);

    // Grey until a source is chosen.
    setActive (false);
}

ZarvoModModuleComponent::~ZarvoModModuleComponent()
{
    sourceCombo.removeListener (this);
    editButton.removeListener (this);
}

void ZarvoModModuleComponent::updateFromDevice()
{
    // Stale editors close before the list shows the new instrument's source.
    for (auto& editor : openEditors)
        if (editor != nullptr)
            editor->closeIfSelectionMoved();

    // A source the list does not have shows none, as off.
    if (bindings.refresh (sourceCombo))
        updateModCaption (&sourceCombo);
}

void ZarvoModModuleComponent::updateModCaption (juce::ComboBox* combo)
{
    if (combo == nullptr)
        return;

    if (combo == &sourceCombo)
    {
        // An empty list (id 0) counts as OFF, as does id 1.
        const bool off = sourceCombo.getSelectedId() <= offId;
        const juce::String name = off ? juce::String (title) : destinationName;
        // Renames and repaints only on a change, not at every refresh.
        if (getName() != name)
        {
            setName (name);
            repaint();
        }
        setActive (! off);
        editButton.setVisible (! off);
        return;
    }

    // Effect list changes matter only to the slot that modulates the insert effect.
    if (destination != effectDestination)
        return;

    const int id = combo->getSelectedId();
    // Ids outside 1 to 12, including 0 for no selection, fall back to noEffectMod.
    const auto& mod = (id >= 1 && id <= effectIdCount) ? effectModNames[id - 1] : noEffectMod;
    destinationName = mod.name;
    sourceCombo.setEnabled (mod.enabled);
    // Also while inactive: the button is hidden then, and must not come back enabled for an
    // effect without modulation when a refresh shows a source.
    editButton.setEnabled (mod.enabled);
    // An inactive slot keeps its "MODULATION" title. The new name waits in destinationName until a
    // source is chosen.
    if (isActive())
    {
        setName (destinationName);
        repaint();
    }
}

void ZarvoModModuleComponent::comboBoxChanged (juce::ComboBox* combo)
{
    // The caption follows the list before the binding sends the edit.
    updateModCaption (combo);
    bindings.edit (combo);
}

void ZarvoModModuleComponent::buttonClicked (juce::Button* button)
{
    if (button != &editButton)
        return;
    auto editor = makeSettingsEditor();
    // Entries for editors that have already closed are pruned, so the list does not grow.
    openEditors.erase (std::remove_if (openEditors.begin(), openEditors.end(), [] (auto& e) { return e == nullptr; }),
                      openEditors.end());
    openEditors.emplace_back (editor.get());
    showSettingsEditor (std::move (editor));
}

std::unique_ptr<ZarvoModSettingsComponent> ZarvoModModuleComponent::makeSettingsEditor()
{
    // The editor takes the source shown now and keeps it for its whole life, even if the list
    // changes later.
    auto editor = std::make_unique<ZarvoModSettingsComponent> (device, destination, sourceCombo.getSelectedId());
    editor->setSize (189, 88);
    return editor;
}

void ZarvoModModuleComponent::showSettingsEditor (std::unique_ptr<ZarvoModSettingsComponent> editor)
{
    ZarvoCallOutTarget::launch (std::move (editor), editButton);
}
