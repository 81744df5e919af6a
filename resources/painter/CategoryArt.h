/*
 * Declares the line-art painters for the sound categories, each taking a graphics context and a
 * recipe in the same signature as the button painters.
 */
#pragma once

#include "PictureRecipe.h"

// White line art of the sound categories and the two small panel icons.
namespace zarvo::art
{

void bassDrum (juce::Graphics&, const PictureRecipe&);
void snareDrum (juce::Graphics&, const PictureRecipe&);
void clappingHands (juce::Graphics&, const PictureRecipe&);
// Only hiHat reads the recipe, centring on half its shownWidth; the others draw at fixed
// coordinates.
void hiHat (juce::Graphics&, const PictureRecipe&);
void cymbalOnStand (juce::Graphics&, const PictureRecipe&);
void twoToms (juce::Graphics&, const PictureRecipe&);
void congasAndBongos (juce::Graphics&, const PictureRecipe&);
void mouthAndMicrophone (juce::Graphics&, const PictureRecipe&);
void saxophone (juce::Graphics&, const PictureRecipe&);
void violin (juce::Graphics&, const PictureRecipe&);
void modularSynth (juce::Graphics&, const PictureRecipe&);
void keyboardSynth (juce::Graphics&, const PictureRecipe&);
void keyboardSynthWithDisplay (juce::Graphics&, const PictureRecipe&);
void overlappingWaves (juce::Graphics&, const PictureRecipe&);
void oscillatorOverview (juce::Graphics&, const PictureRecipe&);
void recordedSample (juce::Graphics&, const PictureRecipe&);
void effectPedal (juce::Graphics&, const PictureRecipe&);
void noiseBurst (juce::Graphics&, const PictureRecipe&);

} // namespace zarvo::art
