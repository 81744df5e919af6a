/*
 * Implements the picture helpers with JUCE paths, all text set in PainterFont.
 */
#include "ArtKit.h"

#include "PainterFont.h"

namespace zarvo::art
{

// Curved joints and rounded caps smooth polyline corners and line ends.
void strokeLine (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

// The first point starts the path and each later one adds a segment; with no points the stroked
// path is empty.
void strokePolyline (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness)
{
    juce::Path path;
    bool first = true;
    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    strokeLine (g, path, thickness);
}

// Glyphs are laid out at height 100 and then scaled to fit, so only the area decides the size; an
// empty result skips the transform.
juce::Path textPath (const juce::String& text, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (PainterFont::withHeight (100.0f), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    if (! path.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));
    return path;
}

void fillBoxWithCutOutText (juce::Graphics& g, juce::Rectangle<float> box, float corner,
                            const juce::String& text, float padding)
{
    juce::Path shape;
    shape.addRoundedRectangle (box, corner);
    shape.addPath (textPath (text, box.reduced (padding)));
    // Even-odd filling leaves the letters, which lie inside the box, empty.
    shape.setUsingNonZeroWinding (false);
    g.fillPath (shape);
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               float height, juce::Justification justification)
{
    g.setFont (PainterFont::withHeight (height));
    g.drawText (text, area, justification, false);
}

// size is half the base: a down marker's base spans tip.x ± size at tip.y - size, a right marker's
// spans tip.y ± size at tip.x - size.
void fillMarker (juce::Graphics& g, juce::Point<float> tip, bool pointsDown, float size)
{
    juce::Path marker;
    if (pointsDown)
        marker.addTriangle (tip.x - size, tip.y - size, tip.x + size, tip.y - size, tip.x, tip.y);
    else
        marker.addTriangle (tip.x - size, tip.y - size, tip.x - size, tip.y + size, tip.x, tip.y);
    g.fillPath (marker);
}

} // namespace zarvo::art
