#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the program's pictures. The button states' colours are those the editor's
// look-and-feel and widgets use elsewhere, so buttons match the controls around them.
namespace zarvo::art::colours
{

constexpr juce::uint32 normalGrey = 0xff66696d;  // normal state, outlines, dividers
constexpr juce::uint32 hoverGrey = 0xff99adc1;   // over state
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 arpGreen = 0xff41ff0f;
constexpr juce::uint32 connectedGreen = 0xff00ff00;
constexpr juce::uint32 connectingOrange = 0xfff7941d;
constexpr juce::uint32 failedRed = 0xffff0000;
constexpr juce::uint32 playDisc = 0xff39b54a;
constexpr juce::uint32 playRim = 0xff005826;
constexpr juce::uint32 playSymbol = 0xffa8ff96;
constexpr juce::uint32 closeDown = 0xff252525;
constexpr juce::uint32 xAxisGreen = 0xff9aea9a;
constexpr juce::uint32 yAxisViolet = 0xffa45ad2;

// The two backgrounds.
constexpr juce::uint32 windowFill = 0xff141516;
constexpr juce::uint32 backdropFill = 0xff1e2022;
constexpr juce::uint32 backdropEdge = 0xff2b2e31;
constexpr juce::uint32 caption = 0xffa9bbcb;
constexpr juce::uint32 deviceBody = 0xff1b1c1e;
constexpr juce::uint32 deviceControl = 0xff2a2c2f;

} // namespace zarvo::art::colours
