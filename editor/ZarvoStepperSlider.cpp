#include "ZarvoStepperSlider.h"
#include "ZarvoColourIds.h"
#include "ZarvoSliderStyle.h"

using namespace juce;

ZarvoStepperSlider::ZarvoStepperSlider()
{
    // The bar's fill is invisible: only the value text shows.
    styleSlider (slider, Slider::LinearBarVertical, slider.getTextBoxPosition(), ! slider.isTextBoxEditable(),
                 slider.getTextBoxWidth(), slider.getTextBoxHeight(), { { ZarvoColourIds::sliderThumb, Colours::transparentBlack } });
    slider.setVisible (true);
    addChildComponent (slider);
    // The framework reads "abc" as 0 and "12abc" as 12, which the range then turns into a value
    // that is stored and sent. Text that is no number keeps the value, and so sends nothing.
    slider.valueFromTextFunction = [this] (const String& text) { return parseNumber (text).value_or (slider.getValue()); };

    incButton.addListener (this);
    decButton.addListener (this);
    addChildComponent (incButton);
    addChildComponent (decButton);

    // Hovering over any part of the stepper shows the arrows.
    slider.addMouseListener (this, true);
    incButton.addMouseListener (this, true);
    decButton.addMouseListener (this, true);
}

ZarvoStepperSlider::~ZarvoStepperSlider()
{
    slider.removeMouseListener (this);
    incButton.removeMouseListener (this);
    decButton.removeMouseListener (this);
}

std::optional<double> ZarvoStepperSlider::parseNumber (const String& text)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0, points = 0;
    for (; ! p.isEmpty(); ++p)
    {
        if (CharacterFunctions::isDigit (*p))
            ++digits;
        else if (*p == '.' && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    return t.getDoubleValue();
}

void ZarvoStepperSlider::showArrows (bool shouldShow)
{
    incButton.setVisible (shouldShow);
    decButton.setVisible (shouldShow);
}

void ZarvoStepperSlider::mouseEnter (const MouseEvent&)
{
    // A disabled stepper offers nothing to click.
    if (isEnabled())
        showArrows (true);
}

void ZarvoStepperSlider::mouseExit (const MouseEvent&)
{
    // Moving between the bar and the arrows keeps them shown.
    if (! isMouseOver (true))
        showArrows (false);
}

void ZarvoStepperSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    slider.setBounds (14, 0, w - 14, h);
    // The value box is made by the look-and-feel for the slider's height: make it again.
    slider.lookAndFeelChanged();
    incButton.setBounds (0, h / 2 - 8, 15, 9);
    decButton.setBounds (0, h / 2 + 1, 15, 9);
}

void ZarvoStepperSlider::buttonClicked (Button* button)
{
    const double interval = slider.getInterval();
    const double step = button == &incButton ? interval : -interval;
    slider.setValue (slider.getValue() + step, sendNotificationAsync);
    // A click on the arrows is a click on the stepper: its value takes the arrow keys from here.
    if (slider.getWantsKeyboardFocus() && slider.isShowing())
        slider.grabKeyboardFocus();
}
