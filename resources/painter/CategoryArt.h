#pragma once

#include "PictureSpec.h"

// White line art of the sound categories and the two small panel icons.
namespace zarvo::art
{

void bassDrum (juce::Graphics&, const PictureSpec&);
void snareDrum (juce::Graphics&, const PictureSpec&);
void clappingHands (juce::Graphics&, const PictureSpec&);
void hiHat (juce::Graphics&, const PictureSpec&);
void cymbalOnStand (juce::Graphics&, const PictureSpec&);
void twoToms (juce::Graphics&, const PictureSpec&);
void congasAndBongos (juce::Graphics&, const PictureSpec&);
void mouthAndMicrophone (juce::Graphics&, const PictureSpec&);
void saxophone (juce::Graphics&, const PictureSpec&);
void violin (juce::Graphics&, const PictureSpec&);
void modularSynth (juce::Graphics&, const PictureSpec&);
void keyboardSynth (juce::Graphics&, const PictureSpec&);
void keyboardSynthWithDisplay (juce::Graphics&, const PictureSpec&);
void overlappingWaves (juce::Graphics&, const PictureSpec&);
void oscillatorOverview (juce::Graphics&, const PictureSpec&);
void recordedSample (juce::Graphics&, const PictureSpec&);
void effectPedal (juce::Graphics&, const PictureSpec&);
void noiseBurst (juce::Graphics&, const PictureSpec&);

} // namespace zarvo::art
