#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <bitset>

// The program's piano keyboard. It plays notes into a MidiKeyboardState that it shares with its
// owner (whose state listener sends them on), and shows the notes that are on in that state. It
// is played with the mouse and with the computer keys "awsedftgyhujkolp;" from note 72 up. The
// whole range is always laid out from its lowest note (the keyboard never scrolls); black keys
// are 0.6 key widths wide and 0.45 of the key length long; C keys are labelled with middle C as
// "C4"; keys inside the highlighted range take highlightedKeyColourId.
//
// Threads: everything runs on the message thread except handleNoteOn and handleNoteOff, which
// run on whatever thread changes the state. They only raise a flag; the 50 ms timer redraws the
// keys from the state on the message thread.
class ZarvoMidiKeyboard : public juce::Component,
                          public juce::MidiKeyboardState::Listener,
                          public juce::ChangeBroadcaster,
                          public juce::Timer
{
public:
    enum Orientation
    {
        horizontalKeyboard = 0,
        verticalKeyboardFacingLeft = 1,
        verticalKeyboardFacingRight = 2,   // lowest note at the bottom, black keys on the left
    };

    // By number: the keyboard ids of the framework's keyboard component, whose values moved
    // between JUCE versions, plus one of our own.
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,             // fill of the whole keyboard; opaque when opaque
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,      // lines between white keys and along the edge
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,             // labels of the C keys
        shadowColourId = 0x1005008,                // along the keys' back edge
        highlightedKeyColourId = 0x1005009,        // keys inside the highlighted range
    };

    static constexpr int maxMouseSources = 32;

    ZarvoMidiKeyboard (juce::MidiKeyboardState& state, int orientation);
    ~ZarvoMidiKeyboard() override;

    void setKeyWidth (float widthInPixels);
    float getKeyWidth() const noexcept { return keyWidth; }
    // Clamps both to 0-127; the keyboard is laid out again from the new lowest note.
    void setAvailableRange (int lowestNote, int highestNote);
    int getRangeStart() const noexcept { return rangeStart; }
    int getRangeEnd() const noexcept { return rangeEnd; }
    void setHighlightedRange (int lowestNote, int highestNote);
    int getHighlightStart() const noexcept { return highlightStart; }
    int getHighlightEnd() const noexcept { return highlightEnd; }
    // Accepted within the range, but the next layout puts the range's start first again.
    void setLowestVisibleKeyFloat (float noteNumber);
    float getLowestVisibleKey() const noexcept { return firstKey; }
    int getOrientation() const noexcept { return orientation; }

    // The rectangle of a note's key in the keyboard, empty for a note outside the range.
    juce::Rectangle<int> getRectangleForKey (int midiNoteNumber) const;
    // The note whose key is drawn at the point, -1 for none; velocity from the position along the
    // key (0 at the back edge).
    int getNoteAndVelocityAtPosition (juce::Point<float> position, float& velocityOut) const;
    // Where the range's last key ends along the keyboard, in pixels from its start.
    int getTotalKeyboardLength() const;
    bool isNoteDrawnDown (int midiNoteNumber) const;

    static bool isBlackKey (int midiNoteNumber) noexcept;

    //==========================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void colourChanged() override;

    virtual void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver,
                                const juce::Colour& lineColour, const juce::Colour& textColour);
    virtual void drawBlackNote (int midiNoteNumber, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver,
                                const juce::Colour& noteFillColour);
    // "C4" for note 60; empty for every note but C.
    virtual juce::String getWhiteNoteText (int midiNoteNumber);
    // A subclass may refuse a press (return false) or follow drags and releases.
    virtual bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent&);
    virtual void mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent&);
    virtual void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent&);
    // x and width of a key along the keyboard at the given key width, from note 0.
    virtual void getKeyPosition (int midiNoteNumber, float keyWidth, int& x, int& w) const;

    // Any thread.
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

protected:
    // Follows one mouse or touch source: the note under it and, while pressed, the note it holds.
    void updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex);
    // Whether a computer key is down now; the platform's answer, replaced in tests.
    virtual bool isKeyCodeDown (int keyCode) const;
    // The colour for one of ColourIds: set on the keyboard or its look-and-feel, else its default.
    juce::Colour keyboardColour (int colourId) const;

    // Every 50 ms on the message thread: redraws the keys whose state changed, and follows a mouse
    // that holds a key.
    void timerCallback() override;

private:
    void setKeyPressForNote (const juce::KeyPress& key, int noteOffset);
    void repaintNote (int midiNoteNumber);
    void getKeyPos (int midiNoteNumber, int& x, int& w) const;
    int blackNoteLength() const;
    int whiteNoteLength() const;
    void releaseAllNotes();

    juce::MidiKeyboardState& state;
    float blackNoteLengthRatio = 0.45f;
    float keyWidth = 14.0f;
    const int orientation;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    float velocity = 1.0f;
    std::array<int, maxMouseSources> mouseOverNotes;
    std::array<int, maxMouseSources> mouseDownNotes;
    std::bitset<128> keysPressed;
    std::bitset<128> keysCurrentlyDrawnDown;
    std::atomic<bool> shouldCheckState { false };
    int rangeStart = 0;
    int rangeEnd = 108;
    int highlightStart = -1;
    int highlightEnd = -1;
    float firstKey = 48.0f;
    bool useMousePositionForVelocity = true;
    bool shouldCheckMousePos = false;
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    int keyMappingOctave = 6;
    int octaveNumForMiddleC = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoMidiKeyboard)
};
