#pragma once

#include "PictureRecipe.h"

// Button pictures: one function per symbol, the state's colours come from the table.
namespace zarvo::art
{

void emptyRing (juce::Graphics&, const PictureRecipe&);       // ink.main: ring
void powerSymbol (juce::Graphics&, const PictureRecipe&);     // ink.main: symbol
void latchSymbol (juce::Graphics&, const PictureRecipe&);     // ink.main: symbol
void playButton (juce::Graphics&, const PictureRecipe&);      // ink.main: ring, ink.accent: triangle
void playPauseDisc (juce::Graphics&, const PictureRecipe&);   // ink: disc, rim, symbol
void stopButton (juce::Graphics&, const PictureRecipe&);      // ink.main: ring, ink.accent: square
void gear (juce::Graphics&, const PictureRecipe&);            // ink.main: gear, ink.accent: centre (0: empty)
void closeCross (juce::Graphics&, const PictureRecipe&);      // ink.main: cross
void mixerSliders (juce::Graphics&, const PictureRecipe&);    // ink.main: square behind (0: none)
void musicalNote (juce::Graphics&, const PictureRecipe&);     // ink.main: note

} // namespace zarvo::art
