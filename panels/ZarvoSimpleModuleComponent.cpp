#include "ZarvoSimpleModuleComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoTypeface.h"

#include <cmath>

ZarvoSimpleModuleComponent::ZarvoSimpleModuleComponent (Zarvo& d, DataPart part, const juce::String& title,
                                                        std::vector<const char*> captionTexts, int y, bool strip)
    : ZarvoModuleComponent (d, (int) part, title, juce::Justification::centred),
      captions (std::move (captionTexts)), captionY (y), captionStrip (strip)
{
}

void ZarvoSimpleModuleComponent::addBinding (const Binding& binding)
{
    bindings.push_back (binding);
}

void ZarvoSimpleModuleComponent::addKnob (juce::Slider& knob, juce::Rectangle<int> bounds, int boxWidth, double min,
                                          double max, size_t offset, int bias)
{
    styleKnob (knob, boxWidth);
    knob.setBounds (bounds);
    knob.setRange (min, max, 1.0);
    knob.addListener (this);
    addAndMakeVisible (knob);
    addBinding ({ &knob, nullptr, offset, bias });
}

void ZarvoSimpleModuleComponent::addVerticalSlider (juce::Slider& slider, juce::Rectangle<int> bounds, int boxWidth,
                                                    double min, double max, size_t offset)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBounds (bounds);
    slider.setColour (ZarvoColourIds::sliderThumb, juce::Colour (controlGrey));
    slider.setColour (ZarvoColourIds::sliderTrack, juce::Colour (0xff262626));
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, boxWidth, 10);
    slider.setRange (min, max, 1.0);
    slider.addListener (this);
    addAndMakeVisible (slider);
    addBinding ({ &slider, nullptr, offset, 0 });
}

void ZarvoSimpleModuleComponent::addTypeBox (juce::ComboBox& box, juce::Rectangle<int> bounds,
                                             std::initializer_list<ComboItem> items, size_t offset)
{
    for (const auto& item : items)
        box.addItem (item.name, item.id);
    box.setSelectedId (items.begin()->id, juce::dontSendNotification);
    box.setBounds (bounds);
    box.setJustificationType (juce::Justification::centred);
    box.addListener (this);
    addAndMakeVisible (box);
    addBinding ({ nullptr, &box, offset, -1 });
}

const ZarvoSimpleModuleComponent::Binding* ZarvoSimpleModuleComponent::findBinding (const juce::Component* control) const
{
    for (const auto& b : bindings)
        if (b.slider == control || b.box == control)
            return &b;
    return nullptr;
}

void ZarvoSimpleModuleComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto* binding = findBinding (slider);
    if (binding == nullptr || binding->slider == nullptr)
        return;
    sliderMoved (*slider);

    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    const double word = std::trunc (slider->getValue() + binding->bias);
    setU16 (bytesOf (*entry) + binding->offset, (uint16_t) juce::jlimit (0.0, 65535.0, word));
    sendThrottled();
}

void ZarvoSimpleModuleComponent::comboBoxChanged (juce::ComboBox* box)
{
    const auto* binding = findBinding (box);
    if (binding == nullptr || binding->box == nullptr)
        return;
    // Only a cleared box has id 0, and that is no choice to store.
    const int id = box->getSelectedId();
    auto* entry = selectedEntry();
    if (id > 0 && entry != nullptr)
    {
        setU16 (bytesOf (*entry) + binding->offset, (uint16_t) (id + binding->bias));
        sendPart();
    }
    repaint();
}

void ZarvoSimpleModuleComponent::updateFromDevice()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    for (const auto& b : bindings)
    {
        const int value = (int) getU16 (bytesOf (*entry) + b.offset) - b.bias;
        // A word out of range shows limited (the slider) or as no choice (the box).
        if (b.slider != nullptr)
            b.slider->setValue (value, juce::dontSendNotification);
        else
            b.box->setSelectedId (value, juce::dontSendNotification);
    }
    controlsRefreshed();
}

void ZarvoSimpleModuleComponent::paint (juce::Graphics& g)
{
    ZarvoModuleComponent::paint (g);
    if (captions.empty())
        return;

    const int w = getWidth();
    if (captionStrip)
    {
        g.setColour (getColour());
        g.fillRect (1, captionY, w - 2, 16);
    }
    g.setColour (captionStrip ? juce::Colours::black : juce::Colours::darkgrey);
    g.setFont (makeFont (15.0f));
    const int column = (w - 4) / (int) captions.size();
    for (size_t i = 0; i < captions.size(); ++i)
        g.drawText (captions[i], 2 + (int) i * column, captionY, column, 16, juce::Justification::centred, false);
}
