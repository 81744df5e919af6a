/*
 * Renders painter callbacks or whole components into offscreen JUCE images, then scans their
 * pixels to count, compare, bound or test them. paint and paintOnGround are the two ways an image
 * is made, snapshot and solid build on paint, and every other function only reads pixels through
 * getPixelAt, one full pass over width times height.
 */
#include "PaintProbe.h"

#include <cstdlib>

namespace PaintProbe
{
juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    // The final true clears the image, so a painter that draws nothing leaves every pixel at alpha
    // 0, which isBlank reports as blank.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    painter (g);
    return image;
}

juce::Image snapshot (juce::Component& component)
{
    // The true argument ignores the component's own alpha level, so a faded component is captured
    // at full strength.
    return paint (component.getWidth(), component.getHeight(), [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

juce::Image paintOnGround (int width, int height, float scale, juce::Colour ground,
                           const std::function<void (juce::Graphics&)>& painter)
{
    // Sizes are scaled and rounded, so 10 x 8 at scale 1.5 gives 15 x 12; an RGB image has no
    // alpha channel, so every pixel reads as opaque.
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (ground);
    // The transform is added after the fill so the ground covers the whole scaled image while the
    // painter draws in logical pixels.
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Mismatched sizes count as the larger image's pixel total, so 4x4 against 2x3 gives 16.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // A pixel counts once however many of its channels are off.
            if (std::abs (p.getAlpha() - q.getAlpha()) > tolerance || std::abs (p.getRed() - q.getRed()) > tolerance
                || std::abs (p.getGreen() - q.getGreen()) > tolerance || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++differing;
        }
    return differing;
}

juce::Image solid (int width, int height, juce::Colour colour)
{
    return paint (width, height, [&] (juce::Graphics& g) { g.fillAll (colour); });
}

// Alpha is ignored here; callers add their own alpha test.
static bool rgbNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

int countPixels (const juce::Image& image, juce::Colour colour, int minAlpha, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() >= minAlpha && rgbNear (p, colour, tolerance))
                ++n;
        }
    return n;
}

int maxAlphaOf (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > best && rgbNear (p, colour, tolerance))
                best = p.getAlpha();
        }
    return best;
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return rgbNear (actual, expected, tolerance) && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

juce::Rectangle<int> opaqueBounds (const juce::Image& image, int minAlpha)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // The first hit starts the bounds and later ones grow it, so with no hit the
                // default empty rectangle comes back.
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}
} // namespace PaintProbe
