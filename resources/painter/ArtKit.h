#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

// Drawing helpers shared by the pictures. Every picture is painted in the units in which it
// is shown; the painter scales the graphics context by two before calling it.
namespace zarvo::art
{

void strokeLine (juce::Graphics& g, const juce::Path& path, float thickness);
void strokePolyline (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness);

// The outline of a text in the embedded font, scaled to fit the area and centred in it.
juce::Path textPath (const juce::String& text, juce::Rectangle<float> area);

// A rounded box with the text cut out of it (transparent letters).
void fillBoxWithCutOutText (juce::Graphics& g, juce::Rectangle<float> box, float corner,
                            const juce::String& text, float padding);

// A single line of text in the embedded font.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               float height, juce::Justification justification);

// A solid triangle pointing down (toward a control below) or right (toward a control beside).
void fillMarker (juce::Graphics& g, juce::Point<float> tip, bool pointsDown, float size);

} // namespace zarvo::art
