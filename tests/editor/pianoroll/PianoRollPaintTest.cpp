/*
 * Paints the piano roll view into an image and reads its pixels back to check the layout: rows 8
 * pixels high stacked from the bottom, labels on the C rows, step lines, note rectangles, disabled
 * and play-position shading, and the hover overlay. The fixture gives every painted element its
 * own colour through the view's colour ids, so one probed pixel tells which element lies there.
 * getRowBounds and getNoteBounds give the geometry that the pixels are held against, and
 * rebuildNotes takes notes written into pattern 0 of the device object's copy. Further tests cover
 * which areas hover repaints, the view's opacity and where wheel events go.
 */
#include "PaintProbe.h"
#include "PianoRollTestSupport.h"
#include "RepaintRecorder.h"
#include "ZarvoPianoRollView.h"

#include <gtest/gtest.h>

using juce::Colour;
using View = ZarvoPianoRollView;

namespace
{
// All opaque except the hover overlay, a translucent grey that blends with the row beneath it.
const Colour background (0xff000040), blackRows (0xff004000), gridLines (0xff808080), noteFill (0xffff0000),
    outline (0xff000000), hoverOverlay (0x64787878), labelColour (0xffffff00);

// The view as the main window sets it up, in colours a probe tells apart, over a device object
// with no device whose current pattern the tests fill.
struct PianoRollPaint : ::testing::Test
{
    PianoRollPaint()
    {
        view.setColour (View::whiteNoteColourId, background);
        view.setColour (View::blackNoteColourId, blackRows);
        // A transparent separator, so no line between rows changes the row colours the probes
        // read.
        view.setColour (View::keySeparatorLineColourId, Colour (0x00000000));
        view.setColour (View::mouseOverKeyOverlayColourId, hoverOverlay);
        view.setColour (View::textLabelColourId, labelColour);
        // The view draws its step lines in the button background colour and fills notes in the
        // arrow colour, so these two ids carry the grid and note colours.
        view.setColour (View::upDownButtonBackgroundColourId, gridLines);
        view.setColour (View::upDownButtonArrowColourId, noteFill);
        view.setSize (512, 877);
        view.setPosition (1 << 20);   // the play position's column far beyond the right edge
    }

    void show (std::initializer_list<TestEvent> events)
    {
        // Replaces the events of pattern 0 in the device object's copy and rebuilds the view's
        // notes from them.
        deviceSent (zarvo, 0, [events] (PatternRecord& r) { writeEvents (r.rhythm, events); });
        view.rebuildNotes();
    }

    juce::Image image() { return PaintProbe::snapshot (view); }

    juce::MouseEvent mouseAt (float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &view, &view, now, { x, y }, now, 1, false);
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    Zarvo zarvo { bus, fastTimings() };
    View view { zarvo };
};

// Pitch classes 1, 3, 6, 8 and 10 of each octave of 12 are the black keys.
bool isBlackKey (int n)
{
    const int k = n % 12;
    return k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
}

// The colour a translucent shade leaves over base, used to predict blended pixels.
Colour shaded (Colour base, uint32_t shade) { return base.overlaidWith (Colour (shade)); }
} // namespace

TEST_F (PianoRollPaint, RowsStackUpFromNoteZeroAtTheBottomAndBlackKeysAreShaded)
{
    const auto img = image();
    const int h = view.getHeight();
    for (int n = 0; n <= 108; ++n)
    {
        // Row n spans 8 pixels counted up from the bottom: in the 877-pixel view, row 0 starts at
        // y 869 and row 108 at y 5, leaving 5 background pixel rows above it.
        const int top = h - 8 * n - 8;
        EXPECT_EQ (view.getRowBounds (n), juce::Rectangle<int> (0, top, 512, 8)) << n;
        const auto expected = isBlackKey (n) ? blackRows : background;
        // The first and the last pixel row both carry the row colour, so rows neither overlap nor
        // leave gaps.
        for (int y : { top, top + 7 })
            EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, y), expected)) << "row " << n << " y " << y;
    }
    // Above the top row only the background remains.
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, h - 8 * 109 - 1), background));
}

TEST_F (PianoRollPaint, OnlyTheRowsOfCAreLabelled)
{
    // The octave number is n / 12 - 1, so note 0 is C-1 and note 60 is C4.
    EXPECT_EQ (view.getRowLabel (0), "C-1");
    EXPECT_EQ (view.getRowLabel (12), "C0");
    EXPECT_EQ (view.getRowLabel (60), "C4");
    EXPECT_EQ (view.getRowLabel (108), "C8");
    for (int n : { 1, 11, 59, 61, 107 })
        EXPECT_EQ (view.getRowLabel (n), "") << n;

    // The labels sit at the right end of their rows; the text may reach a pixel into a
    // neighbour row, never further.
    const auto img = image();
    for (int n = 0; n <= 108; ++n)
    {
        const auto row = view.getRowBounds (n);
        const auto pixels = PaintProbe::countPixels (img.getClippedImage (row), labelColour, 128, 40);
        if (n % 12 == 0)
        {
            EXPECT_GT (pixels, 0) << n;
            // None of the label's pixels lie in the row's first 400 pixels.
            EXPECT_EQ (PaintProbe::countPixels (img.getClippedImage (row.withWidth (400)), labelColour, 128, 40), 0) << n;
        }
        else if (n % 12 != 1 && n % 12 != 11)
        {
            EXPECT_EQ (pixels, 0) << n;
        }
    }
}

TEST_F (PianoRollPaint, StepLinesDivideTheWidthIntoTheStepsOfAllBars)
{
    struct Case
    {
        int stepsPerBar, bars, width;
    };
    const Case cases[] = { { 16, 1, 512 }, { 16, 2, 1024 }, { 12, 3, 512 }, { 24, 1, 512 }, { 32, 8, 4096 } };
    // Row 62 is a D, so it is white.
    const int y = view.getRowBounds (62).getCentreY();   // a white row without notes
    for (const auto& c : cases)
    {
        view.setStepsPerBar (c.stepsPerBar);
        view.setBars (c.bars);
        view.setSize (c.width, 877);
        const auto img = image();
        const int steps = c.stepsPerBar * c.bars;
        std::vector<int> lines;
        for (int x = 0; x < c.width; ++x)
            if (PaintProbe::near (img.getPixelAt (x, y), gridLines))
                lines.push_back (x);
        std::vector<int> expected;
        // One line at the left edge of every step, computed in float and truncated: with 36 steps
        // over 512 pixels, step 1 falls at 14.22 and is drawn at x 14; no line is drawn at the
        // right edge.
        for (int j = 0; j < steps; ++j)
            expected.push_back ((int) ((float) j * (float) c.width / (float) steps));
        EXPECT_EQ (lines, expected) << c.stepsPerBar << " steps, " << c.bars << " bars, width " << c.width;
    }
}

TEST_F (PianoRollPaint, NotesAreDrawnAtTheirRowsStartsAndLengths)
{
    struct Case
    {
        const char* what;
        int bars, width;
        TestEvent event;                   // device ticks
        juce::Rectangle<int> expected;    // in the 877-pixel-high view
    };
    // At 480 device ticks a bar, x is start times width over 480 times bars, truncated: over 2
    // bars of 512 pixels, start 480 gives 256 and length 240 gives 128; in one bar, start 3 and
    // length 5 give 3.2 and 5.33, so 3 and 5. The y of a row is 877 - 8 × note - 8.
    const Case cases[] = {
        { "a quarter at the start", 1, 512, { 0, 60, 100, 1, 0, 120 }, { 0, 389, 128, 8 } },
        { "an eighth on beat 2", 1, 512, { 0, 60, 100, 1, 120, 60 }, { 128, 389, 64, 8 } },
        { "the lowest row", 1, 512, { 0, 0, 100, 1, 360, 30 }, { 384, 869, 32, 8 } },
        { "the top row", 1, 512, { 0, 108, 100, 1, 240, 120 }, { 256, 5, 128, 8 } },
        { "bar 2 of 2", 2, 512, { 0, 72, 100, 1, 480, 240 }, { 256, 293, 128, 8 } },
        { "positions truncate", 1, 512, { 0, 61, 100, 1, 3, 5 }, { 3, 381, 5, 8 } },
        { "bar 8 of 8", 8, 4096, { 0, 48, 100, 1, 3360, 120 }, { 3584, 485, 128, 8 } },
    };
    for (const auto& c : cases)
    {
        view.setBars (c.bars);
        view.setSize (c.width, 877);
        show ({ c.event });
        ASSERT_EQ (view.getNotes().size(), 1u) << c.what;
        EXPECT_EQ (view.getNoteBounds (view.getNotes()[0]), c.expected) << c.what;

        const auto img = image();
        const auto r = c.expected;
        // Filled inside, outlined in black along its own edge, nothing of it outside.
        for (int x = r.getX() + 1; x < r.getRight() - 1; ++x)
            for (int y = r.getY() + 1; y < r.getBottom() - 1; ++y)
                ASSERT_TRUE (PaintProbe::near (img.getPixelAt (x, y), noteFill)) << c.what << " at " << x << "," << y;
        // The fill is probed with a one-pixel margin because the outline takes the rectangle's
        // edge.
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            EXPECT_TRUE (PaintProbe::near (img.getPixelAt (x, r.getY()), outline)) << c.what << " top edge at " << x;
            EXPECT_TRUE (PaintProbe::near (img.getPixelAt (x, r.getBottom() - 1), outline)) << c.what << " bottom edge at " << x;
        }
        // Three points one pixel outside the rectangle, at its top-left, bottom-right and right
        // middle, must show neither fill nor outline; points that fall off the image, such as x
        // -1, are skipped.
        const auto around = r.expanded (1);
        for (auto p : { around.getTopLeft(), around.getBottomRight() - juce::Point<int> (1, 1),
                        juce::Point<int> (around.getRight() - 1, r.getCentreY()) })
            if (img.getBounds().contains (p))
            {
                EXPECT_FALSE (PaintProbe::near (img.getPixelAt (p.x, p.y), noteFill)) << c.what;
                EXPECT_FALSE (PaintProbe::near (img.getPixelAt (p.x, p.y), outline)) << c.what;
            }
    }
}

TEST_F (PianoRollPaint, LaterNotesCoverEarlierOnesAndNotesWithoutARowAreNotDrawn)
{
    // At 16 steps of 32 pixels, x 64 is also a step line, so the grid is made transparent to leave
    // only the note outline on that pixel.
    view.setColour (View::upDownButtonBackgroundColourId, Colour (0x00000000));
    // The first two notes share row 60, y 389 to 396; the second starts at 60 ticks, which is x
    // 64, half-way across the first.
    show ({ { 0, 60, 100, 1, 0, 120 }, { 0, 60, 100, 1, 60, 120 }, { 0, 120, 100, 1, 0, 480 } });
    ASSERT_EQ (view.getNotes().size(), 3u);
    const auto img = image();
    // The second note's left outline lies inside the first note.
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (64, 392), outline));
    // Note 120 would lie above the top row: nothing of it at the top of the view.
    EXPECT_EQ (PaintProbe::countPixels (img.getClippedImage ({ 0, 0, 512, 5 }), noteFill), 0);
    EXPECT_EQ (PaintProbe::countPixels (img.getClippedImage ({ 0, 0, 512, 5 }), outline, 255, 0), 0);
}

TEST_F (PianoRollPaint, DisabledBlocksAndThePlayPositionShadeWholeSteps)
{
    struct Case
    {
        const char* what;
        int stepsPerBar, bars, width, lastStep, count, position;
        std::vector<int> disabled;   // steps shaded as disabled
        int playing;                 // the step of the position
    };
    // Expands inclusive from-to spans into the list of steps they cover.
    const auto range = [] (std::initializer_list<std::pair<int, int>> spans) {
        std::vector<int> v;
        for (auto [from, to] : spans)
            for (int s = from; s <= to; ++s)
                v.push_back (s);
        return v;
    };
    // The disabled block starts at the first argument of setDisabledSteps and is count steps long,
    // and this repeats: 16 and 16 over 64 steps shade steps 16-31 and 48-63. A step spans 3840
    // view ticks over stepsPerBar: at 16 steps it is 240 ticks, so 3840 lies in step 16 and 239 in
    // step 0; at 12 steps it is 320 ticks, so 320 × 7 lies in step 7.
    const Case cases[] = {
        { "16 of 32 disabled, repeating", 16, 4, 1024, 16, 16, 0, range ({ { 16, 31 }, { 48, 63 } }), 0 },
        { "nothing disabled", 16, 2, 512, 32, 0, 3840, {}, 16 },
        { "20 after step 12", 16, 2, 1024, 12, 20, 239, range ({ { 12, 31 } }), 0 },
        { "triplets", 12, 2, 512, 6, 18, 320 * 7, range ({ { 6, 23 } }), 7 },
        { "a position in the last step", 32, 1, 512, 32, 0, 3839, {}, 31 },
    };
    const int y = view.getRowBounds (62).getCentreY();
    view.setColour (View::upDownButtonBackgroundColourId, Colour (0x00000000));
    for (const auto& c : cases)
    {
        view.setStepsPerBar (c.stepsPerBar);
        view.setBars (c.bars);
        view.setSize (c.width, 877);
        view.setDisabledSteps (c.lastStep, c.count);
        view.setPosition (c.position);
        const auto img = image();
        const int steps = c.stepsPerBar * c.bars;
        // Pixels per step; the probe samples the centre of each step in a white row.
        const float s = (float) c.width / (float) steps;
        for (int step = 0; step < steps; ++step)
        {
            auto expected = background;
            if (std::find (c.disabled.begin(), c.disabled.end(), step) != c.disabled.end())
                expected = shaded (expected, 0x7f000000);
            // Where a step is both disabled and playing, the play shade lies over the disabled
            // shade.
            if (step == c.playing)
                expected = shaded (expected, 0x40a0a0a0);
            const int x = (int) (((float) step + 0.5f) * s);
            EXPECT_TRUE (PaintProbe::near (img.getPixelAt (x, y), expected, 4))
                << c.what << ": step " << step << " is " << img.getPixelAt (x, y).toDisplayString (true).toStdString();
        }
    }
}

TEST_F (PianoRollPaint, HoverHighlightsTheRowUnderTheMouseAndRepaintsOnlyTheRowsItChanges)
{
    auto& repaints = RepaintRecorder::attach (view);
    const auto row = [&] (int n) { return view.getRowBounds (n); };

    // Entering at the top pixel row of row 60 repaints that row alone.
    view.mouseEnter (mouseAt (100.0f, (float) row (60).getY()));
    EXPECT_EQ (repaints.areas, (std::vector<juce::Rectangle<int>> { row (60) }));
    auto img = image();
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, row (60).getCentreY()), shaded (background, 0x64787878)));
    // Row 61, a black row, keeps its plain colour.
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, row (61).getCentreY()), blackRows));

    repaints.clear();
    // Half a pixel above its bottom edge is still inside row 60.
    view.mouseMove (mouseAt (300.0f, (float) row (60).getBottom() - 0.5f));
    EXPECT_TRUE (repaints.areas.empty()) << "the same row";

    view.mouseMove (mouseAt (300.0f, (float) row (61).getY()));
    // Moving from one row to another repaints the old row first, then the new one.
    EXPECT_EQ (repaints.areas, (std::vector<juce::Rectangle<int>> { row (60), row (61) }));
    img = image();
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, row (60).getCentreY()), background));
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, row (61).getCentreY()), shaded (blackRows, 0x64787878)));

    repaints.clear();
    // The exit may report a point still inside, when something covers the view.
    view.mouseExit (mouseAt (300.0f, (float) row (61).getY()));
    // The exit clears the hover even from a point inside the view, and it repaints only the row
    // that was highlighted.
    EXPECT_EQ (repaints.areas, (std::vector<juce::Rectangle<int>> { row (61) }));
    EXPECT_EQ (repaints.whole, 0);
    img = image();
    EXPECT_TRUE (PaintProbe::near (img.getPixelAt (40, row (61).getCentreY()), blackRows));
}

TEST_F (PianoRollPaint, TheViewIsOpaqueExactlyWhileItsBackgroundIs)
{
    // Opaque only while the background colour's alpha is 255; an alpha of 254 already makes it
    // non-opaque.
    EXPECT_TRUE (view.isOpaque());
    view.setColour (View::whiteNoteColourId, background.withAlpha ((uint8_t) 254));
    EXPECT_FALSE (view.isOpaque());
    view.setColour (View::whiteNoteColourId, background);
    EXPECT_TRUE (view.isOpaque());
}

TEST_F (PianoRollPaint, TheMouseWheelScrollsTheParentNotTheView)
{
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
        {
            at = e.position;
            deltaY = w.deltaY;
            ++calls;
        }
        juce::Point<float> at;
        float deltaY = 0;
        int calls = 0;
    } parent;
    parent.setSize (600, 300);
    parent.addAndMakeVisible (view);
    view.setTopLeftPosition (0, -400);   // scrolled down, as in the viewport

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.25f;
    // The view sits 400 pixels up, so view y 450 is parent y 50; the parent gets the event at that
    // point with the same delta, and the view does not move itself.
    view.mouseWheelMove (mouseAt (10.0f, 450.0f), wheel);
    EXPECT_EQ (parent.calls, 1);
    EXPECT_EQ (parent.at, juce::Point<float> (10.0f, 50.0f));
    EXPECT_EQ (parent.deltaY, 0.25f);
    EXPECT_EQ (view.getY(), -400);
    parent.removeChildComponent (&view);
}
