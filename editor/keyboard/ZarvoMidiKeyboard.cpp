/*
 * Draws a piano keyboard over a note range and turns mouse, touch and computer-key input into
 * noteOn and noteOff calls on a shared MidiKeyboardState. getKeyPosition places each key in
 * white-key widths from note 0, getKeyPos shifts that so rangeStart sits at zero, and
 * getRectangleForKey maps it to a rectangle for the orientation; hit testing, repainting and
 * painting all go through that rectangle. Mouse-held notes are kept per source in mouseDownNotes
 * and computer-key notes in keysPressed; a mouse note is released only when no other source still
 * holds it. State changes from other threads only set shouldCheckState, and timerCallback compares
 * the state with keysCurrentlyDrawnDown and repaints the keys that differ.
 */
#include "ZarvoMidiKeyboard.h"
#include "ZarvoTypeface.h"

using namespace juce;

namespace
{
// Where each note of an octave starts, in white-key widths: white keys at whole positions, each
// black key 0.6 x k before the next white key (k = 0.6, 0.4, 0.7, 0.5, 0.3).
constexpr float notePos[12] = { 0.0f, 0.64f, 1.0f, 1.76f, 2.0f, 3.0f, 3.58f, 4.0f, 4.7f, 5.0f, 5.82f, 6.0f };
// Pitch classes within an octave, added to multiples of 12 by paint and the hit test; the two
// lists together cover all twelve.
constexpr int whiteNotes[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackNotes[] = { 1, 3, 6, 8, 10 };
// With the default key width of 14 px a black key is roundToInt (8.4) = 8 px wide.
constexpr float blackNoteWidthRatio = 0.6f;
// Also the rate at which a pressed mouse is polled in timerCallback.
constexpr int stateCheckPeriodMs = 50;
// Character i is mapped to note offset i, so with keyMappingOctave 6 'a' plays 72 and ';' (the
// 17th) plays 88.
const char* const defaultKeys = "awsedftgyhujkolp;";

// Defaults of the colours that neither the keyboard nor its look-and-feel sets. The framework's
// look-and-feel gives most of them, but under other numbers for the shadow; an unset highlight
// reads as black.
struct ColourDefault
{
    int id;
    uint32 argb;
};
// Looked up by keyboardColour only when neither the component nor its look-and-feel specifies the
// id.
constexpr ColourDefault colourDefaults[] = {
    { ZarvoMidiKeyboard::whiteNoteColourId, 0xffffffff },
    { ZarvoMidiKeyboard::blackNoteColourId, 0xff000000 },
    { ZarvoMidiKeyboard::keySeparatorLineColourId, 0x66000000 },
    { ZarvoMidiKeyboard::mouseOverKeyOverlayColourId, 0x80ffff00 },
    { ZarvoMidiKeyboard::keyDownOverlayColourId, 0xffb6b600 },
    { ZarvoMidiKeyboard::textLabelColourId, 0xff000000 },
    { ZarvoMidiKeyboard::shadowColourId, 0x4c000000 },
    { ZarvoMidiKeyboard::highlightedKeyColourId, 0xff000000 },
};
} // namespace

// An out-of-range orientation, e.g. 5, falls back to horizontal.
ZarvoMidiKeyboard::ZarvoMidiKeyboard (MidiKeyboardState& s, int o)
    : state (s), orientation (o >= horizontalKeyboard && o <= verticalKeyboardFacingRight ? o : horizontalKeyboard)
{
    // Stops at the terminating zero; setKeyPressForNote replaces any earlier key for the same
    // offset.
    for (int i = 0; defaultKeys[i] != 0; ++i)
        setKeyPressForNote (KeyPress (defaultKeys[i], 0, 0), i);

    // -1 means no note for that source; repaintNote and the hit test never match it, since
    // rangeStart is at least 0.
    mouseOverNotes.fill (-1);
    mouseDownNotes.fill (-1);

    // Sets opacity from the white fill before the first paint.
    colourChanged();
    // The computer keys play it while it has the keyboard, which the look-and-feel then marks.
    setWantsKeyboardFocus (true);
    setHasFocusOutline (true);
    // From here handleNoteOn and handleNoteOff may be called; the timer started next turns their
    // flag into repaints.
    state.addListener (this);
    startTimer (stateCheckPeriodMs);
}

ZarvoMidiKeyboard::~ZarvoMidiKeyboard()
{
    // The listener is removed first so the state stops calling into a keyboard that is being
    // destroyed.
    state.removeListener (this);
    stopTimer();
}

//==============================================================================
void ZarvoMidiKeyboard::setKeyWidth (float widthInPixels)
{
    // Exact comparison: only an unchanged width skips the new layout.
    if (keyWidth == widthInPixels)
        return;
    keyWidth = widthInPixels;
    resized();
}

void ZarvoMidiKeyboard::setAvailableRange (int lowestNote, int highestNote)
{
    // Compares the raw arguments with the clamped stored values, so setAvailableRange (-5, 200)
    // lays out again on every call, since 0 and 127 are stored.
    if (lowestNote == rangeStart && highestNote == rangeEnd)
        return;
    rangeStart = jlimit (0, 127, lowestNote);
    rangeEnd = jlimit (0, 127, highestNote);
    // Keeps firstKey inside the new range; resized then sets it to rangeStart.
    firstKey = jlimit ((float) rangeStart, (float) rangeEnd, firstKey);
    resized();
}

void ZarvoMidiKeyboard::setHighlightedRange (int lowestNote, int highestNote)
{
    if (lowestNote == highlightStart && highestNote == highlightEnd)
        return;
    // Not clamped; the default -1 to -1 matches no real note, so nothing is highlighted.
    highlightStart = lowestNote;
    highlightEnd = highestNote;
    resized();
}

void ZarvoMidiKeyboard::setLowestVisibleKeyFloat (float noteNumber)
{
    noteNumber = jlimit ((float) rangeStart, (float) rangeEnd, noteNumber);
    if (noteNumber == firstKey)
        return;
    // A change message goes out only when the whole note changes: 48.3 to 48.9 sends none, 48.9 to
    // 49.1 sends one.
    const bool wholeNoteChanged = (int) noteNumber != (int) firstKey;
    firstKey = noteNumber;
    if (wholeNoteChanged)
        sendChangeMessage();
    // resized then puts firstKey back at rangeStart.
    resized();
}

//==============================================================================
bool ZarvoMidiKeyboard::isBlackKey (int midiNoteNumber) noexcept
{
    // One bit per pitch class, tested by note % 12; note 60 gives bit 0, which the mask lacks, so
    // it is white.
    return ((1 << (midiNoteNumber % 12)) & 0x054a) != 0;
}

void ZarvoMidiKeyboard::getKeyPosition (int midiNoteNumber, float width, int& x, int& w) const
{
    // x is (octave × 7 + notePos) widths: note 61 at width 14 gives 35 × 14 + 0.64 × 14 = 498.96,
    // rounded to 499, and w = 8.
    const int octave = midiNoteNumber / 12;
    const int inOctave = midiNoteNumber % 12;
    x = roundToInt ((float) (octave * 7) * width + notePos[inOctave] * width);
    w = roundToInt (isBlackKey (midiNoteNumber) ? blackNoteWidthRatio * width : width);
}

void ZarvoMidiKeyboard::getKeyPos (int midiNoteNumber, int& x, int& w) const
{
    // Both positions are measured from note 0 and then subtracted, so rangeStart's key starts at
    // 0; with rangeStart 21 at width 14, note 24 lands at 196 − 168 = 28.
    getKeyPosition (midiNoteNumber, keyWidth, x, w);
    int startX = 0, startW = 0;
    getKeyPosition (rangeStart, keyWidth, startX, startW);
    x -= startX;
}

int ZarvoMidiKeyboard::whiteNoteLength() const
{
    // The extent across the keyboard: height when horizontal, width when vertical.
    return orientation == horizontalKeyboard ? getHeight() : getWidth();
}

int ZarvoMidiKeyboard::blackNoteLength() const
{
    // E.g. a white length of 80 px gives black keys 36 px long.
    return roundToInt ((float) whiteNoteLength() * blackNoteLengthRatio);
}

int ZarvoMidiKeyboard::getTotalKeyboardLength() const
{
    int x = 0, w = 0;
    // When rangeEnd is a black key, the length ends at that key's narrower right edge.
    getKeyPos (rangeEnd, x, w);
    return x + w;
}

Rectangle<int> ZarvoMidiKeyboard::getRectangleForKey (int note) const
{
    if (note < rangeStart || note > rangeEnd)
        return {};

    int x = 0, w = 0;
    getKeyPos (note, x, w);
    const bool black = isBlackKey (note);
    const int length = blackNoteLength();
    const int width = getWidth(), height = getHeight();

    switch (orientation)
    {
        case verticalKeyboardFacingLeft:
            // Keys run top to bottom from x; black keys lie against the right edge.
            return black ? Rectangle<int> (width - length, x, length, w) : Rectangle<int> (0, x, width, w);
        case verticalKeyboardFacingRight:
            // Flipped along the height so the lowest note is at the bottom: height 300, x 0, w 14
            // gives y 286.
            return black ? Rectangle<int> (0, height - x - w, length, w) : Rectangle<int> (0, height - x - w, width, w);
        default:
            // Horizontal: black keys hang down from the top edge.
            return black ? Rectangle<int> (x, 0, w, length) : Rectangle<int> (x, 0, w, height);
    }
}

int ZarvoMidiKeyboard::getNoteAndVelocityAtPosition (Point<float> p, float& velocityOut) const
{
    // Zeroed first so every -1 return leaves velocity 0.
    velocityOut = 0.0f;
    if (! getLocalBounds().toFloat().contains (p))
        return -1;

    // Distance from the keys' back edge, which gives the velocity.
    const float v = orientation == horizontalKeyboard           ? p.y
                    : orientation == verticalKeyboardFacingLeft ? (float) getWidth() - p.x
                                                                : p.x;

    // The key drawn under the point: black keys lie over the white ones, so they come first.
    const auto findIn = [&] (const int* notes, size_t n) {
        // Starts at the octave holding rangeStart (21 gives 12) and skips notes outside the range.
        for (int octave = 12 * (rangeStart / 12); octave <= rangeEnd; octave += 12)
            for (size_t i = 0; i < n; ++i)
            {
                const int note = octave + notes[i];
                if (note >= rangeStart && note <= rangeEnd && getRectangleForKey (note).toFloat().contains (p))
                    return note;
            }
        return -1;
    };

    // Black keys are tested first because they lie over white keys; their velocity is relative to
    // the shorter black length.
    if (const int black = findIn (blackNotes, std::size (blackNotes)); black >= 0)
    {
        // jmax keeps the divisor at least 1 for a zero-sized component; a click 18 px into a 36 px
        // black key gives 0.5.
        velocityOut = jlimit (0.0f, 1.0f, v / (float) jmax (1, blackNoteLength()));
        return black;
    }
    if (const int white = findIn (whiteNotes, std::size (whiteNotes)); white >= 0)
    {
        // Clicks 40 px into an 80 px white key give 0.5.
        velocityOut = jlimit (0.0f, 1.0f, v / (float) jmax (1, whiteNoteLength()));
        return white;
    }
    return -1;
}

bool ZarvoMidiKeyboard::isNoteDrawnDown (int midiNoteNumber) const
{
    // Range check before indexing the 128-bit set.
    return isPositiveAndBelow (midiNoteNumber, 128) && keysCurrentlyDrawnDown[(size_t) midiNoteNumber];
}

void ZarvoMidiKeyboard::repaintNote (int midiNoteNumber)
{
    // -1 and notes outside the range repaint nothing.
    if (midiNoteNumber >= rangeStart && midiNoteNumber <= rangeEnd)
        repaint (getRectangleForKey (midiNoteNumber));
}

//==============================================================================
void ZarvoMidiKeyboard::updateNoteUnderMouse (Point<float> position, bool isDown, int sourceIndex)
{
    // Only the first 32 sources have slots; others are ignored.
    if (! isPositiveAndBelow (sourceIndex, maxMouseSources))
        return;
    const auto s = (size_t) sourceIndex;

    float positionVelocity = 0.0f;
    const int newNote = getNoteAndVelocityAtPosition (position, positionVelocity);
    const int oldNote = mouseOverNotes[s];
    const int oldNoteDown = mouseDownNotes[s];
    // With position velocity on, the result is scaled by the keyboard's velocity; otherwise it is
    // full 1.0.
    const float eventVelocity = useMousePositionForVelocity ? positionVelocity * velocity : 1.0f;

    // Both the old and the new hovered key are repainted so the hover overlay moves.
    if (newNote != oldNote)
    {
        repaintNote (oldNote);
        repaintNote (newNote);
        mouseOverNotes[s] = newNote;
    }

    // Looks at every source's slot, including this one's, so callers clear this slot first.
    const auto heldByAnySource = [this] (int note) {
        return std::find (mouseDownNotes.begin(), mouseDownNotes.end(), note) != mouseDownNotes.end();
    };

    if (isDown)
    {
        // Dragging within the held key changes nothing more.
        if (newNote == oldNoteDown)
            return;
        if (oldNoteDown >= 0)
        {
            // Cleared before the check so this source does not count itself; note-off only when no
            // other source holds the note.
            mouseDownNotes[s] = -1;
            if (! heldByAnySource (oldNoteDown))
                state.noteOff (midiChannel, oldNoteDown, eventVelocity);
        }
        // If another source already holds the note, this one keeps -1 and no second noteOn is
        // sent.
        if (newNote >= 0 && ! heldByAnySource (newNote))
        {
            state.noteOn (midiChannel, newNote, eventVelocity);
            mouseDownNotes[s] = newNote;
        }
    }
    else if (oldNoteDown >= 0)
    {
        // Release on a move or mouseUp: same rule as above.
        mouseDownNotes[s] = -1;
        if (! heldByAnySource (oldNoteDown))
            state.noteOff (midiChannel, oldNoteDown, eventVelocity);
    }
}

void ZarvoMidiKeyboard::mouseMove (const MouseEvent& e)
{
    updateNoteUnderMouse (e.position, false, e.source.getIndex());
    // No button is down, so timer polling stops.
    shouldCheckMousePos = false;
}

void ZarvoMidiKeyboard::mouseEnter (const MouseEvent& e) { updateNoteUnderMouse (e.position, false, e.source.getIndex()); }

// Outside the bounds the hit test gives -1, clearing this source's hover and, with isDown false,
// releasing any note it holds.
void ZarvoMidiKeyboard::mouseExit (const MouseEvent& e) { updateNoteUnderMouse (e.position, false, e.source.getIndex()); }

void ZarvoMidiKeyboard::mouseDown (const MouseEvent& e)
{
    float unused = 0.0f;
    // The press counts only on a key that mouseDownOnKey accepts; then the timer starts following
    // this source.
    const int note = getNoteAndVelocityAtPosition (e.position, unused);
    if (note < 0 || ! mouseDownOnKey (note, e))
        return;
    updateNoteUnderMouse (e.position, true, e.source.getIndex());
    shouldCheckMousePos = true;
}

void ZarvoMidiKeyboard::mouseDrag (const MouseEvent& e)
{
    float unused = 0.0f;
    const int note = getNoteAndVelocityAtPosition (e.position, unused);
    // The callback fires only over a key, but the update runs regardless, so dragging off every
    // key releases the held note.
    if (note >= 0)
        mouseDraggedToKey (note, e);
    updateNoteUnderMouse (e.position, true, e.source.getIndex());
}

void ZarvoMidiKeyboard::mouseUp (const MouseEvent& e)
{
    // The note is released before mouseUpOnKey is told about the key under the point.
    updateNoteUnderMouse (e.position, false, e.source.getIndex());
    shouldCheckMousePos = false;
    float unused = 0.0f;
    const int note = getNoteAndVelocityAtPosition (e.position, unused);
    if (note >= 0)
        mouseUpOnKey (note, e);
}

void ZarvoMidiKeyboard::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    // Horizontal uses deltaX when nonzero, else −deltaY; facing left uses deltaY, facing right
    // −deltaY.
    const float amount = (orientation == horizontalKeyboard && wheel.deltaX != 0.0f) ? wheel.deltaX
                         : orientation == verticalKeyboardFacingLeft                 ? wheel.deltaY
                                                                                     : -wheel.deltaY;
    // E.g. a deltaY of 0.1 facing left at width 14 asks for firstKey − 1.4.
    setLowestVisibleKeyFloat (firstKey - amount * keyWidth);
}

// By default every press is accepted and drags and releases are ignored.
bool ZarvoMidiKeyboard::mouseDownOnKey (int, const MouseEvent&) { return true; }
void ZarvoMidiKeyboard::mouseDraggedToKey (int, const MouseEvent&) {}
void ZarvoMidiKeyboard::mouseUpOnKey (int, const MouseEvent&) {}

//==============================================================================
void ZarvoMidiKeyboard::setKeyPressForNote (const KeyPress& key, int noteOffset)
{
    // Walks backwards so removals skip nothing; keyPressNotes and keyPresses stay parallel by
    // index, one key per offset.
    for (int i = keyPressNotes.size(); --i >= 0;)
        if (keyPressNotes.getUnchecked (i) == noteOffset)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    keyPressNotes.add (noteOffset);
    keyPresses.add (key);
}

bool ZarvoMidiKeyboard::isKeyCodeDown (int keyCode) const { return KeyPress::isKeyCurrentlyDown (keyCode); }

// Consumes only mapped keys; the notes themselves are played by keyStateChanged.
bool ZarvoMidiKeyboard::keyPressed (const KeyPress& key) { return keyPresses.contains (key); }

bool ZarvoMidiKeyboard::keyStateChanged (bool)
{
    // Only keyboard modifiers are compared, and they must match exactly, so shift+a does not play
    // a key mapped without modifiers.
    const int modifiers = ModifierKeys::currentModifiers.getRawFlags() & ModifierKeys::allKeyboardModifiers;
    bool changed = false;
    for (int i = keyPresses.size(); --i >= 0;)
    {
        const int note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (i);
        // Offsets that land above 127 are skipped.
        if (! isPositiveAndBelow (note, 128))
            continue;
        const auto& key = keyPresses.getReference (i);
        const bool down = isKeyCodeDown (key.getKeyCode())
                          && modifiers == (key.getModifiers().getRawFlags() & ModifierKeys::allKeyboardModifiers);
        // keysPressed turns the level into edges: one noteOn when a key goes down, one noteOff
        // when it comes up.
        if (down && ! keysPressed[(size_t) note])
        {
            keysPressed.set ((size_t) note);
            state.noteOn (midiChannel, note, velocity);
            changed = true;
        }
        else if (! down && keysPressed[(size_t) note])
        {
            keysPressed.reset ((size_t) note);
            state.noteOff (midiChannel, note, 0.0f);
            changed = true;
        }
    }
    // Tells the framework whether any key changed a note.
    return changed;
}

// Ends every held note, computer or mouse, once the keys stop reaching this component.
void ZarvoMidiKeyboard::focusLost (FocusChangeType) { releaseAllNotes(); }

void ZarvoMidiKeyboard::releaseAllNotes()
{
    if (keysPressed.any())
    {
        // Note-offs for every computer-key note, then the set is cleared in one step.
        for (int note = 127; note >= 0; --note)
            if (keysPressed[(size_t) note])
                state.noteOff (midiChannel, note, 0.0f);
        keysPressed.reset();
    }
    for (int s = maxMouseSources; --s >= 0;)
    {
        // Each slot holding a note releases it; since two sources never hold the same note, no
        // note gets two note-offs.
        if (mouseDownNotes[(size_t) s] >= 0)
            state.noteOff (midiChannel, mouseDownNotes[(size_t) s], 0.0f);
        mouseDownNotes[(size_t) s] = -1;
        mouseOverNotes[(size_t) s] = -1;
    }
}

//==============================================================================
void ZarvoMidiKeyboard::resized()
{
    // No layout for a zero-sized component.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    const int length = orientation == horizontalKeyboard ? getWidth() : getHeight();
    // A change message goes out only when firstKey was elsewhere and the whole range fits;
    // firstKey is reset below in either case.
    if ((int) firstKey != rangeStart && getTotalKeyboardLength() <= length)
    {
        firstKey = (float) rangeStart;
        sendChangeMessage();
        repaint();
    }
    // The keyboard never scrolls: the range always starts at the keyboard's start.
    firstKey = (float) rangeStart;
    repaint();
}

void ZarvoMidiKeyboard::colourChanged()
{
    // paint fills everything with the white colour, so the component is opaque exactly when that
    // colour is.
    setOpaque (keyboardColour (whiteNoteColourId).isOpaque());
    repaint();
}

Colour ZarvoMidiKeyboard::keyboardColour (int colourId) const
{
    // Unknown ids with no default fall back to black.
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);
    for (auto& d : colourDefaults)
        if (d.id == colourId)
            return Colour (d.argb);
    return Colours::black;
}

//==============================================================================
void ZarvoMidiKeyboard::paint (Graphics& g)
{
    // The background is the white-key fill, so drawWhiteNote draws only overlays, labels and
    // lines.
    g.fillAll (keyboardColour (whiteNoteColourId));

    const auto lineColour = keyboardColour (keySeparatorLineColourId);
    const auto textColour = keyboardColour (textLabelColourId);
    const auto blackColour = keyboardColour (blackNoteColourId);
    const auto highlightColour = keyboardColour (highlightedKeyColourId);
    const auto isHighlighted = [this] (int note) { return note >= highlightStart && note <= highlightEnd; };
    const auto isOver = [this] (int note) {
        return std::find (mouseOverNotes.begin(), mouseOverNotes.end(), note) != mouseOverNotes.end();
    };

    // White keys first, black keys last, so black keys are drawn over them.
    for (int octave = 0; octave < 128; octave += 12)
        for (int n : whiteNotes)
        {
            const int note = octave + n;
            if (note < rangeStart || note > rangeEnd)
                continue;
            const auto r = getRectangleForKey (note);
            const bool highlighted = isHighlighted (note);
            // A highlighted white key uses the highlight colour for both its separator line and
            // its label.
            drawWhiteNote (note, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                           state.isNoteOnForChannels (midiInChannelMask, note), isOver (note),
                           highlighted ? highlightColour : lineColour, highlighted ? highlightColour : textColour);
        }

    const int width = getWidth(), height = getHeight();
    // Shadow and edge lines stop where the last key ends, not at the component's edge.
    const int end = getTotalKeyboardLength();
    const auto fEnd = (float) end;

    const auto shadowColour = keyboardColour (shadowColourId);
    if (! shadowColour.isTransparent())
    {
        // The shadow fades to transparent over 5 px from the back edge.
        const auto fade = shadowColour.withAlpha ((uint8) 0);
        if (orientation == horizontalKeyboard)
        {
            g.setGradientFill (ColourGradient (shadowColour, 0.0f, 0.0f, fade, 0.0f, 5.0f, false));
            g.fillRect (0.0f, 0.0f, fEnd, 5.0f);
        }
        else if (orientation == verticalKeyboardFacingLeft)
        {
            // Facing left, the back edge is the right side.
            g.setGradientFill (ColourGradient (shadowColour, (float) width - 1.0f, 0.0f, fade, (float) width - 5.0f, 0.0f, false));
            g.fillRect ((float) width - 5.0f, 0.0f, 5.0f, fEnd);
        }
        else
        {
            g.setGradientFill (ColourGradient (shadowColour, 0.0f, 0.0f, fade, 5.0f, 0.0f, false));
            g.fillRect (0.0f, 0.0f, 5.0f, fEnd);
        }
    }

    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);
        if (orientation == horizontalKeyboard)
        {
            // Horizontal: lines along the bottom and top over the keys, plus the right edge at
            // full height.
            g.fillRect (0, height - 1, end, 1);
            g.fillRect (0, 0, end, 1);
            g.fillRect (width - 1, 0, 1, height);
        }
        else if (orientation == verticalKeyboardFacingLeft)
        {
            g.fillRect (0, 0, 1, end);
        }
        else
        {
            g.fillRect (width - 1, 0, 1, end);
        }
    }

    // Drawn after the shadow and lines so black keys cover them.
    for (int octave = 0; octave < 128; octave += 12)
        for (int n : blackNotes)
        {
            const int note = octave + n;
            if (note < rangeStart || note > rangeEnd)
                continue;
            const auto r = getRectangleForKey (note);
            drawBlackNote (note, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                           state.isNoteOnForChannels (midiInChannelMask, note), isOver (note),
                           isHighlighted (note) ? highlightColour : blackColour);
        }
}

void ZarvoMidiKeyboard::drawWhiteNote (int midiNoteNumber, Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver,
                                       const Colour& lineColour, const Colour& textColour)
{
    // Key-down overlay first, then the hover overlay composited over it.
    auto overlay = Colours::transparentWhite;
    if (isDown)
        overlay = keyboardColour (keyDownOverlayColourId);
    if (isOver)
        overlay = overlay.overlaidWith (keyboardColour (mouseOverKeyOverlayColourId));
    g.setColour (overlay);
    g.fillRect (x, y, w, h);

    const auto text = getWhiteNoteText (midiNoteNumber);
    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        // Height 12 px, or 0.9 of the key width when narrower: width 10 gives 9.
        g.setFont (Font (defaultTypeface()).withHeight (jmin (12.0f, keyWidth * 0.9f)).withHorizontalScale (0.8f));
        switch (orientation)
        {
            case horizontalKeyboard:
                g.drawText (text, x + 1, y, w - 1, h - 2, Justification::centredBottom, false);
                break;
            case verticalKeyboardFacingLeft:
                g.drawText (text, x + 2, y + 2, w - 4, h - 4, Justification::centredLeft, false);
                break;
            default:
                g.drawText (text, x + 2, y + 2, w - 4, h - 4, Justification::centredRight, false);
                break;
        }
    }

    if (lineColour.isTransparent())
        return;
    g.setColour (lineColour);
    // The last key also gets a closing line on its far side.
    const bool last = midiNoteNumber == rangeEnd;
    switch (orientation)
    {
        case horizontalKeyboard:
            g.fillRect (x, y, 1, h);
            if (last)
                g.fillRect (x + w, y, 1, h);
            break;
        case verticalKeyboardFacingLeft:
            g.fillRect (x, y, w, 1);
            if (last)
                g.fillRect (x, y + h, w, 1);
            break;
        default:
            // Facing right, lower notes lie below, so each key's line is at its bottom edge.
            g.fillRect (x, y + h - 1, w, 1);
            if (last)
                g.fillRect (x, y - 1, w, 1);
            break;
    }
}

void ZarvoMidiKeyboard::drawBlackNote (int, Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver,
                                       const Colour& noteFillColour)
{
    // The fill is composed from the note colour and overlays; a pressed key is outlined in the
    // plain fill.
    auto c = noteFillColour;
    if (isDown)
        c = c.overlaidWith (keyboardColour (keyDownOverlayColourId));
    if (isOver)
        c = c.overlaidWith (keyboardColour (mouseOverKeyOverlayColourId));
    g.setColour (c);
    g.fillRect (x, y, w, h);

    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (x, y, w, h);
    }
}

String ZarvoMidiKeyboard::getWhiteNoteText (int midiNoteNumber)
{
    // Only C keys get a label; with octaveNumForMiddleC 4, note 60 gives "C4".
    if (midiNoteNumber % 12 != 0)
        return {};
    return MidiMessage::getMidiNoteName (midiNoteNumber, true, true, octaveNumForMiddleC);
}

//==============================================================================
void ZarvoMidiKeyboard::handleNoteOn (MidiKeyboardState*, int, int, float) { shouldCheckState = true; }

// Only sets the atomic flag, so it may run on any thread; the timer reads it.
void ZarvoMidiKeyboard::handleNoteOff (MidiKeyboardState*, int, int, float) { shouldCheckState = true; }

void ZarvoMidiKeyboard::timerCallback()
{
    // exchange reads and clears in one step; a change arriving during the scan sets the flag again
    // for the next tick.
    if (shouldCheckState.exchange (false))
    {
        // Only notes in the range are compared and redrawn.
        for (int note = rangeStart; note <= rangeEnd; ++note)
        {
            const bool isOn = state.isNoteOnForChannels (midiInChannelMask, note);
            if (keysCurrentlyDrawnDown[(size_t) note] != isOn)
            {
                keysCurrentlyDrawnDown.set ((size_t) note, isOn);
                repaintNote (note);
            }
        }
    }

    // While pressed, every source over this component or a child is followed, rounded to whole
    // pixels, even with no mouse events arriving.
    if (shouldCheckMousePos)
        for (auto& source : Desktop::getInstance().getMouseSources())
        {
            auto* under = source.getComponentUnderMouse();
            if (under == this || isParentOf (under))
                updateNoteUnderMouse (getLocalPoint (nullptr, source.getScreenPosition()).roundToInt().toFloat(),
                                      source.isDragging(), source.getIndex());
        }
}
