#include "ZarvoBackgroundPicture.h"

ZarvoBackgroundPicture::ZarvoBackgroundPicture (Resource twiceShownSize, Resource atShownSize, bool edgeBeneath)
    : twice (twiceShownSize), shown (atShownSize), edgeColourBeneath (edgeBeneath)
{
}

void ZarvoBackgroundPicture::draw (juce::Graphics& g, juce::Rectangle<int> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> physical (juce::roundToInt ((float) area.getWidth() * scale),
                                     juce::roundToInt ((float) area.getHeight() * scale));
    if (physical != preparedFor)
    {
        prepared = {};   // the old size goes before the new one is made
        prepared = prepare (physical.x, physical.y, scale);
        preparedFor = physical;
    }
    if (prepared.isNull())
        return;

    if (physical == juce::Point<int> (area.getWidth(), area.getHeight()))
        g.drawImageAt (prepared, area.getX(), area.getY());
    else
        g.drawImageTransformed (prepared, juce::AffineTransform::scale ((float) area.getWidth() / (float) physical.x,
                                                                        (float) area.getHeight() / (float) physical.y)
                                              .translated ((float) area.getX(), (float) area.getY()));
}

juce::Image ZarvoBackgroundPicture::prepare (int width, int height, float physicalScale) const
{
    if (width < 1 || height < 1)
        return {};

    // Decoded outside the image cache: nothing else keeps the large picture once it is scaled.
    if (shown.data != nullptr && ! edgeColourBeneath)
    {
        auto ready = juce::ImageFileFormat::loadFrom (shown.data, (size_t) shown.size);
        if (ready.getWidth() == width && ready.getHeight() == height)
            return ready;
    }

    const auto source = juce::ImageFileFormat::loadFrom (twice.data, (size_t) twice.size);
    if (source.isNull())
        return {};

    // With the edge colour beneath nothing shows through: an opaque image, copied without blending.
    juce::Image result (edgeColourBeneath ? juce::Image::RGB : juce::Image::ARGB, width, height, true,
                        juce::SoftwareImageType());
    juce::Graphics g (result);
    if (edgeColourBeneath)
        g.fillAll (source.getPixelAt (source.getWidth() - 1, 0));
    g.addTransform (juce::AffineTransform::scale (0.5f * physicalScale));
    g.drawImageAt (source, 0, 0);
    return result;
}
