#include "ZarvoInstrumentListComponent.h"

#include "ZarvoLedPalette.h"
#include "ZarvoListCommands.h"
#include "ZarvoListSupport.h"
#include "ZarvoTypeface.h"

using namespace ZarvoListSupport;

namespace
{
const juce::Colour lastInstrumentSwatch { 0xffffffff };
} // namespace

ZarvoInstrumentListComponent::ZarvoInstrumentListComponent (Zarvo& device, int count)
    : zarvo (device), instrumentCount (juce::jlimit (0, PatternLimits::instrumentArraySize, count))
{
    setUpRowButton (swapButton, "SWAP", *this, *this, true);
    setUpRowButton (eraseButton, "ERASE", *this, *this, true);
    setUpRowButton (copyButton, "COPY", *this, *this, true);
    setUpRowButton (pasteButton, "PASTE", *this, *this, false);
    setUpRowButton (cancelButton, "CANCEL", *this, *this, false);
    setRowHeight (listRowHeight);

    zarvo.collectInstrumentNames (names);   // reads the record under the store's lock
    zarvo.addListener (this);
    setModel (this);
}

ZarvoInstrumentListComponent::~ZarvoInstrumentListComponent()
{
    stopListening();
    cancelPendingUpdate();
    setModel (nullptr);
}

void ZarvoInstrumentListComponent::stopListening()
{
    // Waits for a running broadcast, so nothing arrives after this.
    zarvo.removeListener (this);
}

int ZarvoInstrumentListComponent::getNumRows()
{
    return (int) names.size();
}

int ZarvoInstrumentListComponent::colourIndexOf (int row)
{
    int index;
    {
        // The device object writes the record from its workers.
        auto lock = zarvo.lockStore();
        index = zarvo.instrumentColourIndex ((uint8_t) row);
    }
    return juce::jlimit (0, ZarvoConstants::ledPaletteSize - 1, index);
}

void ZarvoInstrumentListComponent::paintListBoxItem (int row, juce::Graphics& g, int, int, bool rowIsSelected)
{
    if (row < 0 || row >= getNumRows())
        return;

    if (rowIsSelected)
        g.fillAll (isInPasteMode() ? pasteRowColour : selectedRowColour);

    // Squares mark the 32 pads, filled for those in use; the 33rd instrument has none.
    if (row < lastRow)
    {
        g.setColour (markColour);
        g.drawRect (juce::Rectangle<float> (4.0f, 4.0f, 12.0f, 12.0f), 1.0f);
        if (row < instrumentCount)
            g.fillRect (6, 6, 8, 8);
    }

    g.setColour (row < lastRow ? ledPalette()[(size_t) colourIndexOf (row)] : lastInstrumentSwatch);
    g.fillRect (22, 1, 16, 17);

    g.setFont (makeFont (18.0f));
    g.setColour (rowIsSelected ? selectedTextColour : textColour);
    g.drawText (paddedNumber (row + 1, 2), 24, 0, 25, listRowHeight, textJustification, false);
    g.drawText (displayName (names[(size_t) row]), 47, 0, 200, listRowHeight, textJustification, false);
}

juce::Component* ZarvoInstrumentListComponent::refreshComponentForRow (int, bool, juce::Component* existing)
{
    // Every row is painted; no row component is ever handed out.
    jassert (existing == nullptr);
    juce::ignoreUnused (existing);
    return nullptr;
}

bool ZarvoInstrumentListComponent::isSelectable (int row) const
{
    return row >= 0 && row < (int) names.size() && (row < instrumentCount || row == lastRow);
}

void ZarvoInstrumentListComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Rows of instruments not in use only move the selection.
    if (! isSelectable (row))
        return;
    zarvo.selectInstrument ((uint8_t) row);
    if (isInPasteMode())
        setPasteMode (false);
}

void ZarvoInstrumentListComponent::selectedRowsChanged (int)
{
    placeButtons();
}

void ZarvoInstrumentListComponent::listWasScrolled()
{
    placeButtons();
}

void ZarvoInstrumentListComponent::placeButtons()
{
    int r = getSelectedRow();
    if (r == lastRow)
        r = -1;
    const int y = r * listRowHeight - getViewport()->getViewPositionY();
    swapButton.setBounds (200, y, 40, listRowHeight);
    copyButton.setBounds (240, y, 40, listRowHeight);
    pasteButton.setBounds (240, y, 40, listRowHeight);
    eraseButton.setBounds (280, y, 40, listRowHeight);
    cancelButton.setBounds (280, y, 50, listRowHeight);
}

void ZarvoInstrumentListComponent::setPasteMode (bool on)
{
    eraseButton.setVisible (! on);
    copyButton.setVisible (! on);
    swapButton.setVisible (! on);
    pasteButton.setVisible (on);
    cancelButton.setVisible (on);
    repaintRow (getSelectedRow());
}

void ZarvoInstrumentListComponent::instrumentNamesChanged (std::vector<std::string>* newNames)
{
    if (newNames == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        pendingNames = *newNames;
    }
    triggerAsyncUpdate();
}

void ZarvoInstrumentListComponent::handleAsyncUpdate()
{
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        names.swap (pendingNames);
        pendingNames.clear();
    }
    updateContent();
    repaint();
}

juce::String ZarvoInstrumentListComponent::numberAndName (int row) const
{
    return paddedNumber (row + 1, 2) + " " + displayName (names[(size_t) row]);
}

void ZarvoInstrumentListComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        setPasteMode (false);
        return;
    }

    // The 33rd row carries no buttons, so no command acts on it.
    const int s = getSelectedRow();
    if (s < 0 || s >= lastRow || s >= getNumRows())
        return;

    if (button == &swapButton)
        swapPressed (s);
    else if (button == &eraseButton)
        erasePressed (s);
    else if (button == &copyButton)
    {
        sourceRow = s;
        setPasteMode (true);
    }
    else if (button == &pasteButton)
        pastePressed (s);
}

void ZarvoInstrumentListComponent::swapPressed (int s)
{
    if (eraseButton.isVisible())
    {
        sourceRow = s;
        copyButton.setVisible (false);
        eraseButton.setVisible (false);
        cancelButton.setVisible (true);
        repaintRow (s);
        return;
    }

    const int source = sourceRow;
    if (source < 0 || source >= getNumRows())
    {
        leaveSwapMode();
        return;
    }
    auto prompt = ZarvoListPrompt::confirmation ("Swap INST", "Are you sure you want to swap " + numberAndName (s) + " with " + numberAndName (source), "Yes");
    SafePointer<ZarvoInstrumentListComponent> safe (this);
    const int answer = runAlert (prompt);
    // The modal loop may have seen the list closed.
    if (safe == nullptr)
        return;
    if (answer == confirmed)
        sendSwapInstrument (zarvo, s, source);
    leaveSwapMode();
}

void ZarvoInstrumentListComponent::leaveSwapMode()
{
    copyButton.setVisible (true);
    eraseButton.setVisible (true);
    cancelButton.setVisible (false);
    repaintRow (getSelectedRow());
}

void ZarvoInstrumentListComponent::erasePressed (int s)
{
    auto prompt = ZarvoListPrompt::confirmation ("Erase INST", "Are you sure you want to erase " + numberAndName (s), "OK");
    SafePointer<ZarvoInstrumentListComponent> safe (this);
    const int answer = runAlert (prompt);
    if (safe != nullptr && answer == confirmed)
        sendEraseInstrument (zarvo, s);
}

void ZarvoInstrumentListComponent::pastePressed (int s)
{
    const int source = sourceRow;
    if (source < 0 || source >= getNumRows())
    {
        setPasteMode (false);
        return;
    }
    auto prompt = ZarvoListPrompt::confirmation ("Copy INST", "Are you sure you want to copy " + numberAndName (source) + " to " + numberAndName (s), "Yes");
    SafePointer<ZarvoInstrumentListComponent> safe (this);
    const int answer = runAlert (prompt);
    if (safe == nullptr)
        return;
    if (answer == confirmed)
        sendCopyInstrument (zarvo, source, s);
    setPasteMode (false);
}

int ZarvoInstrumentListComponent::runAlert (ZarvoListPrompt& prompt)
{
    return runModally (prompt);
}
