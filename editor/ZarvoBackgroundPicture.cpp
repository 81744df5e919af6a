#include "ZarvoBackgroundPicture.h"

ZarvoBackgroundPicture::ZarvoBackgroundPicture (Resource twiceShownSize, Resource atShownSize)
    : twice (twiceShownSize), shown (atShownSize)
{
}

bool ZarvoBackgroundPicture::draw (juce::Graphics& g, juce::Rectangle<int> area)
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
        return false;

    if (physical == juce::Point<int> (area.getWidth(), area.getHeight()))
        g.drawImageAt (prepared, area.getX(), area.getY());
    else
        g.drawImageTransformed (prepared, juce::AffineTransform::scale ((float) area.getWidth() / (float) physical.x,
                                                                        (float) area.getHeight() / (float) physical.y)
                                              .translated ((float) area.getX(), (float) area.getY()));
    return true;
}

juce::Image ZarvoBackgroundPicture::prepare (int width, int height, float physicalScale) const
{
    if (width < 1 || height < 1)
        return {};

    // Decoded outside the image cache: nothing else keeps the large picture once it is scaled.
    if (shown.data != nullptr)
    {
        auto ready = juce::ImageFileFormat::loadFrom (shown.data, (size_t) shown.size);
        if (ready.getWidth() == width && ready.getHeight() == height)
            return ready.convertedToFormat (juce::Image::RGB);
    }

    const auto source = juce::ImageFileFormat::loadFrom (twice.data, (size_t) twice.size);
    if (source.isNull())
        return {};

    // Opaque, so that drawing it is a copy of rows without blending.
    juce::Image result (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Graphics g (result);
    g.fillAll (source.getPixelAt (source.getWidth() - 1, 0));
    g.addTransform (juce::AffineTransform::scale (0.5f * physicalScale));
    g.drawImageAt (source, 0, 0);
    return result;
}
