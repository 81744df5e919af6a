#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ruler above the piano roll, as wide as it: a tick per step, a full-height line and a
// "bar-beat" label per beat. Message thread only.
class ZarvoPRVRuler : public juce::Component
{
public:
    // The numbers of juce::MidiKeyboardComponent's colour ids.
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,          // background
        blackNoteColourId = 0x1005001,          // ticks and beat lines; transparent hides them and the labels
        keySeparatorLineColourId = 0x1005002,   // labels
    };

    ZarvoPRVRuler() = default;

    void setBars (int newBars);
    void setStepsPerBar (int steps);

    int getBars() const noexcept { return bars; }
    int getStepsPerBar() const noexcept { return stepsPerBar; }

    // "2-3": bar and beat, both counted from 1.
    static juce::String beatLabel (int bar, int beat);

    void paint (juce::Graphics&) override;
    void resized() override { repaint(); }

private:
    int stepsPerBar = 16;
    int bars = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoPRVRuler)
};
