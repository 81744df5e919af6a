/*
 * Holds one image and draws it centred in the bounds, with its proportions kept. When tintColourId
 * is set, the image's visible pixels are filled with that colour. Setting a different image, or
 * changing a colour, repaints.
 */
#include "ZarvoImageComponent.h"
#include "ZarvoColourIds.h"

using namespace juce;

ZarvoImageComponent::ZarvoImageComponent() = default;

ZarvoImageComponent::ZarvoImageComponent (const String& componentName) : Component (componentName) {}

void ZarvoImageComponent::setImage (const Image& newImage)
{
    // Setting the same image again changes nothing and skips the repaint.
    if (newImage == image)
        return;
    image = newImage;
    repaint();
}

void ZarvoImageComponent::paint (Graphics& g)
{
    if (image.isNull())
        return;

    const bool tinted = isColourSpecified (tintColourId);
    if (tinted)
        g.setColour (findColour (tintColourId));
    // After the tint: a tint drawn half transparent would let the background show through.
    g.setOpacity (1.0f);
    g.drawImage (image, getLocalBounds().toFloat(), placement, tinted);
}

void ZarvoImageComponent::colourChanged() { repaint(); }
