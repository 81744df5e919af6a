#include "ZarvoPatternListComponent.h"

#include "ZarvoListCommands.h"
#include "ZarvoListSupport.h"
#include "ZarvoTypeface.h"

using namespace ZarvoListSupport;

namespace
{
constexpr int scrollAgainAfterMs = 100;
constexpr int stopTransport = 1;
} // namespace

ZarvoPatternListComponent::ZarvoPatternListComponent (Zarvo& device) : zarvo (device)
{
    setUpRowButton (eraseButton, "ERASE", *this, *this, true);
    setUpRowButton (copyButton, "COPY", *this, *this, true);
    setUpRowButton (renameButton, "RENAME", *this, *this, true);
    setUpRowButton (pasteButton, "PASTE", *this, *this, false);
    setUpRowButton (cancelButton, "CANCEL", *this, *this, false);
    setRowHeight (listRowHeight);

    // When the download fails the list stays empty.
    zarvo.getPatternNames (names);
    zarvo.addListener (this);
    setModel (this);
    highlightPattern (zarvo.currentPattern.load());
}

ZarvoPatternListComponent::~ZarvoPatternListComponent()
{
    stopListening();
    cancelPendingUpdate();
    setModel (nullptr);
}

void ZarvoPatternListComponent::stopListening()
{
    // Waits for a running broadcast, so nothing arrives after this.
    zarvo.removeListener (this);
}

int ZarvoPatternListComponent::getNumRows()
{
    return (int) names.size();
}

void ZarvoPatternListComponent::paintListBoxItem (int row, juce::Graphics& g, int, int, bool rowIsSelected)
{
    if (row < 0 || row >= getNumRows())
        return;

    const bool paste = isInPasteMode();
    if (rowIsSelected)
        g.fillAll (paste ? pasteRowColour : selectedRowColour);

    if (row == highlightedRow)
    {
        g.setColour (markColour);
        g.fillRect (4, 6, 8, 8);
    }

    g.setFont (makeFont (18.0f));
    g.setColour (rowIsSelected ? selectedTextColour : textColour);
    g.drawText (paddedNumber (row + 1, 3), 16, 0, 25, listRowHeight, textJustification, false);

    // The selected row previews what a paste would put there.
    const int shown = rowIsSelected && paste && copySource >= 0 && copySource < getNumRows() ? copySource : row;
    g.drawText (displayName (names[(size_t) shown]), 45, 0, 160, listRowHeight, textJustification, true);
}

juce::Component* ZarvoPatternListComponent::refreshComponentForRow (int, bool, juce::Component* existing)
{
    // Every row is painted; no row component is ever handed out.
    jassert (existing == nullptr);
    juce::ignoreUnused (existing);
    return nullptr;
}

void ZarvoPatternListComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    selectPatternRow (row);
}

void ZarvoPatternListComponent::selectedRowsChanged (int)
{
    placeButtons();
}

void ZarvoPatternListComponent::listWasScrolled()
{
    placeButtons();
}

void ZarvoPatternListComponent::placeButtons()
{
    // With nothing selected the row is -1, above the visible rows.
    const int y = getSelectedRow() * listRowHeight - getViewport()->getViewPositionY();
    eraseButton.setBounds (200, y, 40, listRowHeight);
    copyButton.setBounds (240, y, 40, listRowHeight);
    renameButton.setBounds (280, y, 50, listRowHeight);
    pasteButton.setBounds (240, y, 40, listRowHeight);
    cancelButton.setBounds (280, y, 50, listRowHeight);
}

void ZarvoPatternListComponent::selectPatternRow (int row)
{
    if (row < 0 || row >= getNumRows())
        return;

    zarvo.sendTransport (stopTransport);
    pickPattern (row, 0);

    if (isInPasteMode())
        setPasteMode (false);

    const int previous = highlightedRow;
    highlightedRow = row;
    repaintRow (row);
    repaintRow (previous);
}

void ZarvoPatternListComponent::pickPattern (int row, juce::uint32 giveUpAt)
{
    pendingPick = row;
    if (zarvo.setCurrentPattern (row) || ! zarvo.isOutputOpen())
    {
        pendingPick = -1;
        return;
    }
    // Refused while the device is busy, which it is for a moment after a command of this list
    // (the names come back): try again shortly, without holding up the window, for as long as
    // the exchanges ahead of it may take to end. A later pick replaces this one.
    const auto& t = zarvo.getTimings();
    const auto now = juce::Time::getMillisecondCounter();
    if (giveUpAt == 0)
        giveUpAt = now + (juce::uint32) (3 * t.busyPollCount * t.busyPollMs + 4 * t.replyTimeoutMs);
    if (now >= giveUpAt)
    {
        pendingPick = -1;
        return;
    }
    juce::Timer::callAfterDelay (juce::jmax (1, t.busyPollMs), [safe = juce::Component::SafePointer<ZarvoPatternListComponent> (this), row, giveUpAt] {
        if (safe != nullptr && safe->pendingPick == row)
            safe->pickPattern (row, giveUpAt);
    });
}

void ZarvoPatternListComponent::setPasteMode (bool on)
{
    eraseButton.setVisible (! on);
    copyButton.setVisible (! on);
    renameButton.setVisible (! on);
    pasteButton.setVisible (on);
    cancelButton.setVisible (on);
    repaintRow (getSelectedRow());
}

void ZarvoPatternListComponent::highlightPattern (int pattern)
{
    const int previous = highlightedRow;
    highlightedRow = juce::jmin (pattern, getNumRows() - 1);
    if (highlightedRow >= 0)
        scrollToEnsureRowIsOnscreen (highlightedRow);
    repaintRow (previous);
    repaintRow (highlightedRow);

    // The dialog sizes its content after building it; scroll again once it has.
    juce::Timer::callAfterDelay (scrollAgainAfterMs, [safe = juce::Component::SafePointer<ZarvoPatternListComponent> (this)] {
        if (safe != nullptr)
            safe->delayedScrollWorker();
    });
}

void ZarvoPatternListComponent::delayedScrollWorker()
{
    if (highlightedRow >= 0 && highlightedRow < getNumRows())
        scrollToEnsureRowIsOnscreen (highlightedRow);
}

void ZarvoPatternListComponent::patternNamesChanged (std::vector<std::string>* newNames)
{
    if (newNames == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        pendingNames = *newNames;
    }
    triggerAsyncUpdate();
}

void ZarvoPatternListComponent::handleAsyncUpdate()
{
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        names.swap (pendingNames);
        pendingNames.clear();
    }
    updateContent();
    // A pick still waiting for the device to take it is the pattern the user is on.
    highlightPattern (pendingPick >= 0 ? pendingPick : (int) zarvo.currentPattern.load());
    placeButtons();
    repaint();
}

juce::String ZarvoPatternListComponent::numberAndName (int row) const
{
    return paddedNumber (row + 1, 3) + " " + displayName (names[(size_t) row]);
}

void ZarvoPatternListComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        setPasteMode (false);
        return;
    }

    const int s = getSelectedRow();
    if (s < 0 || s >= getNumRows())
        return;

    if (button == &eraseButton)
        erasePressed (s);
    else if (button == &copyButton)
    {
        copySource = s;
        setPasteMode (true);
    }
    else if (button == &renameButton)
        renamePressed (s);
    else if (button == &pasteButton)
        pastePressed (s);
}

void ZarvoPatternListComponent::erasePressed (int s)
{
    auto prompt = ZarvoListPrompt::confirmation ("Erase Pattern", "Are you sure you want to erase " + numberAndName (s), "Yes");
    SafePointer<ZarvoPatternListComponent> safe (this);
    const int answer = runAlert (prompt);
    // The modal loop may have seen the list closed or its names replaced.
    if (safe == nullptr || answer != confirmed || s >= getNumRows())
        return;
    sendErasePattern (zarvo, s);
    selectPatternRow (s);
}

void ZarvoPatternListComponent::renamePressed (int s)
{
    auto prompt = ZarvoListPrompt::nameEntry (displayName (names[(size_t) s]));
    SafePointer<ZarvoPatternListComponent> safe (this);
    const int answer = runAlert (prompt);
    if (safe == nullptr || answer != confirmed || s >= getNumRows() || prompt.name.isEmpty())
        return;
    sendRenamePattern (zarvo, s, prompt.name.toStdString());
    selectPatternRow (s);
}

void ZarvoPatternListComponent::pastePressed (int s)
{
    const int source = copySource;
    if (source < 0 || source >= getNumRows())
    {
        setPasteMode (false);
        return;
    }
    auto prompt = ZarvoListPrompt::confirmation ("Paste Pattern",
                             "Are you sure you want to copy " + numberAndName (source) + " to " + numberAndName (s), "Yes");
    SafePointer<ZarvoPatternListComponent> safe (this);
    const int answer = runAlert (prompt);
    if (safe == nullptr)
        return;
    if (answer == confirmed && s < getNumRows())
    {
        sendCopyPattern (zarvo, source, s);
        selectPatternRow (s);
    }
    setPasteMode (false);
}

int ZarvoPatternListComponent::runAlert (ZarvoListPrompt& prompt)
{
    return runModally (prompt);
}
