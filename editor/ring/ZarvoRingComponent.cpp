#include "ZarvoRingComponent.h"

#include "Zarvo.h"
#include "ZarvoLedPalette.h"

using namespace juce;

namespace
{
// Angles in radians, clockwise from twelve o'clock: 324 degrees of segments, starting 9 degrees
// past twelve, with 18-degree gaps at six and at twelve o'clock.
constexpr float segmentArc = 5.654867f;
constexpr float firstAngle = 0.15707964f;
constexpr float bottomGap = 0.31415927f;
constexpr float holeProportion = 0.75f;
constexpr float innerCircleInset = 29.0f;   // the segments' inner edge at the window's ring size

const Colour unselectedFill (0xfff0f0f0);
const Colour outlineColour (0xff66696d);
const Colour selectionOutline (0xffffffff);
const Colour outsideRing (0xff555555);
} // namespace

ZarvoRingComponent::ZarvoRingComponent (Zarvo& d) : device (d)
{
    // Until the first refresh each instrument has a hue of its own.
    for (int i = 0; i < colouredCount; ++i)
        levels[(size_t) i] = colouredCount - 1 - i;
    segments.reserve (colouredCount);
    // Its paths take longer to draw than anything else in the window, and it changes seldom:
    // repaints of the window around it copy it from an image.
    setBufferedToImage (true);
}

int ZarvoRingComponent::getLevel (int index) const noexcept
{
    // Segments past the 32nd have no colour of their own on the device.
    return index >= 0 && index < colouredCount ? levels[(size_t) index] : ZarvoConstants::ledNoColour;
}

void ZarvoRingComponent::setCount (int n, bool selectOnDevice)
{
    if (n < 1 || n > maxCount)
        return;

    count = n;
    layOutSegments();

    if (selectedBeyondCount >= 0 && selectedBeyondCount < count)
    {
        setSelected (selectedBeyondCount);
        return;
    }
    if (selected < count)
    {
        repaint();
        return;
    }
    if (! selectOnDevice)
    {
        showSelection (selected);
        return;
    }
    if (count - 1 < colouredCount)
        device.selectInstrument ((uint8_t) (count - 1));
    setSelected (count - 1);
}

void ZarvoRingComponent::layOutSegments()
{
    segments.clear();

    // One instrument still gets two halves, so that the ring stays round.
    const int m = jmax (count, 2);
    const float span = segmentArc / (float) m;
    const auto bounds = getLocalBounds().toFloat().reduced (2.0f);
    float angle = firstAngle;
    for (int i = 0; i < m; ++i)
    {
        Path segment;
        segment.addPieSegment (bounds, angle, angle + span, holeProportion);
        segments.push_back (segment);
        if (i + 1 == m / 2)
            angle += bottomGap;
        angle += span;
    }
}

void ZarvoRingComponent::resized()
{
    // The window sets the count while it builds itself, before it places the ring.
    layOutSegments();
}

void ZarvoRingComponent::updateFromDevice()
{
    if (device.connectionState == ConnectionState::Connected)
    {
        for (int i = colouredCount - 1; i >= 0; --i)
            levels[(size_t) i] = jlimit (0, ZarvoConstants::ledNoColour, device.instrumentColourIndex ((uint8_t) i));
    }
    else
    {
        selected = -1;
        selectedBeyondCount = -1;
    }
    repaint();
}

void ZarvoRingComponent::setLoaded (bool instrumentsLoaded)
{
    if (loaded == instrumentsLoaded)
        return;
    loaded = instrumentsLoaded;
    setEnabled (loaded);
    repaint();
}

void ZarvoRingComponent::setLevel (int index, int level)
{
    if (index < 0 || index >= jmin (count, (int) colouredCount) || level < 0 || level > ZarvoConstants::ledNoColour)
        return;
    levels[(size_t) index] = level;
    sendChangeMessage();
    repaint();
}

Colour ZarvoRingComponent::getSegmentColour (int index) const
{
    if (index < 0 || index >= count)
        return outsideRing;
    return ledPalette()[(size_t) getLevel (index)];
}

void ZarvoRingComponent::setSelected (int index)
{
    if (index < 0 || index >= count)
        return;
    selected = index;
    selectedBeyondCount = -1;
    sendChangeMessage();
    repaint();
}

void ZarvoRingComponent::showSelection (int index)
{
    if (index >= 0 && index < count)
    {
        setSelected (index);
        return;
    }
    const int beyond = index >= count && index < colouredCount ? index : -1;
    if (selected == -1 && selectedBeyondCount == beyond)
        return;
    selected = -1;
    selectedBeyondCount = beyond;
    sendChangeMessage();
    repaint();
}

Colour ZarvoRingComponent::getSelectionColour() const
{
    if (selectedBeyondCount >= 0)
        return ledPalette()[(size_t) getLevel (selectedBeyondCount)];
    return getSegmentColour (selected);
}

int ZarvoRingComponent::instrumentAt (Point<float> point) const
{
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].contains (point, 1.0f))
        {
            const int k = jmin ((int) i, count - 1);
            // Only the first 32 are instruments a pattern can have.
            return k < colouredCount ? k : -1;
        }
    return -1;
}

void ZarvoRingComponent::mouseUp (const MouseEvent& e)
{
    // The framework hands clicks to disabled components too.
    if (! isEnabled())
        return;
    const int k = instrumentAt (e.position);
    if (k < 0)
        return;
    // The device first: it stores the selection in the current pattern even when it cannot send.
    device.selectInstrument ((uint8_t) k);
    setSelected (k);
}

void ZarvoRingComponent::paint (Graphics& g)
{
    const auto& palette = ledPalette();
    // The grey ring is for no selection at all (no device); a selection beyond the count still
    // shows the pattern's colours.
    const bool hasSelection = (selected >= 0 && selected < colouredCount) || selectedBeyondCount >= 0;
    const auto drawCircles = [&] {
        const auto outer = Rectangle<float> (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f);
        g.setColour (outlineColour);
        g.drawEllipse (outer, 2.0f);
        g.drawEllipse (outer.reduced (innerCircleInset), 2.0f);
    };
    if (! loaded)
    {
        drawCircles();
        return;
    }

    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (! hasSelection)
        {
            if (segments[i].isEmpty())
                continue;
            g.setColour (unselectedFill);
        }
        else if (count == 1 && segments.size() == 2)
        {
            g.setColour (palette[(size_t) getLevel (0)]);
        }
        else
        {
            const auto colour = palette[(size_t) getLevel ((int) i)];
            g.setColour ((int) i == selected ? colour : colour.withAlpha (0.8f));
        }
        g.fillPath (segments[i]);
    }

    const PathStrokeType thinStroke (1.0f, PathStrokeType::mitered, PathStrokeType::butt);
    g.setColour (outlineColour);
    for (auto& segment : segments)
        g.strokePath (segment, thinStroke);

    drawCircles();

    if (selected >= 0 && (size_t) selected < segments.size())
    {
        g.setColour (selectionOutline);
        g.strokePath (segments[(size_t) selected], PathStrokeType (2.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }
}
