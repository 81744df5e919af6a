/*
 * Keeps four state images and two fit flags, each setter repainting. paintButton asks
 * getImageForCurrentState for the image, asks imageArea for its rectangle, then stretches the
 * image into that rectangle. The image is drawn as stored, or with its visible pixels filled with
 * the tint colour when tintColourId is set.
 */
#include "LumoImageButton.h"
#include "ZarvoColourIds.h"

using namespace juce;

LumoImageButton::LumoImageButton() : ImageButton (String()) {}

void LumoImageButton::setStateImages (const Image& normal, const Image& over, const Image& down, const Image& disabled)
{
    // Assigns only when the held image differs from the given one; the repaint below runs whether
    // or not any image changed.
    const auto keep = [] (Image& held, const Image& given)
    {
        if (held != given)
            held = given;
    };
    keep (normalImage, normal);
    keep (overImage, over);
    keep (downImage, down);
    keep (disabledImage, disabled);

    repaint();
}

void LumoImageButton::setImageFit (bool scaleToFit, bool keepProportions)
{
    if (scaleImageToFit == scaleToFit && preserveProportions == keepProportions)
        return;
    scaleImageToFit = scaleToFit;
    preserveProportions = keepProportions;
    repaint();
}

Image LumoImageButton::getImageForCurrentState() const
{
    if (! isEnabled())
        return disabledImage;

    const auto overOrNormal = [this] { return overImage.isValid() ? overImage : normalImage; };

    // A toggled-on button draws as pressed even with the mouse elsewhere; with no down image it
    // falls back to the over image, then the normal one.
    if (getState() == buttonDown || getToggleState())
        return downImage.isValid() ? downImage : overOrNormal();

    if (getState() == buttonOver)
        return overOrNormal();

    return normalImage;
}

Rectangle<int> LumoImageButton::imageArea (int iw, int ih, int w, int h, bool scaleToFit, bool keepProportions)
{
    // Unscaled, the image keeps its own size and is centred; an image larger than the button gets
    // a negative offset and overhangs its edges.
    if (! scaleToFit)
        return { (w - iw) / 2, (h - ih) / 2, iw, ih };

    // Without proportions, or for an empty image or a zero-width button, the image fills the whole
    // button.
    if (! keepProportions || iw <= 0 || ih <= 0 || w <= 0)
        return { 0, 0, w, h };

    const float imageRatio = (float) ih / (float) iw;
    const float boxRatio = (float) h / (float) w;
    int newW, newH;
    // Example: a 100x50 image (ratio 0.5) in a 40x40 button (ratio 1) takes the else branch,
    // giving 40x20 at (0, 10); a 50x100 image (ratio 2) gives 20x40 at (10, 0).
    if (imageRatio > boxRatio)
    {
        newW = roundToInt ((float) h / imageRatio);
        newH = h;
    }
    else
    {
        newW = w;
        newH = roundToInt ((float) w * imageRatio);
    }
    return { (w - newW) / 2, (h - newH) / 2, newW, newH };
}

void LumoImageButton::colourChanged() { repaint(); }

void LumoImageButton::paintButton (Graphics& g, bool, bool)
{
    const auto image = getImageForCurrentState();
    // A state with no image, such as disabled with no disabled image set, draws nothing.
    if (image.isNull())
        return;

    const auto area = imageArea (image.getWidth(), image.getHeight(), getWidth(), getHeight(), scaleImageToFit,
                                 preserveProportions);
    const bool tinted = isColourSpecified (tintColourId);
    if (tinted)
        g.setColour (findColour (tintColourId));
    else
        g.setOpacity (1.0f);

    // With the last argument true, the image's alpha is filled with the current colour, so the
    // tint takes the image's shape.
    g.drawImage (image, area.toFloat(), RectanglePlacement::stretchToFit, tinted);
}
