#pragma once

#include "ZarvoNameListComponent.h"

// The device's 384 patterns by number and name, the content of the "PATTERN LIST" dialog.
//
// A click on a row stops the transport and makes that pattern the device's current one. Buttons
// that sit on the selected row erase, rename, copy and paste patterns on the device, each after
// a confirmation. The list only sends commands: the device object downloads the names again
// once the device has acknowledged one, and the list takes them from patternNamesChanged.
//
// Rows carry two marks: the selected row (the list box's own selection, which the buttons act
// on) and the highlighted row (the device's current pattern, a small square).
//
// Threads: everything runs on the message thread but patternNamesChanged, which the device
// object calls on its link thread.
class ZarvoPatternListComponent : public ZarvoNameListComponent
{
public:
    // Fills the names from the device object (which downloads them when they were never loaded
    // and tells them with patternNamesChanged), then scrolls the device's current pattern into view and marks it.
    explicit ZarvoPatternListComponent (Zarvo& device);
    ~ZarvoPatternListComponent() override;

    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    // Stops the transport, makes the row the device's current pattern, leaves paste mode and
    // highlights the row.
    void selectPatternRow (int row);
    // Highlights the pattern (at most the last row) and scrolls it into view, now and again
    // after 100 ms, when the dialog has given the list its final size.
    void highlightPattern (int pattern);

    // ZarvoListener (the device's link thread).
    void patternNamesChanged (std::vector<std::string>* names) override { handOver (names); }

    int getHighlightedRow() const noexcept { return highlightedRow; }
    int getCopySource() const noexcept { return sourceRow; }

private:
    void namesReplaced() override;
    void placeButtons() override;
    void erasePressed (int row) override;
    void ownPressed (int row) override { renamePressed (row); }
    void paste (int source, int target) override;
    void delayedScrollWorker();
    // Asks the device object for the row, and again shortly while it is refused as busy, until
    // giveUpAt (0: from now on, for as long as the exchanges ahead may take).
    void pickPattern (int row, juce::uint32 giveUpAt);
    int pendingPick = -1;   // a pick the device refused as busy and is asked again; -1 for none

    void renamePressed (int row);

    juce::TextButton& renameButton = ownButton;
    int highlightedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoPatternListComponent)
};
