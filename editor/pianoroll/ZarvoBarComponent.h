#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

// The bar display: a small numbered cell per bar of the pattern (at most 8), the bar that the
// device is playing highlighted. Cells are 19 pixels square, 22 apart; the first row holds bars
// 1-4 right-aligned, the second bars 5-8 from under bar 1.
//
// Threads: setPosition may be called on the MIDI input thread; it stores atomically and hands
// the repaint to the message thread. Everything else belongs to the message thread.
class ZarvoBarComponent : public juce::Component,
                          private juce::AsyncUpdater
{
public:
    static constexpr int maxBars = 16;
    static constexpr int cellSize = 19;
    static constexpr int cellPitch = 22;

    ZarvoBarComponent() = default;
    ~ZarvoBarComponent() override;

    // 1 to maxBars; any other value is ignored.
    void setBars (int newBars);
    // The play position in view ticks (3840 a bar); repaints only when the bar changes. Any thread.
    void setPosition (int ticks);

    int getBars() const noexcept { return bars; }
    int getPosition() const noexcept { return position; }
    // The bar being played, counted from 1.
    int getCurrentBar() const noexcept;

    // Where the cell of a bar is drawn (19 x 19), or an empty rectangle when it has none.
    juce::Rectangle<float> getCellBounds (int bar) const;

    void paint (juce::Graphics&) override;

private:
    void handleAsyncUpdate() override { repaintCurrentCells(); }
    // Only the cell the highlight leaves and the one it enters.
    void repaintCurrentCells();
    juce::Rectangle<int> getCellArea (int bar) const;
    static void drawBarCell (juce::Graphics&, juce::Rectangle<float> r, int number, bool highlighted);

    int bars = 0;
    std::atomic<int> position { 0 };
    int shownBar = 1;   // the bar highlighted on screen; message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoBarComponent)
};
