#pragma once

#include "ZarvoBindingTable.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The base of every instrument panel: the frame and title bar, the data part the panel edits
// and the panel colour, and the send path that all panels share.
//
// The send path: a control writes its value into the current record first, then
// - a slider move sends through sendThrottled(): at once when at least sliderThrottleMs have
//   passed since the last slider send of any panel (lastSendTime), else not now;
// - the end of a slider drag queues the upload, which the link thread runs in turn (sliderDragEnded);
// - combo boxes and buttons send at once with sendPart().
// The plain controls are bound to their fields in `bindings`, which writes and sends them, and
// sets them again at a refresh. Each panel's own updateFromDevice() sets its controls without
// notification, so a refresh never writes or sends.
//
// Message thread only.
class ZarvoModuleComponent : public juce::Component, public juce::Slider::Listener, public ZarvoPartSender
{
public:
    ZarvoModuleComponent (Zarvo& device, int partId, const juce::String& title, juce::Justification titleJustification);

    int getPartId() const noexcept { return partId; }
    juce::Colour getColour() const noexcept { return colour; }
    // Stores the panel colour and repaints (also when unchanged); panels that recolour images
    // or widgets override it and call this first.
    virtual void setColour (const juce::Colour& newColour);
    using juce::Component::setColour;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void paint (juce::Graphics& g) override;

    // A bound slider writes and sends its value.
    void sliderValueChanged (juce::Slider* slider) override { bindings.edit (slider); }
    void sliderDragStarted (juce::Slider*) override {}
    // Uploads the panel's part once the device is free, so the last value of a drag arrives.
    void sliderDragEnded (juce::Slider*) override;

    // Wall-clock milliseconds since 1970; tests may replace the clock.
    static int64_t nowMs();
    static void setClockForTests (std::function<int64_t()> clock);

    // The slider throttle that every panel and the modulation settings share: send() runs now
    // when at least sliderThrottleMs have passed since the last slider send of any of them, and
    // that send's time is kept whatever it did. True when it ran.
    static bool sendThrottled (Zarvo& device, const std::function<void()>& send);

    // An embedded picture, through the image cache.
    static juce::Image picture (const char* data, int size);

    static constexpr uint32_t inactiveColour = 0xff66696d;

    // The panels' knob: rotary, dragged either way, a read-only value box below, grey fill.
    static void styleKnob (juce::Slider& knob, int valueBoxWidth = 30);

    // Captions in equal columns across the panel, 16 high at y, each centred in its column, in the
    // graphics' current font and colour; an empty text leaves its column blank.
    static void drawColumnCaptions (juce::Graphics& g, int panelWidth, int y, const juce::StringArray& captions);

protected:
    // The strip under a row of controls, in the panel colour (also while inactive), 16 high at y.
    void fillCaptionStrip (juce::Graphics& g, int y);
    // A list of the panel: centred text, its bounds and listener; added shown or hidden.
    void addList (juce::ComboBox& box, juce::Rectangle<int> bounds, juce::ComboBox::Listener* listener, bool shown = true);

    // The throttled send of a slider move; true when it sent.
    bool sendThrottled() override;
    // Sends the panel's part now (the insert effect panel adds its completion).
    void sendPart() override;
    // The deferred send of a drag end.
    virtual void sendPartLater();

    Zarvo& device;
    ZarvoBindingTable bindings { device, *this };

private:
    const int partId;
    juce::Colour colour { 0xff808080 };
    bool active = true;
    juce::Justification titleJustification;
};
