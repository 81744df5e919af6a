#pragma once

#include "ZarvoNameListComponent.h"

// The current pattern's 33 instruments (1-32 and the pattern's 33rd) with their LED colour and
// sound name, the content of the "INSTRUMENT LIST" dialog.
//
// A click on an instrument in use, or on the 33rd, selects it on the device. Buttons that sit
// on the selected row swap, erase, copy and paste instruments of the current pattern on the
// device, each after a confirmation; the 33rd row never carries them. The list only sends
// commands: the device object reloads the pattern's data and the names once the device has
// acknowledged one, and the list takes them from instrumentNamesChanged.
//
// Swap mode (after the first SWAP press) is the state in which ERASE and PASTE are both hidden.
//
// Threads: everything runs on the message thread but instrumentNamesChanged, which the device
// object calls on its link thread.
class ZarvoInstrumentListComponent : public ZarvoNameListComponent
{
public:
    // instrumentCount: the instruments in use (1-32, as the instrument-count choice gives).
    ZarvoInstrumentListComponent (Zarvo& device, int instrumentCount);
    ~ZarvoInstrumentListComponent() override;

    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    // ZarvoListener (the device's link thread).
    void instrumentNamesChanged (std::vector<std::string>* names) override { handOver (names); }

    int getInstrumentCount() const noexcept { return instrumentCount; }
    int getSourceRow() const noexcept { return sourceRow; }
    bool isInSwapMode() const { return ! eraseButton.isVisible() && ! pasteButton.isVisible(); }

    // The 33rd instrument's row: selectable, never carries the buttons.
    static constexpr int lastRow = 32;

    // The colour of the number drawn on a colour chip: dark on a light chip, white on a dark one,
    // whichever stands out more from it.
    static juce::Colour chipNumberColour (juce::Colour chip);

private:
    void placeButtons() override;
    bool carriesButtons (int row) const override;
    void erasePressed (int row) override;
    void ownPressed (int row) override { swapPressed (row); }
    void paste (int source, int target) override;
    bool isSelectable (int row) const;
    int colourIndexOf (int row);

    void swapPressed (int row);
    void leaveSwapMode();

    juce::TextButton& swapButton = ownButton;
    int instrumentCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoInstrumentListComponent)
};
