#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class Zarvo;

// The instruments of the current pattern as a ring of pie segments, each filled with the
// instrument's LED colour and the selected one outlined in white. A click selects an instrument
// on the device. Every change of the selection or of a colour sends one change message, on which
// the main window recolours itself in the selected instrument's colour.
//
// Message thread only. The device object is read for the colours and told of a click's selection.
class ZarvoRingComponent : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int maxCount = 64;        // largest count setCount accepts
    static constexpr int colouredCount = 32;   // instruments a pattern holds colours for

    explicit ZarvoRingComponent (Zarvo& device);

    // Shows n instruments (n from 1 to 64; other values are ignored). The segments fit the ring's
    // size whenever it has one, so the count may come before the ring is placed. When the selected
    // instrument no longer exists, the new last one is selected on the device and in the ring;
    // with selectOnDevice false (a refresh, which sends nothing) the ring selects none instead.
    void setCount (int n, bool selectOnDevice = true);
    // Reloads the colours from the current pattern when connected; otherwise clears the selection.
    void updateFromDevice();
    // Whether the current pattern's instruments came from the device in this run. Until they
    // have, the ring draws only its two circles, no segment (their count is not known), and takes
    // no clicks. The window's refresh decides; a ring on its own shows its segments.
    void setLoaded (bool instrumentsLoaded);
    bool isLoaded() const noexcept { return loaded; }
    // Stores a palette index (0-32) as an instrument's colour; ignored for a bad index or level.
    void setLevel (int index, int level);
    // The palette colour of an instrument, or dark grey for an index outside the ring.
    juce::Colour getSegmentColour (int index) const;
    // Selects an instrument of the ring (no message to the device); ignored outside the ring.
    void setSelected (int index);
    // Shows the device's selection: the instrument when the ring has it, else no selection. An
    // instrument of the pattern beyond the ring's count keeps the colours shown, each segment
    // as an unselected one, and lends the window its colour.
    void showSelection (int index);
    // The colour the window takes: the selected instrument's, or that of the device's selection
    // beyond the count; dark grey with neither.
    juce::Colour getSelectionColour() const;

    int getCount() const noexcept { return count; }
    int getSelected() const noexcept { return selected; }
    int getLevel (int index) const noexcept;
    const std::vector<juce::Path>& getSegments() const noexcept { return segments; }
    // The instrument that a click at the point selects, or -1 when it hits no segment.
    int instrumentAt (juce::Point<float> point) const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // Builds one segment per instrument (two for one) at the ring's present size.
    void layOutSegments();

    Zarvo& device;
    int count = 32;
    int selected = -1;
    int selectedBeyondCount = -1;   // the device's selection, when the ring has no segment for it
    bool loaded = true;
    std::vector<juce::Path> segments;
    std::array<int, colouredCount> levels;   // palette index per instrument, 32 for no colour

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoRingComponent)
};
