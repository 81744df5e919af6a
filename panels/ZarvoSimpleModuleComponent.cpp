/*
 * Implements the shared panel base: subclasses call the add methods in their constructors to
 * style, place and bind each control to a word of the selected instrument's entry. Notifications
 * go through the bindings, and updateFromDevice refreshes every bound control before the
 * controlsRefreshed hook runs.
 */
#include "ZarvoSimpleModuleComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoSliderStyle.h"
#include "ZarvoTypeface.h"

ZarvoSimpleModuleComponent::ZarvoSimpleModuleComponent (Zarvo& d, DataPart part, const juce::String& title,
                                                        std::vector<const char*> captionTexts, int y, bool strip)
    : ZarvoModuleComponent (d, (int) part, title, juce::Justification::centred),
      captions (std::move (captionTexts)), captionY (y), captionStrip (strip)
{
}

// The bias goes to the word binding, so the pan knob's -100 is stored as 0.
void ZarvoSimpleModuleComponent::addKnob (juce::Slider& knob, juce::Rectangle<int> bounds, int boxWidth, double min,
                                          double max, size_t offset, int bias)
{
    styleKnob (knob, boxWidth);
    knob.setBounds (bounds);
    knob.setRange (min, max, 1.0);
    knob.addListener (this);
    addAndMakeVisible (knob);
    bindings.bind (knob, ZarvoBinding::instrumentWord (offset, bias));
}

void ZarvoSimpleModuleComponent::addVerticalSlider (juce::Slider& slider, juce::Rectangle<int> bounds, int boxWidth,
                                                    double min, double max, size_t offset)
{
    styleSlider (slider, juce::Slider::LinearVertical, juce::Slider::TextBoxBelow, true, boxWidth, 10,
                 { { ZarvoColourIds::sliderThumb, juce::Colour (controlGrey) },
                   { ZarvoColourIds::sliderTrack, juce::Colour (0xff262626) } });
    slider.setBounds (bounds);
    slider.setRange (min, max, 1.0);
    slider.addListener (this);
    addAndMakeVisible (slider);
    bindings.bind (slider, ZarvoBinding::instrumentWord (offset));
}

// Items keep the caller's ids, which need not be consecutive; the -1 bias stores id - 1. The list
// must not be empty, since the first item's id is read.
void ZarvoSimpleModuleComponent::addTypeBox (juce::ComboBox& box, juce::Rectangle<int> bounds,
                                             std::initializer_list<ComboItem> items, size_t offset)
{
    for (const auto& item : items)
        box.addItem (item.name, item.id);
    box.setSelectedId (items.begin()->id, juce::dontSendNotification);
    addList (box, bounds, this);
    bindings.bind (box, ZarvoBinding::instrumentWord (offset, -1));
}

// Sliders without a binding are ignored; for a bound one the subclass hook runs before the edit
// writes.
void ZarvoSimpleModuleComponent::sliderValueChanged (juce::Slider* slider)
{
    if (bindings.bindingOf (slider) == nullptr)
        return;
    sliderMoved (*slider);
    bindings.edit (slider);
}

// Repaints whenever the box is bound, even if nothing was written.
void ZarvoSimpleModuleComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (bindings.edit (box).bound)
        repaint();
}

void ZarvoSimpleModuleComponent::updateFromDevice()
{
    if (bindings.refresh())
        controlsRefreshed();
}

void ZarvoSimpleModuleComponent::paintContents (juce::Graphics& g)
{
    if (captions.empty())
        return;

    // With a strip, black text on the filled strip; without, dark grey straight on the panel.
    if (captionStrip)
        fillCaptionStrip (g, captionY);
    g.setColour (captionStrip ? juce::Colours::black : juce::Colours::darkgrey);
    g.setFont (makeFont (15.0f));
    drawColumnCaptions (g, getWidth(), captionY, juce::StringArray (captions.data(), (int) captions.size()));
}
