#pragma once

#include "MusicalNote.h"
#include "ZarvoListener.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <array>
#include <atomic>
#include <vector>

class Zarvo;

// The notes of the selected instrument in the current pattern, as rectangles on a grid: a row
// per MIDI note (note 0 at the bottom), a column per step, the bars laid across the width. It
// never edits its notes: a click sends a step note, and the device's answer (new rhythm data)
// rebuilds them.
//
// Threads: setPosition and patternDataChanged may be called on the MIDI input thread and
// rebuildNotes on any thread; they only store atomically and hand the repaint or the rebuild to
// the message thread. Everything else, the notes included, belongs to the message thread.
class ZarvoPianoRollView : public juce::Component,
                           public ZarvoListener,
                           private juce::AsyncUpdater
{
public:
    // The numbers of juce::MidiKeyboardComponent's colour ids; the view only shares them.
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,             // background; opaque view when opaque
        blackNoteColourId = 0x1005001,             // rows of black keys
        keySeparatorLineColourId = 0x1005002,      // separator lines, none while transparent
        mouseOverKeyOverlayColourId = 0x1005003,   // over the hovered row
        textLabelColourId = 0x1005005,             // row labels
        upDownButtonBackgroundColourId = 0x1005006, // step lines
        upDownButtonArrowColourId = 0x1005007,     // note fill: the selected instrument's colour
    };

    static constexpr int maxMouseSources = 32;

    // Registers with the device object's listeners; the destructor removes it again.
    explicit ZarvoPianoRollView (Zarvo& device);
    ~ZarvoPianoRollView() override;

    // The device's play position in view ticks; repaints only when the playing step changes.
    // Any thread.
    void setPosition (int ticks);
    // Bars and steps per bar below 1 count as 1: the grid divides by both.
    void setBars (int bars);
    void setStepsPerBar (int steps);
    // Blocks of count disabled steps, the first at step lastStep, repeating every
    // lastStep + count steps. A count of 0 or less disables nothing.
    void setDisabledSteps (int lastStep, int count);
    // Length and velocity of a note entered on an empty cell.
    void setNoteLength (int ticks) { noteLength = ticks; }
    void setVelocity (uint8_t newVelocity) { velocity = newVelocity; }

    // Reloads the notes from the device object's copy of the current pattern and repaints: at
    // once on the message thread, from any other thread soon after on the message thread.
    void rebuildNotes();

    // ZarvoListener, MIDI input thread: new rhythm data arrived.
    void patternDataChanged() override;

    // The label of a row: "C" and the octave on the C rows, nothing on the others.
    virtual juce::String getRowLabel (int note) const;

    //==========================================================================
    // Geometry, in view pixels.

    // The rectangle of row n (8 pixels high, the width of the view).
    juce::Rectangle<int> getRowBounds (int note) const;
    // The row under a point, or -1 outside the view or above the top row.
    int getRowAt (juce::Point<float> point) const;
    // The rectangle of a note: its row, from its start over its length.
    juce::Rectangle<int> getNoteBounds (const MusicalNote& note) const;
    // The width of a grid step, as a float.
    float getStepWidth() const;
    // The pixel columns that step's play-position shade touches, over the whole height.
    juce::Rectangle<int> getStepColumn (int step) const;

    const std::vector<MusicalNote>& getNotes() const noexcept { return notes; }
    int getPosition() const noexcept { return position; }
    int getBars() const noexcept { return bars; }
    int getStepsPerBar() const noexcept { return stepsPerBar; }
    int getNoteLength() const noexcept { return noteLength; }
    uint8_t getVelocity() const noexcept { return velocity; }
    // The disabled steps as last set: the first step and how many.
    std::pair<int, int> getDisabledSteps() const noexcept { return { lastStep, disabledSteps }; }

    //==========================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void handleAsyncUpdate() override;

    void paintRows (juce::Graphics&);
    void paintGrid (juce::Graphics&);
    void paintNotes (juce::Graphics&);
    void paintDisabledSteps (juce::Graphics&);
    void paintPosition (juce::Graphics&);

    // The left edges of the disabled blocks, in pixels, left to right.
    std::vector<int> disabledBlockStarts() const;
    int stepAt (int ticks) const;
    void repaintAll();
    void repaintPositionColumns();
    void updateHoveredRow (const juce::MouseEvent&, bool leaving);
    void click (juce::Point<float> point);
    // Sends the note as a step note while the device is connected.
    void stepNote (const MusicalNote& note);

    Zarvo& zarvo;

    int lastStep = 0;
    int disabledSteps = 0;
    std::atomic<int> stepsPerBar { 16 };   // read by setPosition on the MIDI input thread
    int bars = 1;
    std::atomic<int> position { 0 };
    const int rangeStart = 0;
    const int rangeEnd = 108;
    const float rowHeight = 8.0f;
    int octaveForMiddleC = 4;
    uint8_t velocity = 127;
    int noteLength = 960;
    std::array<int, maxMouseSources> hoveredRows;
    std::vector<MusicalNote> notes;

    int shownStep = 0;   // the step whose column shows the play position on screen; message thread

    // What the message thread owes the other threads' calls.
    std::atomic<bool> rebuildPending { false }, repaintPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoPianoRollView)
};
