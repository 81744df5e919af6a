/*
 * Implements the shared base of the two lists. It is its own ListBoxModel, leaves row painting to
 * subclasses, and keeps five row buttons whose visibility encodes paste mode. Names arrive from
 * the link thread through handOver, wait in pendingNames under a mutex, and reach names on the
 * message thread in handleAsyncUpdate. Button presses are routed to the subclass's erasePressed,
 * ownPressed and paste, with confirmations run through ask, which reports whether the list
 * survived the modal loop.
 */
#include "ZarvoNameListComponent.h"

#include "ZarvoListSupport.h"
#include "ZarvoTypeface.h"

using namespace ZarvoListSupport;

ZarvoNameListComponent::ZarvoNameListComponent (Zarvo& device, int digits, const juce::String& ownText, const juce::String& title)
    : zarvo (device), numberDigits (digits), pasteTitle (title)
{
    setUpRowButton (eraseButton, "ERASE", *this, *this, true);
    setUpRowButton (copyButton, "COPY", *this, *this, true);
    setUpRowButton (ownButton, ownText, *this, *this, true);
    setUpRowButton (pasteButton, "PASTE", *this, *this, false);
    // PASTE and CANCEL start hidden, so the list opens outside paste mode.
    setUpRowButton (cancelButton, "CANCEL", *this, *this, false);
    setRowHeight (listRowHeight);
}

ZarvoNameListComponent::~ZarvoNameListComponent()
{
    stopListening();
    // Cancelling a posted update keeps handleAsyncUpdate from running during destruction; the
    // model is then detached before ListBox's own destructor runs.
    cancelPendingUpdate();
    setModel (nullptr);
}

void ZarvoNameListComponent::startListening()
{
    zarvo.addListener (this);
    // The model is set only after the subclass has filled names, so the first row query sees them.
    setModel (this);
}

void ZarvoNameListComponent::stopListening()
{
    // Waits for a running broadcast, so nothing arrives after this.
    zarvo.removeListener (this);
}

int ZarvoNameListComponent::getNumRows()
{
    return (int) names.size();
}

juce::Component* ZarvoNameListComponent::refreshComponentForRow (int, bool, juce::Component* existing)
{
    // Every row is painted; no row component is ever handed out.
    jassert (existing == nullptr);
    juce::ignoreUnused (existing);
    return nullptr;
}

void ZarvoNameListComponent::selectedRowsChanged (int)
{
    placeButtons();
}

void ZarvoNameListComponent::listWasScrolled()
{
    placeButtons();
}

int ZarvoNameListComponent::buttonTop (int row) const
{
    // Row 3 with the view scrolled 20 pixels gives 3 × 19 − 20 = 37; row −1 gives a negative top.
    return row * listRowHeight - getViewport()->getViewPositionY();
}

void ZarvoNameListComponent::setPasteMode (bool on)
{
    eraseButton.setVisible (! on);
    copyButton.setVisible (! on);
    ownButton.setVisible (! on);
    pasteButton.setVisible (on);
    cancelButton.setVisible (on);
    // Repaints the selection because its fill colour depends on paste mode.
    repaintRow (getSelectedRow());
}

void ZarvoNameListComponent::fillRow (juce::Graphics& g, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (isInPasteMode() ? pasteRowColour : selectedRowColour);
}

void ZarvoNameListComponent::setTextStyle (juce::Graphics& g, bool rowIsSelected)
{
    g.setFont (makeFont (18.0f));
    g.setColour (rowIsSelected ? selectedTextColour : textColour);
}

juce::String ZarvoNameListComponent::numberOf (int row) const
{
    return paddedNumber (row + 1, numberDigits);
}

juce::String ZarvoNameListComponent::numberAndName (int row) const
{
    return numberOf (row) + " " + displayName (names[(size_t) row]);
}

void ZarvoNameListComponent::handOver (const std::vector<std::string>* newNames)
{
    if (newNames == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        // Each handover overwrites the previous one, so several lists arriving before the message
        // thread runs collapse into the latest.
        pendingNames = *newNames;
    }
    triggerAsyncUpdate();
}

void ZarvoNameListComponent::handleAsyncUpdate()
{
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        // Swapping and then clearing leaves pendingNames empty and keeps the work under the lock
        // short.
        names.swap (pendingNames);
        pendingNames.clear();
    }
    // updateContent makes the list box read the new row count before namesReplaced lets the
    // subclass react.
    updateContent();
    namesReplaced();
    repaint();
}

bool ZarvoNameListComponent::carriesButtons (int row) const
{
    return row >= 0 && row < (int) names.size();
}

void ZarvoNameListComponent::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        // CANCEL is handled before the row check, so it works even with no row selected.
        setPasteMode (false);
        return;
    }

    const int s = getSelectedRow();
    if (! carriesButtons (s))
        return;

    if (button == &copyButton)
    {
        sourceRow = s;
        setPasteMode (true);
    }
    else if (button == &pasteButton)
        pastePressed (s);
    else if (button == &eraseButton)
        erasePressed (s);
    else if (button == &ownButton)
        ownPressed (s);
}

void ZarvoNameListComponent::pastePressed (int s)
{
    const int source = sourceRow;
    if (source < 0 || source >= getNumRows())
    {
        setPasteMode (false);
        return;
    }
    auto prompt = ZarvoListPrompt::confirmation (pasteTitle, "Are you sure you want to copy " + numberAndName (source) + " to " + numberAndName (s), "Yes");
    const auto answer = ask (prompt);
    // The list was destroyed during the alert, so no member may be touched.
    if (answer == Answer::closed)
        return;
    // The modal loop may have seen the names replaced.
    if (answer == Answer::confirmed && s < getNumRows())
        paste (source, s);
    setPasteMode (false);
}

ZarvoNameListComponent::Answer ZarvoNameListComponent::ask (ZarvoListPrompt& prompt)
{
    SafePointer<ZarvoNameListComponent> safe (this);
    const int result = runAlert (prompt);
    // The modal loop may have seen the list closed.
    if (safe == nullptr)
        return Answer::closed;
    // Any result other than confirmed, including Escape, counts as cancelled.
    return result == confirmed ? Answer::confirmed : Answer::cancelled;
}

int ZarvoNameListComponent::runAlert (ZarvoListPrompt& prompt)
{
    return runModally (prompt);
}
