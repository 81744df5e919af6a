#include "ZarvoDrawAhead.h"

void drawAhead (juce::Component& component)
{
    const auto* peer = component.getPeer();
    const float scale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
    const auto area = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (area.isEmpty())
        return;

    // The format the window's frames are drawn in, so that the same drawing code runs.
    constexpr int bandHeight = 100;
    juce::Image band (juce::Image::ARGB, area.getWidth(), juce::jmin (bandHeight, area.getHeight()), false, juce::SoftwareImageType());
    for (int top = 0; top < area.getHeight(); top += band.getHeight())
    {
        juce::Graphics g (band);
        g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, (float) -top));
        component.paintEntireComponent (g, true);
    }
}
