#pragma once

#include "PictureSpec.h"

// White line art of the oscillator's waveforms, its tab captions and the cut-out labels.
// These pictures are tinted by their components, so only their alpha shape matters there.
namespace zarvo::art
{

void sawWave (juce::Graphics&, const PictureSpec&);
void squareWave (juce::Graphics&, const PictureSpec&);
void pulseWave (juce::Graphics&, const PictureSpec&);
void sineWave (juce::Graphics&, const PictureSpec&);
void triangleWave (juce::Graphics&, const PictureSpec&);
void framedWord (juce::Graphics&, const PictureSpec&);   // spec.text in white inside a white frame
void cutOutLabel (juce::Graphics&, const PictureSpec&);  // spec.text cut out of a white box
void whiteCaption (juce::Graphics&, const PictureSpec&); // spec.text in white

} // namespace zarvo::art
