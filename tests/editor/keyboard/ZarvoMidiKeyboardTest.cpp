/*
 * Tests ZarvoMidiKeyboard's key geometry, mouse and computer-key input, and drawing against a
 * shared MidiKeyboardState. TestKeyboard exposes protected members and answers key-held queries
 * from a set the test fills. StateLog listens to the state and records each note event as text
 * with its velocity, under a mutex so notes played on other threads are captured too. Input tests
 * call the handlers directly and compare what take() returns, which also clears the log. Drawing
 * tests render PaintProbe snapshots and check pixel colours, and the last test uses
 * RepaintRecorder to see which areas the timer repaints.
 */
#include "DeviceTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoLookAndFeel.h"
#include "ZarvoMidiKeyboard.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

using juce::Colour;
using juce::Point;
using juce::Rectangle;

namespace
{
using KB = ZarvoMidiKeyboard;

// Stands in for the computer keyboard and opens the per-source mouse path and the timer.
struct TestKeyboard : ZarvoMidiKeyboard
{
    using ZarvoMidiKeyboard::ZarvoMidiKeyboard;
    using ZarvoMidiKeyboard::keyboardColour;
    using ZarvoMidiKeyboard::timerCallback;
    using ZarvoMidiKeyboard::updateNoteUnderMouse;

    // A key counts as held only if its code is in keysDown, so keyStateChanged sees exactly the
    // keys a case sets.
    bool isKeyCodeDown (int keyCode) const override { return keysDown.count (keyCode) > 0; }
    bool mouseDownOnKey (int note, const juce::MouseEvent& e) override
    {
        // With refusePresses set, every press is reported as refused without reaching the base
        // handler.
        return refusePresses ? false : ZarvoMidiKeyboard::mouseDownOnKey (note, e);
    }

    std::set<int> keysDown;
    bool refusePresses = false;
};

// Every note event of the shared state, from whichever thread played it.
struct StateLog : juce::MidiKeyboardState::Listener
{
    // Listens for its whole lifetime. KeyboardTest declares state before log, so the state
    // outlives the listener that removes itself from it.
    explicit StateLog (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~StateLog() override { state.removeListener (this); }

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        // Events are kept as text such as "on 60 ch1", so a test can compare a whole sequence at
        // once.
        add ("on " + std::to_string (note) + " ch" + std::to_string (channel), velocity);
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        add ("off " + std::to_string (note) + " ch" + std::to_string (channel), velocity);
    }
    // Locked because the state calls listeners on whichever thread played the note.
    void add (const std::string& what, float velocity)
    {
        std::lock_guard<std::mutex> lock (mutex);
        events.push_back (what);
        velocities.push_back (velocity);
    }
    // Clears velocities as well as events. Tests that need velocities read the fields directly
    // under the mutex instead.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto out = events;
        events.clear();
        velocities.clear();
        return out;
    }

    juce::MidiKeyboardState& state;
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<float> velocities;
};

// Collects the areas a component asks to repaint, which without a window go nowhere else.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // A whole-component repaint is recorded as a flag rather than an area. Returning true tells
    // the component the request was taken.
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}
    // True if the whole component was invalidated or if a single recorded area contains all of r.
    // Areas are not combined.
    bool covers (Rectangle<int> r) const
    {
        return all || std::any_of (areas.begin(), areas.end(), [&] (auto a) { return a.contains (r); });
    }

    bool all = false;
    std::vector<Rectangle<int>> areas;
};

// Builds an event from the main mouse source at p, with zero pressure and tilt and a click count
// of 1, using c as both event and originating component.
juce::MouseEvent mouseAt (juce::Component& c, Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, p, now, 1, false);
}

Point<float> centreOf (Rectangle<int> r) { return r.toFloat().getCentre(); }

// The two keyboards of the window: the vertical one beside the piano roll and the scale panel's.
void makeWindowKeyboard (KB& k)
{
    // 64 white keys lie in 0 to 108, and 64 × 13.7 = 876.8, which fills the 877 pixel height.
    k.setSize (39, 877);
    k.setKeyWidth (13.7f);
}
void makeScaleKeyboard (KB& k)
{
    // Notes 0 to 95 are eight octaves of seven white keys, 56 × 14 = 784, the panel's width at the
    // default key width.
    k.setSize (784, 40);
    k.setAvailableRange (0, 95);
}

const Colour whiteFill (0xff959595), blackFill (0xff232323), separator (0xff66696d), label (0xff232323), cyan (0xff00ffff),
    downOverlay (0xffffffff);

void setWindowColours (KB& k)
{
    k.setColour (KB::whiteNoteColourId, whiteFill);
    k.setColour (KB::blackNoteColourId, blackFill);
    k.setColour (KB::textLabelColourId, label);
    k.setColour (KB::shadowColourId, juce::Colours::transparentBlack);
    k.setColour (KB::keySeparatorLineColourId, separator);
    k.setColour (KB::keyDownOverlayColourId, downOverlay);
    k.setColour (KB::mouseOverKeyOverlayColourId, Colour (0x32ffffff));
    k.setColour (KB::highlightedKeyColourId, cyan);
}

// Each test gets a fresh state with a log already listening to it.
struct KeyboardTest : ::testing::Test
{
    juce::MidiKeyboardState state;
    StateLog log { state };
};
} // namespace

//==============================================================================
TEST_F (KeyboardTest, KeysStandAtTheirOctavePositionsWithBlackKeysSixTenthsWide)
{
    struct Case
    {
        float keyWidth;
        int note, x, w;
    };
    // A black key is 0.6 of the width: 0.6 × 14 = 8.4 is drawn 8 wide, and 0.6 × 20 = 12. White
    // keys step by the width. Note 12 is the eighth white key at 7 × 14 = 98. Note 95, the last B,
    // is white key 55 at 770. At 13.7, note 108 is white key 63, and 63 × 13.7 = 863.1 rounds to
    // 863.
    const Case cases[] = {
        { 14.0f, 0, 0, 14 },    { 14.0f, 1, 9, 8 },     { 14.0f, 2, 14, 14 },   { 14.0f, 3, 25, 8 },
        { 14.0f, 4, 28, 14 },   { 14.0f, 5, 42, 14 },   { 14.0f, 6, 50, 8 },    { 14.0f, 8, 66, 8 },
        { 14.0f, 10, 81, 8 },   { 14.0f, 11, 84, 14 },  { 14.0f, 12, 98, 14 },  { 14.0f, 95, 770, 14 },
        { 13.7f, 61, 488, 8 },  { 13.7f, 107, 849, 14 }, { 13.7f, 108, 863, 14 }, { 20.0f, 1, 13, 12 },
    };
    TestKeyboard k (state, KB::horizontalKeyboard);
    for (const auto& c : cases)
    {
        int x = -1, w = -1;
        // Both outputs start at -1, so a call that never writes them fails the check.
        k.getKeyPosition (c.note, c.keyWidth, x, w);
        EXPECT_EQ (x, c.x) << "note " << c.note << " at width " << c.keyWidth;
        EXPECT_EQ (w, c.w) << "note " << c.note << " at width " << c.keyWidth;
    }
}

TEST_F (KeyboardTest, TheWholeRangeIsLaidOutFromItsLowestNote)
{
    struct Case
    {
        const char* what;
        float keyWidth;
        int start, end, length;
    };
    // 64 × 13.7 = 876.8 rounds to 877. 0 to 95 and 14 to 108 both hold 56 white keys, since the
    // eight white keys below D1 drop out of 64, giving 784. -5 to 200 clamps to 0 to 127, which
    // holds 75 white keys, and 75 × 14 = 1050.
    const Case cases[] = {
        { "default range at the window's key width", 13.7f, 0, 108, 877 },
        { "scale panel, low octaves", 14.0f, 0, 95, 784 },
        { "scale panel, high octaves from D1", 14.0f, 14, 108, 784 },
        { "clamped to the MIDI notes", 14.0f, -5, 200, 1050 },
    };
    for (const auto& c : cases)
    {
        TestKeyboard k (state, KB::horizontalKeyboard);
        k.setSize (1200, 40);
        k.setKeyWidth (c.keyWidth);
        k.setAvailableRange (c.start, c.end);
        EXPECT_EQ (k.getRangeStart(), juce::jlimit (0, 127, c.start)) << c.what;
        EXPECT_EQ (k.getRangeEnd(), juce::jlimit (0, 127, c.end)) << c.what;
        EXPECT_EQ (k.getTotalKeyboardLength(), c.length) << c.what;
        // The range's first key always starts at 0, so starting at D1 shifts every key left.
        EXPECT_EQ (k.getRectangleForKey (k.getRangeStart()).getX(), 0) << c.what;
        EXPECT_EQ (k.getLowestVisibleKey(), (float) k.getRangeStart()) << c.what;
    }

    // A keyboard with nothing set up covers 0 to 108 with keys 14 wide.
    TestKeyboard k (state, KB::horizontalKeyboard);
    EXPECT_EQ (k.getRangeStart(), 0);
    EXPECT_EQ (k.getRangeEnd(), 108);
    EXPECT_EQ (k.getKeyWidth(), 14.0f);
    EXPECT_TRUE (k.getRectangleForKey (109).isEmpty()) << "outside the range";
}

TEST_F (KeyboardTest, KeyRectanglesFollowTheOrientationWithBlackKeys045Long)
{
    struct Case
    {
        const char* what;
        int orientation, width, height;
        float keyWidth;
        int rangeStart, rangeEnd, note;
        Rectangle<int> expected;
    };
    // Black keys are 0.45 of the depth: 0.45 × 40 = 18, and 0.45 × 39 = 17.55 rounds to 18. Facing
    // left, black keys sit at the right edge at 39 − 18 = 21. Facing right, low notes lie at the
    // bottom, so C is at 877 − 14 = 863.
    const Case cases[] = {
        { "horizontal C", KB::horizontalKeyboard, 784, 40, 14.0f, 0, 95, 0, { 0, 0, 14, 40 } },
        { "horizontal C#, 18 of 40 long", KB::horizontalKeyboard, 784, 40, 14.0f, 0, 95, 1, { 9, 0, 8, 18 } },
        { "horizontal last B", KB::horizontalKeyboard, 784, 40, 14.0f, 0, 95, 95, { 770, 0, 14, 40 } },
        { "horizontal from D1", KB::horizontalKeyboard, 784, 40, 14.0f, 14, 108, 14, { 0, 0, 14, 40 } },
        { "horizontal D#1 from D1", KB::horizontalKeyboard, 784, 40, 14.0f, 14, 108, 15, { 11, 0, 8, 18 } },
        { "facing left C", KB::verticalKeyboardFacingLeft, 39, 877, 13.7f, 0, 108, 0, { 0, 0, 39, 14 } },
        { "facing left C#, on the right", KB::verticalKeyboardFacingLeft, 39, 877, 13.7f, 0, 108, 1, { 21, 9, 18, 8 } },
        { "facing left top C", KB::verticalKeyboardFacingLeft, 39, 877, 13.7f, 0, 108, 108, { 0, 863, 39, 14 } },
        { "facing right C at the bottom", KB::verticalKeyboardFacingRight, 39, 877, 13.7f, 0, 108, 0, { 0, 863, 39, 14 } },
        { "facing right C#, on the left", KB::verticalKeyboardFacingRight, 39, 877, 13.7f, 0, 108, 1, { 0, 860, 18, 8 } },
        { "facing right middle C", KB::verticalKeyboardFacingRight, 39, 877, 13.7f, 0, 108, 60, { 0, 877 - 480 - 14, 39, 14 } },
        { "facing right top C", KB::verticalKeyboardFacingRight, 39, 877, 13.7f, 0, 108, 108, { 0, 0, 39, 14 } },
    };
    for (const auto& c : cases)
    {
        TestKeyboard k (state, c.orientation);
        k.setSize (c.width, c.height);
        k.setKeyWidth (c.keyWidth);
        k.setAvailableRange (c.rangeStart, c.rangeEnd);
        EXPECT_EQ (k.getRectangleForKey (c.note), c.expected) << c.what;
    }
}

TEST_F (KeyboardTest, EveryPixelOfADrawnKeyPlaysThatKey)
{
    // Black keys lie over the white ones. At widths that are no whole number neighbouring white
    // keys share their boundary pixel; it may play either.
    struct Case
    {
        const char* what;
        int orientation;
        void (*setUp) (KB&);
    };
    const Case cases[] = {
        { "scale panel", KB::horizontalKeyboard, makeScaleKeyboard },
        { "window keyboard", KB::verticalKeyboardFacingRight, makeWindowKeyboard },
        { "facing left", KB::verticalKeyboardFacingLeft, makeWindowKeyboard },
    };
    for (const auto& c : cases)
    {
        TestKeyboard k (state, c.orientation);
        c.setUp (k);
        int mismatches = 0;
        for (int y = 0; y < k.getHeight(); ++y)
            for (int x = 0; x < k.getWidth(); ++x)
            {
                std::set<int> black, white;
                // Gathers every key whose rectangle holds the pixel. A black key is drawn on top,
                // so it is what the pixel shows when present.
                for (int note = k.getRangeStart(); note <= k.getRangeEnd(); ++note)
                    if (k.getRectangleForKey (note).contains (x, y))
                        (KB::isBlackKey (note) ? black : white).insert (note);
                const auto& shown = black.empty() ? white : black;

                float velocity = -1.0f;
                const int hit = k.getNoteAndVelocityAtPosition ({ (float) x, (float) y }, velocity);
                // A pixel outside all keys must give -1. Otherwise any shown key is accepted,
                // which allows a boundary pixel shared by two white keys to play either.
                const bool ok = shown.empty() ? hit == -1 : shown.count (hit) == 1;
                // All mismatches are counted, but only the first five are reported in detail.
                if (! ok && mismatches++ < 5)
                    ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " plays " << hit << " but shows "
                                  << (shown.empty() ? -1 : *shown.begin());
                // Velocity must stay within 0 to 1 for every pixel, inside the keys or not.
                EXPECT_TRUE (velocity >= 0.0f && velocity <= 1.0f) << c.what;
            }
        EXPECT_EQ (mismatches, 0) << c.what;
    }
}

TEST_F (KeyboardTest, VelocityGrowsFromTheKeysBackEdge)
{
    struct Case
    {
        const char* what;
        int orientation;
        Point<float> point;
        int note;
        float velocity;
    };
    // Velocity is the distance from the key's back edge over its length. 9 of 18 on a black key
    // gives 0.5, and 20 and 38 of 40 on white keys give 0.5 and 0.95. Facing left the back edge is
    // at 39, so 29.25 lies 9.75 from it, and 9.75 / 39 = 0.25.
    const Case cases[] = {
        { "black key at its back edge", KB::horizontalKeyboard, { 12.0f, 0.0f }, 1, 0.0f },
        { "black key half way", KB::horizontalKeyboard, { 12.0f, 9.0f }, 1, 0.5f },
        { "white key below the black keys", KB::horizontalKeyboard, { 12.0f, 20.0f }, 0, 0.5f },
        { "white key at its front", KB::horizontalKeyboard, { 3.0f, 38.0f }, 0, 38.0f / 40.0f },
        { "outside", KB::horizontalKeyboard, { 790.0f, 10.0f }, -1, 0.0f },
        { "facing right, back edge on the left", KB::verticalKeyboardFacingRight, { 0.0f, 870.0f }, 0, 0.0f },
        { "facing right black key", KB::verticalKeyboardFacingRight, { 9.0f, 864.0f }, 1, 0.5f },
        { "facing left, back edge on the right", KB::verticalKeyboardFacingLeft, { 29.25f, 4.0f }, 0, 0.25f },
        { "facing left black key", KB::verticalKeyboardFacingLeft, { 30.0f, 12.0f }, 1, 0.5f },
    };
    for (const auto& c : cases)
    {
        TestKeyboard k (state, c.orientation);
        if (c.orientation == KB::horizontalKeyboard)
            makeScaleKeyboard (k);
        else
        {
            k.setSize (39, 877);
            k.setKeyWidth (13.7f);
        }
        float velocity = -1.0f;
        EXPECT_EQ (k.getNoteAndVelocityAtPosition (c.point, velocity), c.note) << c.what;
        EXPECT_NEAR (velocity, c.velocity, 1e-4) << c.what;
    }
}

//==============================================================================
TEST_F (KeyboardTest, TheMousePlaysReleasesAndSlidesBetweenKeys)
{
    TestKeyboard k (state, KB::verticalKeyboardFacingRight);
    makeWindowKeyboard (k);
    const auto c4 = centreOf (k.getRectangleForKey (60)), d4 = centreOf (k.getRectangleForKey (62));

    k.mouseDown (mouseAt (k, c4));
    EXPECT_TRUE (state.isNoteOn (1, 60));
    EXPECT_EQ (log.take(), (std::vector<std::string> { "on 60 ch1" }));

    // One pixel to the right stays inside C4's key, so no event is sent.
    k.mouseDrag (mouseAt (k, c4.translated (1.0f, 0.0f)));
    EXPECT_TRUE (log.take().empty()) << "moving within the key";

    // Crossing onto D4 releases C4 before playing D4.
    k.mouseDrag (mouseAt (k, d4));
    EXPECT_EQ (log.take(), (std::vector<std::string> { "off 60 ch1", "on 62 ch1" }));

    k.mouseUp (mouseAt (k, d4));
    EXPECT_EQ (log.take(), (std::vector<std::string> { "off 62 ch1" }));

    k.mouseDown (mouseAt (k, c4));
    // x 50 lies beyond the keyboard's width of 39.
    k.mouseExit (mouseAt (k, { 50.0f, c4.y }));
    EXPECT_EQ (log.take(), (std::vector<std::string> { "on 60 ch1", "off 60 ch1" })) << "leaving the keys releases";

    k.mouseMove (mouseAt (k, c4));
    // Hovering over C4 with no button plays nothing, and neither does pressing at 50,50, outside
    // the keys.
    k.mouseDown (mouseAt (k, { 50.0f, 50.0f }));
    EXPECT_TRUE (log.take().empty()) << "hovering and pressing beside the keys play nothing";

    k.refusePresses = true;
    k.mouseDown (mouseAt (k, c4));
    EXPECT_TRUE (log.take().empty()) << "a press the keyboard refuses";
}

TEST_F (KeyboardTest, MouseVelocityComesFromThePositionAlongTheKey)
{
    TestKeyboard k (state, KB::horizontalKeyboard);
    makeScaleKeyboard (k);
    k.mouseDown (mouseAt (k, { 12.0f, 9.0f }));   // half way down the C-sharp
    k.mouseUp (mouseAt (k, { 12.0f, 9.0f }));
    // One note-on and one note-off. Only the note-on's velocity comes from the position.
    ASSERT_EQ (log.velocities.size(), 2u);
    EXPECT_NEAR (log.velocities[0], 0.5f, 1e-4);
}

TEST_F (KeyboardTest, TwoSourcesOnOneNoteSendOneNoteOnAndOneNoteOff)
{
    TestKeyboard k (state, KB::horizontalKeyboard);
    makeScaleKeyboard (k);
    const auto e4 = centreOf (k.getRectangleForKey (52));

    // The third argument is the mouse source index. Two sources on one note give one note-on, and
    // the note-off comes only once both have released.
    k.updateNoteUnderMouse (e4, true, 0);
    k.updateNoteUnderMouse (e4, true, 1);
    k.updateNoteUnderMouse (e4, false, 0);
    k.updateNoteUnderMouse (e4, false, 1);
    EXPECT_EQ (log.take(), (std::vector<std::string> { "on 52 ch1", "off 52 ch1" }));

    k.updateNoteUnderMouse (e4, true, 40);   // beyond the sources it tracks
    EXPECT_TRUE (log.take().empty());
}

TEST_F (KeyboardTest, ComputerKeysPlayFromNote72WithTheirOwnModifiersOnly)
{
    struct Case
    {
        const char* what;
        int keyCode;
        juce::ModifierKeys modifiers;
        std::vector<std::string> onPress;
    };
    // 'a' plays 72, 'w' 73 and ';' 88. Shift or control with a mapped key, or an unmapped key,
    // plays nothing.
    const Case cases[] = {
        { "a", 'a', {}, { "on 72 ch1" } },
        { "w", 'w', {}, { "on 73 ch1" } },
        { "semicolon, the last", ';', {}, { "on 88 ch1" } },
        { "shift and a", 'a', juce::ModifierKeys::shiftModifier, {} },
        { "control and a", 'a', juce::ModifierKeys::ctrlModifier, {} },
        { "an unmapped key", 'z', {}, {} },
    };
    for (const auto& c : cases)
    {
        TestKeyboard k (state, KB::horizontalKeyboard);
        // currentModifiers is global, so each case resets it afterwards and later cases and tests
        // start with none.
        juce::ModifierKeys::currentModifiers = c.modifiers;
        k.keysDown = { c.keyCode };
        // Returns true only when the call started a note.
        EXPECT_EQ (k.keyStateChanged (true), ! c.onPress.empty()) << c.what;
        EXPECT_EQ (log.take(), c.onPress) << c.what;

        // With the same key still held, a second call starts nothing and returns false.
        EXPECT_FALSE (k.keyStateChanged (true)) << c.what << ": held, nothing new";
        k.keysDown.clear();
        juce::ModifierKeys::currentModifiers = {};
        k.keyStateChanged (false);
        const auto released = log.take();
        // Releasing sends exactly as many note-offs as there were note-ons.
        EXPECT_EQ (released.size(), c.onPress.size()) << c.what;
        // keyPressed consumes the mapped keys pressed alone and no others.
        EXPECT_EQ (k.keyPressed (juce::KeyPress (c.keyCode, c.modifiers, 0)), ! c.onPress.empty()) << c.what;
    }
}

TEST_F (KeyboardTest, ComputerKeysPlayAtFullVelocityAndReleaseAtZero)
{
    TestKeyboard k (state, KB::horizontalKeyboard);
    k.keysDown = { 'a' };
    k.keyStateChanged (true);
    k.keysDown.clear();
    k.keyStateChanged (false);
    // The fields are read under the lock because take would drop the velocities.
    std::lock_guard<std::mutex> lock (log.mutex);
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 72 ch1", "off 72 ch1" }));
    // Computer keys play at velocity 1 and release at 0, unlike the mouse, whose velocity depends
    // on the position.
    EXPECT_EQ (log.velocities, (std::vector<float> { 1.0f, 0.0f }));
}

TEST_F (KeyboardTest, LosingTheFocusReleasesEveryHeldNoteAtVelocityZero)
{
    TestKeyboard k (state, KB::horizontalKeyboard);
    makeScaleKeyboard (k);
    k.keysDown = { 'a', 'd' };
    k.keyStateChanged (true);
    k.mouseDown (mouseAt (k, centreOf (k.getRectangleForKey (60))));
    // Drops the three note-ons, so only releases caused by losing focus remain.
    log.take();

    k.focusLost (juce::Component::focusChangedDirectly);
    {
        std::lock_guard<std::mutex> lock (log.mutex);
        // Computer-key notes are released first, 76 then 72, and then the mouse note 60.
        EXPECT_EQ (log.events, (std::vector<std::string> { "off 76 ch1", "off 72 ch1", "off 60 ch1" }));
        EXPECT_EQ (log.velocities, (std::vector<float> { 0.0f, 0.0f, 0.0f }));
    }
    for (int note : { 60, 72, 76 })
        EXPECT_FALSE (state.isNoteOn (1, note));

    log.take();
    // The mouse note was already released when focus went, so the mouse-up has nothing left to
    // send.
    k.mouseUp (mouseAt (k, centreOf (k.getRectangleForKey (60))));
    EXPECT_TRUE (log.take().empty()) << "nothing left to release";
}

//==============================================================================
TEST_F (KeyboardTest, TheWheelAndTheLowestVisibleKeyNeverMoveTheKeys)
{
    TestKeyboard k (state, KB::verticalKeyboardFacingRight);
    makeWindowKeyboard (k);
    const auto before = k.getRectangleForKey (60);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 3.0f;
    // Neither the wheel nor setLowestVisibleKeyFloat scrolls. The lowest visible key stays at the
    // range start, 0, and key 60's rectangle is unchanged.
    k.mouseWheelMove (mouseAt (k, { 5.0f, 5.0f }), wheel);
    EXPECT_EQ (k.getLowestVisibleKey(), 0.0f);
    k.setLowestVisibleKeyFloat (40.0f);
    EXPECT_EQ (k.getLowestVisibleKey(), 0.0f);
    EXPECT_EQ (k.getRectangleForKey (60), before);
}

TEST_F (KeyboardTest, COnlyKeysAreLabelledWithMiddleCAsC4)
{
    TestKeyboard k (state, KB::horizontalKeyboard);
    // Only C keys get text, with octave number note / 12 − 1: 60 gives C4, 0 gives C-1 and 108
    // gives C8. Other notes get empty text.
    const std::pair<int, const char*> cases[] = { { 60, "C4" }, { 0, "C-1" }, { 12, "C0" }, { 108, "C8" }, { 61, "" }, { 62, "" }, { 71, "" } };
    for (auto [note, text] : cases)
        EXPECT_EQ (k.getWhiteNoteText (note), juce::String (text)) << note;
}

//==============================================================================
namespace
{
// Colour at a point of a key, as drawn.
Colour pixelOf (const juce::Image& image, Point<int> p) { return image.getPixelAt (p.x, p.y); }

// Pixels of text drawn in the colour over the background: anti-aliased, each lies on the way
// from the background towards the colour.
int textPixelsIn (const juce::Image& image, Rectangle<int> area, Colour text, Colour background)
{
    // Projects each pixel's offset from the background onto the line towards the text colour. t is
    // how far along the line it lies, and residual is its largest channel distance from the line.
    // For background (100,100,100) and text (200,200,200), pixel (160,160,160) has t 0.6 and
    // residual 0, so it counts. Pixel (160,100,100) has t 0.2, so it does not.
    const float d[] = { (float) text.getRed() - background.getRed(), (float) text.getGreen() - background.getGreen(),
                        (float) text.getBlue() - background.getBlue() };
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const float q[] = { (float) p.getRed() - background.getRed(), (float) p.getGreen() - background.getGreen(),
                                (float) p.getBlue() - background.getBlue() };
            const float t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / dd;
            float residual = 0.0f;
            for (int i = 0; i < 3; ++i)
                residual = std::max (residual, std::abs (q[i] - t * d[i]));
            // A pixel counts only if it lies more than half way towards the text colour and within
            // 12 of the line, so a different colour over the same background is not counted.
            n += t > 0.5f && residual < 12.0f ? 1 : 0;
        }
    return n;
}
// Where a C key's label goes on the window's keyboard: right of the black keys, inside the lines
// between the keys and the edge line.
Rectangle<int> labelArea (Rectangle<int> key) { return key.withTrimmedLeft (20).withTrimmedRight (1).reduced (0, 2); }
} // namespace

TEST_F (KeyboardTest, TheHighlightedRangeRecoloursBlackKeysAndWhiteKeyLinesAndLabels)
{
    struct Case
    {
        const char* what;
        int highlightStart, highlightEnd;
        std::vector<int> highlighted, plain;   // C-sharps and C keys checked
    };
    // C-sharps are checked by their fill at the centre. C keys are checked by the line at their
    // lower edge and by the label's colour.
    const Case cases[] = {
        { "no highlight", -1, -1, {}, { 1, 12, 13, 60, 61, 108 } },
        { "every key", 0, 108, { 1, 12, 13, 60, 61, 97, 108 }, {} },
        { "one octave", 60, 71, { 60, 61 }, { 48, 49, 72, 73 } },
    };
    for (const auto& c : cases)
    {
        TestKeyboard k (state, KB::verticalKeyboardFacingRight);
        makeWindowKeyboard (k);
        setWindowColours (k);
        k.setHighlightedRange (c.highlightStart, c.highlightEnd);
        const auto image = PaintProbe::snapshot (k);
        if (c.highlighted.empty())
        {
            // With no highlight, the whole image must hold no cyan.
            EXPECT_EQ (PaintProbe::countPixels (image, cyan, 1, 8), 0) << c.what;
        }
        for (int note : c.highlighted)
        {
            const auto r = k.getRectangleForKey (note);
            if (KB::isBlackKey (note))
                EXPECT_TRUE (PaintProbe::near (pixelOf (image, r.getCentre()), cyan)) << c.what << " " << note;
            else
            {
                // The line along the key's lower edge and the label, beside the black keys.
                EXPECT_TRUE (PaintProbe::near (pixelOf (image, { 30, r.getBottom() - 1 }), cyan)) << c.what << " " << note;
                // At least eight cyan text pixels and none in the plain label colour, so the whole
                // label changes colour.
                EXPECT_GT (textPixelsIn (image, labelArea (r), cyan, whiteFill), 8) << c.what << " " << note;
                EXPECT_EQ (textPixelsIn (image, labelArea (r), label, whiteFill), 0) << c.what << " " << note;
            }
        }
        for (int note : c.plain)
        {
            const auto r = k.getRectangleForKey (note);
            if (KB::isBlackKey (note))
                EXPECT_TRUE (PaintProbe::near (pixelOf (image, r.getCentre()), blackFill)) << c.what << " " << note;
            else
            {
                // Outside the highlight the lower-edge line keeps the separator colour and the
                // label keeps its plain colour.
                EXPECT_TRUE (PaintProbe::near (pixelOf (image, { 30, r.getBottom() - 1 }), separator)) << c.what << " " << note;
                EXPECT_GT (textPixelsIn (image, labelArea (r), label, whiteFill), 8) << c.what << " " << note;
                EXPECT_EQ (textPixelsIn (image, labelArea (r), cyan, whiteFill), 0) << c.what << " " << note;
            }
        }
    }
}

TEST_F (KeyboardTest, KeysThatAreOnInTheStateAreDrawnDown)
{
    TestKeyboard k (state, KB::horizontalKeyboard);
    makeScaleKeyboard (k);
    setWindowColours (k);
    // A distinct red overlay makes keys drawn down unmistakable.
    k.setColour (KB::keyDownOverlayColourId, Colour (0xffff0000));
    state.noteOn (1, 62, 1.0f);
    state.noteOn (1, 63, 1.0f);
    state.noteOn (16, 64, 1.0f);   // every channel is shown
    const auto image = PaintProbe::snapshot (k);

    // Samples a white key below its first 20 pixels and 2 pixels in from its left line, past the
    // 18 pixel black keys, where only that white key shows.
    const auto frontOf = [&] (int note) { return k.getRectangleForKey (note).withTrimmedTop (20).withTrimmedLeft (2).getCentre(); };
    EXPECT_TRUE (PaintProbe::near (pixelOf (image, frontOf (62)), Colour (0xffff0000)));
    EXPECT_TRUE (PaintProbe::near (pixelOf (image, frontOf (64)), Colour (0xffff0000)));
    EXPECT_TRUE (PaintProbe::near (pixelOf (image, frontOf (65)), whiteFill)) << "a key that is up";
    EXPECT_TRUE (PaintProbe::near (pixelOf (image, k.getRectangleForKey (63).getCentre()), Colour (0xffff0000)));
    // A down black key takes the overlay at its centre but keeps its black fill at the top-left
    // corner.
    EXPECT_TRUE (PaintProbe::near (pixelOf (image, k.getRectangleForKey (63).getTopLeft()), blackFill)) << "its outline";
}

TEST_F (KeyboardTest, UnsetColoursTakeTheKeyboardDefaultsUnderTheProgramsLookAndFeel)
{
    ZarvoLookAndFeel lf;
    TestKeyboard k (state, KB::horizontalKeyboard);
    k.setLookAndFeel (&lf);
    makeScaleKeyboard (k);
    // Opaque while the default white fill is opaque.
    EXPECT_TRUE (k.isOpaque());

    // The colours expected when none has been set on the keyboard.
    const std::pair<int, juce::uint32> defaults[] = {
        { KB::whiteNoteColourId, 0xffffffff },      { KB::blackNoteColourId, 0xff000000 },
        { KB::keySeparatorLineColourId, 0x66000000 }, { KB::mouseOverKeyOverlayColourId, 0x80ffff00 },
        { KB::keyDownOverlayColourId, 0xffb6b600 }, { KB::textLabelColourId, 0xff000000 },
        { KB::shadowColourId, 0x4c000000 },         { KB::highlightedKeyColourId, 0xff000000 },
    };
    for (auto [id, argb] : defaults)
        EXPECT_EQ (k.keyboardColour (id), Colour (argb)) << std::hex << id;

    // The shadow shades the back edge of a white key lightly; it is no black band.
    const auto image = PaintProbe::snapshot (k);
    // Pixel (21,2) lies on D near its back edge, between the C-sharp and D-sharp. A brightness
    // between 0.6 and 0.99 means the shadow shades it without blackening it.
    const auto shaded = image.getPixelAt (21, 2);
    EXPECT_LT (shaded.getBrightness(), 0.99f);
    EXPECT_GT (shaded.getBrightness(), 0.6f);

    // A transparent white fill lets what lies behind show, so the keyboard stops being opaque.
    k.setColour (KB::whiteNoteColourId, juce::Colours::transparentBlack);
    EXPECT_FALSE (k.isOpaque()) << "the scale panel shows through";
    // The look-and-feel is detached before lf goes out of scope.
    k.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (KeyboardTest, NotesChangedOnAnotherThreadAreRedrawnByTheTimer)
{
    // The keyboard sits visible in a parent with no window, so its repaint requests reach only the
    // recorder.
    juce::Component parent;
    TestKeyboard k (state, KB::verticalKeyboardFacingRight);
    makeWindowKeyboard (k);
    parent.addAndMakeVisible (k);
    auto* recorder = new RepaintRecorder();
    // The keyboard keeps the recorder as its cached image. Setting nullptr at the end lets it go.
    k.setCachedComponentImage (recorder);
    recorder->all = false;   // setting it repaints
    // Changes from other threads are picked up by a 50 ms timer.
    EXPECT_EQ (k.getTimerInterval(), 50);

    std::thread player ([&] { state.noteOn (1, 60, 0.8f); });
    player.join();
    // Playing a note on another thread changes only the state. The drawing waits for the timer on
    // the message thread.
    EXPECT_FALSE (k.isNoteDrawnDown (60)) << "nothing happens on the playing thread";
    EXPECT_FALSE (recorder->covers (k.getRectangleForKey (60)));

    // Runs the message loop until the timer has noticed the note.
    ASSERT_TRUE (pumpUntil ([&] { return k.isNoteDrawnDown (60); }));
    EXPECT_TRUE (recorder->covers (k.getRectangleForKey (60)));
    // Only the changed key's area is repainted, never the whole keyboard.
    EXPECT_FALSE (recorder->all) << "only the key that changed";

    // Clears the recorded areas so the next check sees only the release's repaint.
    recorder->areas.clear();
    std::thread releaser ([&] {
        state.noteOff (1, 60, 0.0f);
        state.noteOn (1, 120, 1.0f);   // outside the range: never drawn
    });
    releaser.join();
    ASSERT_TRUE (pumpUntil ([&] { return ! k.isNoteDrawnDown (60); }));
    EXPECT_TRUE (recorder->covers (k.getRectangleForKey (60)));
    // Note 120 lies above the range end of 108, so it is never drawn down.
    EXPECT_FALSE (k.isNoteDrawnDown (120));
    k.setCachedComponentImage (nullptr);
}
