#include "ZarvoPatternListComponent.h"

#include "ZarvoListCommands.h"
#include "ZarvoListSupport.h"

using namespace ZarvoListSupport;

namespace
{
constexpr int scrollAgainAfterMs = 100;
constexpr int stopTransport = 1;
} // namespace

ZarvoPatternListComponent::ZarvoPatternListComponent (Zarvo& device) : ZarvoNameListComponent (device, 3, "RENAME", "Paste Pattern")
{
    // When the download fails the list stays empty.
    zarvo.getPatternNames (names);
    startListening();
    highlightPattern (zarvo.currentPattern.load());
}

ZarvoPatternListComponent::~ZarvoPatternListComponent()
{
    stopListening();
}

void ZarvoPatternListComponent::paintListBoxItem (int row, juce::Graphics& g, int, int, bool rowIsSelected)
{
    if (row < 0 || row >= getNumRows())
        return;

    fillRow (g, rowIsSelected);
    if (row == highlightedRow)
    {
        g.setColour (markColour);
        g.fillRect (4, 6, 8, 8);
    }

    setTextStyle (g, rowIsSelected);
    g.drawText (numberOf (row), 16, 0, 25, listRowHeight, textJustification, false);

    // The selected row previews what a paste would put there.
    const int shown = rowIsSelected && isInPasteMode() && sourceRow >= 0 && sourceRow < getNumRows() ? sourceRow : row;
    g.drawText (displayName (names[(size_t) shown]), 45, 0, 160, listRowHeight, textJustification, true);
}

void ZarvoPatternListComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    selectPatternRow (row);
}

void ZarvoPatternListComponent::placeButtons()
{
    // With nothing selected the row is -1, above the visible rows.
    const int y = buttonTop (getSelectedRow());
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

void ZarvoPatternListComponent::namesReplaced()
{
    // A pick still waiting for the device to take it is the pattern the user is on.
    highlightPattern (pendingPick >= 0 ? pendingPick : (int) zarvo.currentPattern.load());
    placeButtons();
}

void ZarvoPatternListComponent::erasePressed (int s)
{
    auto prompt = ZarvoListPrompt::confirmation ("Erase Pattern", "Are you sure you want to erase " + numberAndName (s), "Yes");
    // The modal loop may have seen the names replaced.
    if (ask (prompt) != Answer::confirmed || s >= getNumRows())
        return;
    sendErasePattern (zarvo, s);
    selectPatternRow (s);
}

void ZarvoPatternListComponent::renamePressed (int s)
{
    auto prompt = ZarvoListPrompt::nameEntry (displayName (names[(size_t) s]));
    if (ask (prompt) != Answer::confirmed || s >= getNumRows() || prompt.name.isEmpty())
        return;
    sendRenamePattern (zarvo, s, prompt.name.toStdString());
    selectPatternRow (s);
}

void ZarvoPatternListComponent::paste (int source, int target)
{
    sendCopyPattern (zarvo, source, target);
    selectPatternRow (target);
}
