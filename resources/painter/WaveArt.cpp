/*
 * Draws the oscillator's waveform icons and its text labels in white. All the waveforms share one
 * box, x 3.5 to 23.5 and y 7 to 20, and one stroke width, inside the 27 by 27 shown area of a
 * 54-pixel picture, so they line up when shown side by side. The text pictures fit recipe.text
 * into the shown area less a margin chosen for each style.
 */
#include "WaveArt.h"

#include "ArtKit.h"

namespace zarvo::art
{

namespace
{
    // Screen y grows downward, so top is the crest and bottom the trough.
    constexpr float left = 3.5f, right = 23.5f, top = 7.0f, bottom = 20.0f, thickness = 1.6f;
    constexpr float middle = (top + bottom) / 2.0f;
} // namespace

void sawWave (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    const float half = (left + right) / 2.0f;
    // Two ramps each rise across half the width and drop straight down; the second ends at the
    // bottom right corner.
    strokePolyline (g, { { left, bottom }, { half, top }, { half, bottom }, { right, top }, { right, bottom } },
                    thickness);
}

void squareWave (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    const float half = (left + right) / 2.0f;
    // The line rises at the left edge, stays high for half the width and low for the other half,
    // and ends rising at the right edge.
    strokePolyline (g, { { left, bottom }, { left, top }, { half, top }, { half, bottom }, { right, bottom }, { right, top } },
                    thickness);
}

void pulseWave (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    // The line is high only for the first third, about 6.7 of the 20 units, so it reads
    // differently from the square's half.
    const float third = left + (right - left) / 3.0f;
    strokePolyline (g, { { left, bottom }, { left, top }, { third, top }, { third, bottom }, { right, bottom }, { right, top } },
                    thickness);
}

void sineWave (juce::Graphics& g, const PictureRecipe&)
{
    juce::Path wave;
    // 48 straight segments through 49 points approximate one full cycle. Point 0 starts the
    // subpath and each later point extends it.
    constexpr int segments = 48;
    for (int i = 0; i <= segments; ++i)
    {
        const float t = (float) i / (float) segments;
        // y is middle minus half the height times sin, so the wave first climbs on screen. With
        // middle 13.5 and amplitude 6.5 it reaches the top at y 7 a quarter of the way across.
        const juce::Point<float> p { left + t * (right - left),
                                     middle - (bottom - top) / 2.0f * std::sin (t * juce::MathConstants<float>::twoPi) };
        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }
    g.setColour (juce::Colours::white);
    strokeLine (g, wave, thickness);
}

void triangleWave (juce::Graphics& g, const PictureRecipe&)
{
    g.setColour (juce::Colours::white);
    const float quarter = (right - left) / 4.0f;
    // The line starts at the middle, peaks a quarter of the way across, bottoms at three quarters
    // and returns to the middle: x 3.5, 8.5, 18.5 and 23.5.
    strokePolyline (g, { { left, middle }, { left + quarter, top }, { right - quarter, bottom }, { right, middle } },
                    thickness);
}

void framedWord (juce::Graphics& g, const PictureRecipe& recipe)
{
    // For a 54-pixel picture the 27 by 27 area becomes a 23 by 16 frame, and the text is fitted
    // into the 15 by 9 inside it.
    const auto box = recipe.shownArea().reduced (2.0f, 5.5f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (box, 2.0f, 1.4f);
    g.fillPath (textPath (recipe.text, box.reduced (4.0f, 3.5f)));
}

void cutOutLabel (juce::Graphics& g, const PictureRecipe& recipe)
{
    const auto area = recipe.shownArea();
    // Square pictures (the waveform labels) get a flat box like the waveforms beside them.
    const auto box = area.getWidth() == area.getHeight() ? area.reduced (1.5f, 5.0f) : area.reduced (0.5f);
    g.setColour (juce::Colours::white);
    fillBoxWithCutOutText (g, box, 2.5f, recipe.text, box.getHeight() * 0.22f);
}

void rowCaption (juce::Graphics& g, const PictureRecipe& recipe)
{
    // The words alone, where a cut-out box would hold them and as large: a box around them made
    // them look like buttons, and they do nothing.
    const auto box = recipe.shownArea().reduced (0.5f);
    g.setColour (juce::Colours::white);
    // The inset is 22% of the box height on every side. MIDILabel's 37 by 21 area gives a 36 by 20
    // box and an inset of 4.4, which leaves about 27.2 by 11.2 for the words.
    g.fillPath (textPath (recipe.text, box.reduced (box.getHeight() * 0.22f)));
}

void whiteCaption (juce::Graphics& g, const PictureRecipe& recipe)
{
    g.setColour (juce::Colours::white);
    // The 27 by 17 area of the OSC captions leaves 24 by 12 for the text.
    g.fillPath (textPath (recipe.text, recipe.shownArea().reduced (1.5f, 2.5f)));
}

} // namespace zarvo::art
