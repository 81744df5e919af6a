#pragma once

#include "ZarvoBackgroundFocus.h"
#include "ZarvoBindingTable.h"
#include "ZarvoCallOutTarget.h"
#include "ZarvoComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The settings of one modulation source, opened from a modulation slot in a call-out box: rate,
// waveform and pulse width of an LFO, the envelope's attack, decay-release and sustain, and the
// slot's depth. The LFOs and the envelope belong to the instrument and are shared by every
// slot that uses them; the depth belongs to the slot. Edits go into the selected instrument's
// entry and out as the modulation part, as the panels' do.
//
// The editor edits the instrument it was opened for: once the selection moves, an edit writes
// nothing and the editor closes (closeIfSelectionMoved, which the slot calls at every refresh).
//
// Message thread only.
class ZarvoModSettingsComponent : public juce::Component,
                                  public juce::Slider::Listener,
                                  public juce::ComboBox::Listener
{
public:
    static constexpr int knobCount = 4;

    // source: the slot's source list id when it was opened (1 off, 2 LFO1, 3 LFO2, 4 envelope,
    // 5 after-touch); fixed for the editor's life.
    ZarvoModSettingsComponent (Zarvo& device, int destination, int source);
    ~ZarvoModSettingsComponent() override;

    // The slot's depth, -100 to 100 as stored; 0 without a selected instrument.
    double getModDepth();
    void setModDepth (double depth);

    void paint (juce::Graphics& g) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* combo) override;

    // Closes the editor when the selected instrument is no longer the one it was opened for;
    // true when it did.
    bool closeIfSelectionMoved();

    int getDestination() const noexcept { return destination; }
    int getSource() const noexcept { return source; }

    // For the tests.
    juce::Slider& getKnob (int index) { return settingKnobs[(size_t) juce::jlimit (0, knobCount - 1, index)]; }
    juce::ComboBox& getRateCombo() noexcept { return rateCombo; }
    juce::ComboBox& getWaveCombo() noexcept { return waveCombo; }

private:
    ZarvoBinding depthBinding() const;
    void updateWidthKnob();

    Zarvo& device;
    const int destination;
    const int source;
    const ZarvoCallOutTarget target;
    std::array<juce::Slider, knobCount> settingKnobs;
    ZarvoComboBox rateCombo;
    ZarvoComboBox waveCombo;
    ZarvoBindingTable bindings { device, DataPart::Modulation };
    ZarvoBackgroundFocus backgroundFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoModSettingsComponent)
};
