#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An image button with four state images (normal, over, down, disabled) that draws the image of
// its current state fitted to its bounds, recoloured when tintColourId is set on the button.
// The ImageButton base's own images, opacities and overlays play no part. Message thread only.
class LumoImageButton : public juce::ImageButton
{
public:
    LumoImageButton();

    // Keeps each image that differs from the one held, then repaints.
    void setStateImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                         const juce::Image& disabled);

    // Both on from construction.
    void setImageFit (bool scaleToFit, bool keepProportions);

    // The image this state draws, which may be null: disabled (own flag or a parent) takes the
    // disabled image; down or toggled on the down image, else as over; over the over image, else
    // the normal one.
    juce::Image getImageForCurrentState() const;

    // Where an image of the given size goes in a button of the given size.
    static juce::Rectangle<int> imageArea (int imageW, int imageH, int buttonW, int buttonH, bool scaleToFit,
                                           bool keepProportions);

    void colourChanged() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    bool scaleImageToFit = true;
    bool preserveProportions = true;
    juce::Image normalImage, overImage, downImage, disabledImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumoImageButton)
};
