#pragma once

#include "Zarvo.h"
#include "ZarvoListPrompt.h"
#include "ZarvoListener.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>
#include <string>
#include <vector>

// What the pattern list and the instrument list share: a list box that is its own model and
// paints every row (number and name), buttons that sit on the selected row and act on it after
// a confirmation, the paste mode that COPY starts, and names handed over from the device's
// link thread to the message thread.
//
// Paste mode is the state in which PASTE is visible; there is no other flag for it. ownButton is
// the list's own third button (RENAME or SWAP), shown and hidden with ERASE and COPY.
//
// Threads: everything runs on the message thread but handOver, which the device object's
// link thread calls through the subclass's ZarvoListener operation; the names wait for the message
// thread under a lock. The confirmations run modal loops on the message thread.
class ZarvoNameListComponent : public juce::ListBox,
                               public juce::ListBoxModel,
                               public juce::Button::Listener,
                               public ZarvoListener,
                               private juce::AsyncUpdater
{
public:
    ~ZarvoNameListComponent() override;

    // ListBoxModel
    int getNumRows() override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listWasScrolled() override;

    // Button::Listener: CANCEL leaves paste mode, COPY enters it with the selected row as the
    // source; the other buttons act on the selected row when it carries buttons.
    void buttonClicked (juce::Button*) override;

    void setPasteMode (bool on);

    const std::vector<std::string>& getNames() const noexcept { return names; }
    bool isInPasteMode() const { return pasteButton.isVisible(); }

protected:
    // numberDigits: how the row numbers are written (005, 05); ownText: the text of ownButton;
    // pasteTitle: the title of PASTE's confirmation.
    ZarvoNameListComponent (Zarvo& device, int numberDigits, const juce::String& ownText, const juce::String& pasteTitle);

    // Registers with the device object and becomes its own model; the subclass's constructor
    // calls it last, once the names are in.
    void startListening();
    // Unregisters from the device object, waiting for a notification in progress; no
    // notification arrives afterwards. A subclass calls it first in its own destructor, since
    // the device's link thread may call this object until then.
    void stopListening();

    // Shows a confirmation or the rename entry and returns the button it was closed with
    // (ZarvoListSupport::confirmed or cancelled); a confirmed rename leaves its text in
    // prompt.name. Modal by default; tests answer it themselves.
    virtual int runAlert (ZarvoListPrompt& prompt);

    enum class Answer
    {
        closed,   // the list went during the modal loop: touch nothing
        confirmed,
        cancelled
    };
    Answer ask (ZarvoListPrompt& prompt);

    // Any thread: keeps the names for the message thread, where namesReplaced follows.
    void handOver (const std::vector<std::string>* newNames);
    virtual void namesReplaced() {}

    // A selected row's fill, in the paste colour in paste mode; then the font and colour of its text.
    void fillRow (juce::Graphics& g, bool rowIsSelected);
    void setTextStyle (juce::Graphics& g, bool rowIsSelected);
    // The number and name of a row, as the confirmations write them.
    juce::String numberAndName (int row) const;
    juce::String numberOf (int row) const;

    // The top of the buttons for a row, in the list's coordinates; row -1 puts them above the
    // visible rows.
    int buttonTop (int row) const;
    virtual void placeButtons() = 0;

    // Whether the row may carry the buttons, and what ERASE and ownButton do with it.
    virtual bool carriesButtons (int row) const;
    virtual void erasePressed (int row) = 0;
    virtual void ownPressed (int row) = 0;
    // Copies the source row onto the target once PASTE's confirmation said yes.
    virtual void paste (int source, int target) = 0;

    Zarvo& zarvo;
    juce::TextButton eraseButton, copyButton, ownButton, pasteButton, cancelButton;
    int sourceRow = -1;   // the row COPY remembered (and the instrument list's first SWAP)
    std::vector<std::string> names;

private:
    void handleAsyncUpdate() override;
    void pastePressed (int row);

    const int numberDigits;
    const juce::String pasteTitle;

    // Names from the link thread, waiting for the message thread.
    std::mutex pendingMutex;
    std::vector<std::string> pendingNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoNameListComponent)
};
