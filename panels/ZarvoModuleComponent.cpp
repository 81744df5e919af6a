/*
 * Provides the shared frame of the panels: a rounded outline with a title strip, drawn in the
 * panel colour only while the panel is active and loaded. setLoaded hides the visible children
 * while the part is not loaded, remembers them and shows exactly those again once it is. Derived
 * panels draw their own contents through paintContents, and write through bindings under the part
 * given to this constructor.
 */
#include "ZarvoModuleComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoSliderStyle.h"
#include "ZarvoPicture.h"
#include "ZarvoTypeface.h"

ZarvoModuleComponent::ZarvoModuleComponent (Zarvo& d, int part, const juce::String& title, juce::Justification justification)
    : juce::Component (title), device (d), partId (part), titleJustification (justification)
{
}

void ZarvoModuleComponent::setColour (const juce::Colour& newColour)
{
    colour = newColour;
    repaint();
}

void ZarvoModuleComponent::setActive (bool shouldBeActive)
{
    // An unchanged state causes no repaint.
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    repaint();
}

void ZarvoModuleComponent::setLoaded (bool partLoaded)
{
    if (loaded == partLoaded)
        return;
    loaded = partLoaded;
    if (! loaded)
    {
        // Only visible children are remembered, so a child that was hidden on purpose stays hidden
        // when the part loads again.
        for (auto* child : getChildren())
            if (child->isVisible())
            {
                hiddenChildren.emplace_back (child);
                child->setVisible (false);
            }
    }
    else
    {
        // Children deleted in the meantime are skipped.
        for (auto& child : hiddenChildren)
            if (child != nullptr)
                child->setVisible (true);
        hiddenChildren.clear();
    }
    // Disabling the panel also blocks input to every child.
    setEnabled (loaded);
    repaint();
}

void ZarvoModuleComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // An inactive or unloaded panel draws its frame and title strip in the inactive colour.
    g.setColour (active && loaded ? colour : juce::Colour (inactiveColour));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 2.0f, 2.0f);
    g.fillRect (1, 1, w - 2, 16);

    g.setColour (juce::Colour (0xff000000));
    g.setFont (makeFont (16.0f));
    // jmax keeps the text width at 0 for panels narrower than 10 px.
    g.drawText (getName(), 5, 1, juce::jmax (w - 10, 0), 16, titleJustification, false);

    if (loaded)
        paintContents (g);
}

void ZarvoModuleComponent::styleKnob (juce::Slider& knob, int valueBoxWidth)
{
    styleSlider (knob, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow, true, valueBoxWidth, 10,
                 { { ZarvoColourIds::rotarySliderFill, juce::Colour (inactiveColour) } });
}

void ZarvoModuleComponent::drawColumnCaptions (juce::Graphics& g, int panelWidth, int y, const juce::StringArray& captions)
{
    if (captions.isEmpty())
        return;
    // For example, a 200 px panel with two captions gets 98 px columns starting at x 2 and 100.
    const int column = (panelWidth - 4) / captions.size();
    for (int i = 0; i < captions.size(); ++i)
        g.drawText (captions[i], 2 + i * column, y, column, 16, juce::Justification::centred, false);
}

void ZarvoModuleComponent::fillCaptionStrip (juce::Graphics& g, int y)
{
    g.setColour (colour);
    g.fillRect (1, y, getWidth() - 2, 16);
}

void ZarvoModuleComponent::addList (juce::ComboBox& box, juce::Rectangle<int> bounds, juce::ComboBox::Listener* listener, bool shown)
{
    box.setJustificationType (juce::Justification::centred);
    box.setBounds (bounds);
    box.addListener (listener);
    if (shown)
        addAndMakeVisible (box);
    else
        addChildComponent (box);
}

bool ZarvoModuleComponent::write (const ZarvoBinding& binding, int stored)
{
    // The stored integer goes out as the part given to the constructor.
    return binding.write (device, stored, (DataPart) partId);
}

juce::Image ZarvoModuleComponent::picture (const char* data, int size) { return ZarvoPicture::load (data, size); }

