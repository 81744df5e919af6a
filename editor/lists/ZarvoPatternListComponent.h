#pragma once

#include "Zarvo.h"
#include "ZarvoListPrompt.h"
#include "ZarvoListener.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>
#include <string>
#include <vector>

// The device's 384 patterns by number and name, the content of the "PATTERN LIST" dialog.
//
// A click on a row stops the transport and makes that pattern the device's current one. Buttons
// that sit on the selected row erase, rename, copy and paste patterns on the device, each after
// a confirmation. The list only sends commands: the device object downloads the names again
// once the device has acknowledged one, and the list takes them from patternNamesChanged.
//
// Rows carry two marks: the selected row (the list box's own selection, which the buttons act
// on) and the highlighted row (the device's current pattern, a small square). Paste mode is the
// state in which PASTE is visible; there is no other flag for it.
//
// Threads: everything runs on the message thread but patternNamesChanged, which the device
// object calls on a worker; it keeps the names and hands them over asynchronously. The
// confirmations run modal loops on the message thread.
class ZarvoPatternListComponent : public juce::ListBox,
                                  public juce::ListBoxModel,
                                  public juce::Button::Listener,
                                  public ZarvoListener,
                                  private juce::AsyncUpdater
{
public:
    // Fills the names from the device object (which downloads them when they were never loaded
    // and tells them with patternNamesChanged), then scrolls the device's current pattern into view and marks it.
    explicit ZarvoPatternListComponent (Zarvo& device);
    ~ZarvoPatternListComponent() override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listWasScrolled() override;

    // Button::Listener
    void buttonClicked (juce::Button*) override;

    // Stops the transport, makes the row the device's current pattern, leaves paste mode and
    // highlights the row.
    void selectPatternRow (int row);
    void setPasteMode (bool on);
    // Highlights the pattern (at most the last row) and scrolls it into view, now and again
    // after 100 ms, when the dialog has given the list its final size.
    void highlightPattern (int pattern);

    // ZarvoListener (worker thread).
    void patternNamesChanged (std::vector<std::string>* names) override;

    const std::vector<std::string>& getNames() const noexcept { return names; }
    int getHighlightedRow() const noexcept { return highlightedRow; }
    int getCopySource() const noexcept { return copySource; }
    bool isInPasteMode() const { return pasteButton.isVisible(); }

protected:
    // Unregisters from the device object, waiting for a notification in progress; no
    // notification arrives afterwards. A subclass calls it first in its own destructor, since
    // the device's workers may call this object until then.
    void stopListening();

    // Shows a confirmation or the rename entry and returns the button it was closed with
    // (ZarvoListSupport::confirmed or cancelled); a confirmed rename leaves its text in
    // prompt.name. Modal by default; tests answer it themselves.
    virtual int runAlert (ZarvoListPrompt& prompt);

private:
    void handleAsyncUpdate() override;
    void placeButtons();
    void delayedScrollWorker();
    // Asks the device object for the row, and again shortly while it is refused as busy, until
    // giveUpAt (0: from now on, for as long as the exchanges ahead may take).
    void pickPattern (int row, juce::uint32 giveUpAt);
    juce::String numberAndName (int row) const;
    int pendingPick = -1;   // a pick the device refused as busy and is asked again; -1 for none

    void erasePressed (int row);
    void renamePressed (int row);
    void pastePressed (int row);

    Zarvo& zarvo;

    juce::TextButton eraseButton, copyButton, renameButton, pasteButton, cancelButton;
    int highlightedRow = -1;
    int copySource = -1;
    std::vector<std::string> names;

    // Names from the worker, waiting for the message thread.
    std::mutex pendingMutex;
    std::vector<std::string> pendingNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoPatternListComponent)
};
