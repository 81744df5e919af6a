#pragma once

#include "ZarvoBindingTable.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The base of every instrument panel: the frame and title bar, the data part the panel edits
// and the panel colour, and the edit path that all panels share.
//
// The edit path: every control's change is one edit of the device's copy (write), which records
// it and makes the part's upload due, announced as the panel's part. Uploads of a part coalesce
// in the device object while one is out, so a drag sends what it ended on without a throttle
// here. The plain controls are bound to their fields in `bindings`, which writes them, and sets
// them again at a refresh. Each panel's updateFromDevice() sets its controls without
// notification, so a refresh never writes or sends.
//
// Message thread only.
class ZarvoModuleComponent : public juce::Component, public juce::Slider::Listener
{
public:
    ZarvoModuleComponent (Zarvo& device, int partId, const juce::String& title, juce::Justification titleJustification);

    int getPartId() const noexcept { return partId; }
    juce::Colour getColour() const noexcept { return colour; }
    // Stores the panel colour and repaints (also when unchanged); panels that recolour images
    // or widgets override it and call this first.
    virtual void setColour (const juce::Colour& newColour);
    using juce::Component::setColour;

    // Shows the current pattern's values for the selected instrument, without notification.
    virtual void updateFromDevice() = 0;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    // Whether the part the panel edits came from the device in this run. Until it has, the
    // panel shows none of its values: its frame in grey, its title, no control and nothing drawn
    // from the record, and it takes no clicks. The window's refresh decides; a panel on its own
    // shows its controls.
    void setLoaded (bool partLoaded);
    bool isLoaded() const noexcept { return loaded; }

    // The frame and title bar, then the panel's own drawing while its part is loaded.
    void paint (juce::Graphics& g) final;

    // A bound slider writes its value.
    void sliderValueChanged (juce::Slider* slider) override { bindings.edit (slider); }

    // An embedded picture, through the image cache.
    static juce::Image picture (const char* data, int size);

    static constexpr uint32_t inactiveColour = 0xff66696d;

    // The panels' knob: rotary, dragged either way, a read-only value box below, grey fill.
    static void styleKnob (juce::Slider& knob, int valueBoxWidth = 30);

    // Captions in equal columns across the panel, 16 high at y, each centred in its column, in the
    // graphics' current font and colour; an empty text leaves its column blank.
    static void drawColumnCaptions (juce::Graphics& g, int panelWidth, int y, const juce::StringArray& captions);

protected:
    // What a panel draws over its frame: captions and whatever follows its values.
    virtual void paintContents (juce::Graphics&) {}

    // The strip under a row of controls, in the panel colour (also while inactive), 16 high at y.
    void fillCaptionStrip (juce::Graphics& g, int y);
    // A list of the panel: centred text, its bounds and listener; added shown or hidden.
    void addList (juce::ComboBox& box, juce::Rectangle<int> bounds, juce::ComboBox::Listener* listener, bool shown = true);

    // The user's edit of a field the panel does not bind to one control; true when the field
    // holds the number now.
    bool write (const ZarvoBinding& binding, int stored);

    Zarvo& device;
    // Before bindings, which announce it.
    const int partId;
    ZarvoBindingTable bindings { device, (DataPart) partId };

private:
    juce::Colour colour { 0xff808080 };
    bool active = true;
    bool loaded = true;
    // The children shown when the part went missing, shown again when it comes.
    std::vector<juce::Component::SafePointer<juce::Component>> hiddenChildren;
    juce::Justification titleJustification;
};
