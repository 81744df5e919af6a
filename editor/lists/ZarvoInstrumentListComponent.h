#pragma once

#include "Zarvo.h"
#include "ZarvoListPrompt.h"
#include "ZarvoListener.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>
#include <string>
#include <vector>

// The current pattern's 33 instruments (1-32 and the pattern's 33rd) with their LED colour and
// sound name, the content of the "INSTRUMENT LIST" dialog.
//
// A click on an instrument in use, or on the 33rd, selects it on the device. Buttons that sit
// on the selected row swap, erase, copy and paste instruments of the current pattern on the
// device, each after a confirmation; the 33rd row never carries them. The list only sends
// commands: the device object reloads the pattern's data and the names once the device has
// acknowledged one, and the list takes them from instrumentNamesChanged.
//
// Modes, read from the buttons: paste mode while PASTE is visible; swap mode (after the first
// SWAP press) while ERASE and PASTE are both hidden.
//
// Threads: everything runs on the message thread but instrumentNamesChanged, which the device
// object calls on a worker; it keeps the names and hands them over asynchronously. The
// confirmations run modal loops on the message thread.
class ZarvoInstrumentListComponent : public juce::ListBox,
                                     public juce::ListBoxModel,
                                     public juce::Button::Listener,
                                     public ZarvoListener,
                                     private juce::AsyncUpdater
{
public:
    // instrumentCount: the instruments in use (1-32, as the instrument-count choice gives).
    ZarvoInstrumentListComponent (Zarvo& device, int instrumentCount);
    ~ZarvoInstrumentListComponent() override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listWasScrolled() override;

    // Button::Listener
    void buttonClicked (juce::Button*) override;

    void setPasteMode (bool on);

    // ZarvoListener (worker thread).
    void instrumentNamesChanged (std::vector<std::string>* names) override;

    const std::vector<std::string>& getNames() const noexcept { return names; }
    int getInstrumentCount() const noexcept { return instrumentCount; }
    int getSourceRow() const noexcept { return sourceRow; }
    bool isInPasteMode() const { return pasteButton.isVisible(); }
    bool isInSwapMode() const { return ! eraseButton.isVisible() && ! pasteButton.isVisible(); }

    // The 33rd instrument's row: selectable, never carries the buttons.
    static constexpr int lastRow = 32;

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
    bool isSelectable (int row) const;
    juce::String numberAndName (int row) const;
    int colourIndexOf (int row);

    void swapPressed (int row);
    void erasePressed (int row);
    void pastePressed (int row);
    void leaveSwapMode();

    Zarvo& zarvo;

    juce::TextButton swapButton, eraseButton, copyButton, pasteButton, cancelButton;
    int instrumentCount;
    int sourceRow = -1;
    std::vector<std::string> names;

    // Names from the worker, waiting for the message thread.
    std::mutex pendingMutex;
    std::vector<std::string> pendingNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoInstrumentListComponent)
};
