#pragma once

#include "PictureSpec.h"

// The settings overlay's own pictures: the accelerometer axes and the column captions.
namespace zarvo::art
{

void xAxisTilt (juce::Graphics&, const PictureSpec&);  // ink.main: caption and axis colour
void yAxisTilt (juce::Graphics&, const PictureSpec&);
void valueColumnCaption (juce::Graphics&, const PictureSpec&);
void controllerColumnCaptions (juce::Graphics&, const PictureSpec&);

} // namespace zarvo::art
