#pragma once

#include "PictureRecipe.h"

// The settings overlay's own pictures: the accelerometer axes and the column captions.
namespace zarvo::art
{

void xAxisTilt (juce::Graphics&, const PictureRecipe&);  // ink.main: caption and axis colour
void yAxisTilt (juce::Graphics&, const PictureRecipe&);
void valueColumnCaption (juce::Graphics&, const PictureRecipe&);
void controllerColumnCaptions (juce::Graphics&, const PictureRecipe&);

} // namespace zarvo::art
