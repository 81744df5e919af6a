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
// A pick ends with the window and the list on one pattern. The device object refuses it while
// busy, so it is asked again shortly, for as long as the exchanges ahead may take. Once taken, the
// pattern is the device object's current one and the window shows it when its load brings the
// change message; should the load fail, no message comes, and the list sends one when the link
// is at rest again (or when it closes first), so that the window shows the pick all the same. A
// pick never taken is dropped, and the mark returns to the pattern the window shows.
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
    // The row of the pick not ended yet, or -1.
    int getPendingPick() const noexcept { return pendingPick; }
    int getCopySource() const noexcept { return sourceRow; }

private:
    void namesReplaced() override;
    void placeButtons() override;
    void erasePressed (int row) override;
    void ownPressed (int row) override { renamePressed (row); }
    void paste (int source, int target) override;
    void delayedScrollWorker();
    // Asks the device object for the row (a pick replaces one still pending), then follows it.
    void pickPattern (int row);
    // One look at the pick numbered `number`: asks again while it is refused, waits while the
    // link is busy once it was taken, ends it when either is over or has taken too long.
    void followPick (juce::uint32 number);
    // The window and the mark on the device object's current pattern.
    void endPick();
    juce::uint32 pickDeadline() const;

    int pendingPick = -1;          // the row of the pick not ended yet; -1 for none
    bool pickTaken = false;        // the device object took it: the row is its current pattern
    juce::uint32 pickNumber = 0;   // which pick the scheduled looks belong to
    juce::uint32 pickGivesUpAt = 0;

    void renamePressed (int row);

    juce::TextButton& renameButton = ownButton;
    int highlightedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoPatternListComponent)
};
