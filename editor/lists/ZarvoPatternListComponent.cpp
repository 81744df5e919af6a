#include "ZarvoPatternListComponent.h"

#include "ZarvoListCommands.h"
#include "ZarvoListSupport.h"

#include <utility>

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

    if (isInPasteMode())
        setPasteMode (false);

    // Marked while it is pending; its end moves the mark where the window is.
    const int previous = highlightedRow;
    highlightedRow = row;
    repaintRow (row);
    repaintRow (previous);

    pickPattern (row);
}

juce::uint32 ZarvoPatternListComponent::pickDeadline() const
{
    // As long as the exchanges ahead of it may take to end.
    const auto& t = zarvo.getTimings();
    return juce::Time::getMillisecondCounter() + (juce::uint32) (3 * t.busyPollCount * t.busyPollMs + 4 * t.replyTimeoutMs);
}

void ZarvoPatternListComponent::pickPattern (int row)
{
    pendingPick = row;
    pickTaken = false;
    pickGivesUpAt = pickDeadline();
    followPick (++pickNumber);
}

void ZarvoPatternListComponent::followPick (juce::uint32 number)
{
    if (number != pickNumber || pendingPick < 0)
        return;   // a later pick took its place, or it ended

    if (! pickTaken)
    {
        // Refused while the device is busy, which it is for a moment after a command of this
        // list (the names come back): asked again shortly, without holding up the window.
        if (! zarvo.isOutputOpen())
        {
            endPick();
            return;
        }
        if (zarvo.setCurrentPattern (pendingPick))
        {
            pickTaken = true;
            pickGivesUpAt = pickDeadline();
        }
    }
    else if (! zarvo.isBusy())
    {
        endPick();   // its load is over, whichever way it went
        return;
    }

    if (juce::Time::getMillisecondCounter() >= pickGivesUpAt)
    {
        endPick();
        return;
    }
    juce::Timer::callAfterDelay (juce::jmax (1, zarvo.getTimings().busyPollMs),
                                 [safe = juce::Component::SafePointer<ZarvoPatternListComponent> (this), number] {
                                     if (safe != nullptr)
                                         safe->followPick (number);
                                 });
}

void ZarvoPatternListComponent::endPick()
{
    pendingPick = -1;
    pickTaken = false;

    // The pick, when it was taken and nothing moved the device since; otherwise where it is.
    const int current = zarvo.currentPattern.load();
    if (current != highlightedRow)
        highlightPattern (current);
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
