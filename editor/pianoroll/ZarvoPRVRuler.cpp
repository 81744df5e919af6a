/*
 * Paints the ruler in layers: the background, then a 1-pixel tick per step, then a "bar-beat"
 * label per beat, then black lines along the top and bottom edges. A tick runs full height at each
 * beat's first step and 8 pixels otherwise. The setters store any value and repaint, so paint
 * itself guards against non-positive counts.
 */
#include "ZarvoPRVRuler.h"

#include "ZarvoTypeface.h"

namespace
{
constexpr int beatsPerBar = 4;
constexpr int tickHeight = 8;
} // namespace

void ZarvoPRVRuler::setBars (int newBars)
{
    bars = newBars;
    repaint();
}

void ZarvoPRVRuler::setStepsPerBar (int steps)
{
    stepsPerBar = steps;
    repaint();
}

juce::String ZarvoPRVRuler::beatLabel (int bar, int beat)
{
    return juce::String (bar) + "-" + juce::String (beat);
}

void ZarvoPRVRuler::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (findColour (whiteNoteColourId));

    const auto tickColour = findColour (blackNoteColourId);
    // Bars below 1 have nothing to mark (and no width to divide).
    if (stepsPerBar > 0 && bars > 0 && ! tickColour.isTransparent())
    {
        g.setColour (tickColour);
        // Pixels per step: 16 steps per bar over 2 bars on 640 pixels gives 20.
        const float s = (float) w / (float) (stepsPerBar * bars);
        // 16 steps per bar give 4 per beat; fewer than 4 give 0, and then no ticks are drawn.
        const int stepsPerBeat = stepsPerBar / beatsPerBar;
        int k = 0;
        for (int bar = 0; bar < bars; ++bar)
            for (int beat = 0; beat < beatsPerBar; ++beat)
                for (int i = 0; i < stepsPerBeat; ++i, ++k)
                {
                    const int top = i == 0 ? 0 : h - tickHeight;
                    if (h > top)
                        g.fillRect (juce::Rectangle<float> ((float) (int) ((float) k * s), (float) top, 1.0f, (float) (h - top)));
                }

        g.setColour (findColour (keySeparatorLineColourId));
        g.setFont (makeFont (15.0f));
        // Labels are placed by beat width alone, so they meet the full-height ticks only when
        // stepsPerBar is a multiple of 4.
        const float beatWidth = (float) w / (float) (bars * beatsPerBar);
        int beatCount = 0;
        for (int bar = 1; bar <= bars; ++bar)
            for (int beat = 1; beat <= beatsPerBar; ++beat, ++beatCount)
                g.drawText (beatLabel (bar, beat), (int) ((float) beatCount * beatWidth + 2.0f), 0, 20, 16,
                            juce::Justification::topLeft, false);
    }

    // The edge lines are drawn even when ticks and labels are hidden.
    if (w > 0)
    {
        g.setColour (juce::Colour (0xff000000));
        g.fillRect (0, 0, w, 1);
        g.fillRect (0, h - 1, w, 1);
    }
}
