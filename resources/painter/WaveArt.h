#pragma once

#include "PictureRecipe.h"

// White line art of the oscillator's waveforms, its tab captions and the cut-out labels.
// These pictures are tinted by their components, so only their alpha shape matters there.
namespace zarvo::art
{

void sawWave (juce::Graphics&, const PictureRecipe&);
void squareWave (juce::Graphics&, const PictureRecipe&);
void pulseWave (juce::Graphics&, const PictureRecipe&);
void sineWave (juce::Graphics&, const PictureRecipe&);
void triangleWave (juce::Graphics&, const PictureRecipe&);
void framedWord (juce::Graphics&, const PictureRecipe&);   // recipe.text in white inside a white frame
void cutOutLabel (juce::Graphics&, const PictureRecipe&);  // recipe.text cut out of a white box
void whiteCaption (juce::Graphics&, const PictureRecipe&); // recipe.text in white

} // namespace zarvo::art
