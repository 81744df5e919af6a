#include "ZarvoDrawAhead.h"

namespace
{
void drawBandsFrom (int top, juce::Component::SafePointer<juce::Component> component, juce::Image band, float scale)
{
    juce::MessageManager::callAsync ([top, component, band, scale]() mutable {
        if (component == nullptr)
            return;
        {
            juce::Graphics g (band);
            g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, (float) -top));
            component->paintEntireComponent (g, true);
        }
        const int next = top + band.getHeight();
        if ((float) next < (float) component->getHeight() * scale)
            drawBandsFrom (next, component, band, scale);
    });
}
} // namespace

void drawAhead (juce::Component& component)
{
    const auto* peer = component.getPeer();
    const float scale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
    const auto area = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (area.isEmpty())
        return;

    // The format the window's frames are drawn in, so that the same drawing code runs.
    constexpr int bandHeight = 100;
    drawBandsFrom (0, &component,
                   juce::Image (juce::Image::ARGB, area.getWidth(), juce::jmin (bandHeight, area.getHeight()), false, juce::SoftwareImageType()),
                   scale);
}
