/*
 * Paints the piano-roll ruler into an image and checks single pixels against exact colours: a tick
 * at each step, a full line at each beat, bar-beat labels and the black top and bottom rows. The
 * fixture gives the ruler its background, tick and label colours through three colour ids. Each
 * test sets any layout it needs before PaintProbe::snapshot, because every probed position follows
 * from steps per bar, bars and width.
 */
#include "PaintProbe.h"
#include "ZarvoPRVRuler.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>

using juce::Colour;
using Ruler = ZarvoPRVRuler;

namespace
{
// The exact colours the probes expect: the three the fixture gives the ruler, and edges for the
// outermost rows, which the fixture does not set.
const Colour background (0xff414445), ticks (0xff66696d), labels (0xffffffff), edges (0xff000000);

struct RulerPaint : ::testing::Test
{
    RulerPaint()
    {
        ruler.setColour (Ruler::whiteNoteColourId, background);
        ruler.setColour (Ruler::blackNoteColourId, ticks);
        ruler.setColour (Ruler::keySeparatorLineColourId, labels);
    }

    Ruler ruler;
};

// Tolerance 0 means the pixel must equal the colour exactly, so a blended or antialiased pixel
// fails.
bool is (const juce::Image& img, int x, int y, Colour c) { return PaintProbe::near (img.getPixelAt (x, y), c, 0); }
} // namespace

TEST_F (RulerPaint, MarksEveryStepWithATickAndEveryBeatWithAFullLine)
{
    struct Case
    {
        int stepsPerBar, bars, width;
    };
    // Widths at which the labels keep clear of the step ticks.
    const Case cases[] = { { 16, 1, 512 }, { 16, 2, 1024 }, { 12, 2, 1024 }, { 24, 1, 1024 }, { 32, 1, 1024 }, { 16, 8, 4096 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.stepsPerBar) + " steps, " + std::to_string (c.bars) + " bars, width " + std::to_string (c.width));
        ruler.setStepsPerBar (c.stepsPerBar);
        ruler.setBars (c.bars);
        ruler.setSize (c.width, 22);
        const auto img = PaintProbe::snapshot (ruler);

        // A beat is a quarter of a bar. With 16 steps per bar perBeat is 4, so steps 0, 4, 8 and
        // 12 get full lines; with 12 steps per bar it is 3.
        const int steps = c.stepsPerBar * c.bars, perBeat = c.stepsPerBar / 4;
        // This is the step pitch in pixels. For one bar of 16 at width 512 it is 32, so step 5
        // sits at x = 160 and its gap probe at x = 176.
        const float s = (float) c.width / (float) steps;
        for (int k = 0; k < steps; ++k)
        {
            const int x = (int) ((float) k * s);
            const bool beat = k % perBeat == 0;
            // Row 10 tells beats from steps because only beat lines reach it. Rows 14 and 20 carry
            // every step's tick, and row 13 is background beside the short ticks.
            EXPECT_EQ (is (img, x, 10, ticks), beat) << "step " << k;
            EXPECT_TRUE (is (img, x, 14, ticks)) << "step " << k;
            EXPECT_TRUE (is (img, x, 20, ticks)) << "step " << k;
            EXPECT_EQ (is (img, x, 13, background), ! beat) << "step " << k;
            // Between the marks, background.
            EXPECT_TRUE (is (img, (int) (((float) k + 0.5f) * s), 18, background)) << "after step " << k;
        }
        // Rows 0 and 21 are the edges of the 22-pixel height, probed at both ends and a third of
        // the way along.
        for (int x : { 0, c.width / 3, c.width - 1 })
        {
            EXPECT_TRUE (is (img, x, 0, edges));
            EXPECT_TRUE (is (img, x, 21, edges));
        }
    }
}

TEST_F (RulerPaint, LabelsEveryBeatWithItsBarAndBeatNumbers)
{
    EXPECT_EQ (Ruler::beatLabel (1, 1), "1-1");
    EXPECT_EQ (Ruler::beatLabel (12, 4), "12-4");

    ruler.setStepsPerBar (16);
    ruler.setBars (2);
    ruler.setSize (1024, 22);
    const auto img = PaintProbe::snapshot (ruler);

    // Two bars of four beats across 1024 pixels give 128 pixels per beat. Beat g = 5 is bar 2,
    // beat 2, and its box starts at x = 642.
    const float beatWidth = 1024.0f / 8.0f;
    for (int g = 0; g < 8; ++g)
    {
        const juce::Rectangle<int> box ((int) ((float) g * beatWidth + 2.0f), 0, 20, 16);
        // The same text alone on the background, as the ruler draws it.
        const auto text = [&] (const juce::String& label) {
            return PaintProbe::paint (1024, 22, [&] (juce::Graphics& gr) {
                gr.fillAll (background);
                gr.setColour (labels);
                gr.setFont (makeFont (15.0f));
                gr.drawText (label, box, juce::Justification::topLeft, false);
            });
        };
        // The other label is the next beat of the same bar, drawn in the same box. This keeps the
        // check from passing for any text at all: for g = 3 the expected label is 1-4 and the
        // other is 1-1.
        const auto expected = text (Ruler::beatLabel (g / 4 + 1, g % 4 + 1));
        const auto other = text (Ruler::beatLabel (g / 4 + 1, (g + 1) % 4 + 1));
        bool same = true, differsFromOther = false;
        // Only rows 1 to 13 are compared, which leaves out the edge row 0.
        for (int y = 1; y < 14; ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                same = same && img.getPixelAt (x, y) == expected.getPixelAt (x, y);
                differsFromOther = differsFromOther || img.getPixelAt (x, y) != other.getPixelAt (x, y);
            }
        EXPECT_TRUE (same) << "beat " << g << " reads " << Ruler::beatLabel (g / 4 + 1, g % 4 + 1);
        EXPECT_TRUE (differsFromOther) << "beat " << g;
    }
    // Nothing is labelled beyond the last beat's box.
    EXPECT_EQ (PaintProbe::countPixels (img.getClippedImage ({ 7 * 128 + 40, 1, 128 - 40, 12 }), labels, 1, 60), 0);
}

TEST_F (RulerPaint, ATransparentTickColourHidesTicksAndLabelsButNotTheEdges)
{
    ruler.setColour (Ruler::blackNoteColourId, Colour (0x00000000));
    ruler.setSize (512, 22);
    const auto img = PaintProbe::snapshot (ruler);
    // Every pixel between the edge rows must be background. ASSERT stops at the first miss instead
    // of reporting thousands.
    for (int y = 1; y < 21; ++y)
        for (int x = 0; x < 512; ++x)
            ASSERT_TRUE (is (img, x, y, background)) << x << "," << y;
    EXPECT_TRUE (is (img, 100, 0, edges));
    EXPECT_TRUE (is (img, 100, 21, edges));
}
