#pragma once

#include "PictureRecipe.h"

// White line art of the oscillator's waveforms, its tab captions, the cut-out labels and the
// captions of the instrument row.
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
void rowCaption (juce::Graphics&, const PictureRecipe&);   // recipe.text in white, as large as a cut-out box holds it

} // namespace zarvo::art
