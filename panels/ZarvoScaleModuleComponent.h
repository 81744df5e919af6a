#pragma once

#include "ZarvoComboBox.h"
#include "ZarvoMidiKeyboard.h"
#include "ZarvoModuleComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The scale panel: the selected instrument's mono or poly play, glide, octave, scale and key,
// each one byte of its entry, and a horizontal keyboard that plays into the main window's shared
// keyboard state (whose listener sends the notes; this panel sends none).
//
// The glide is enabled only for mono play, the key only for a scale other than chromatic, and
// the keyboard shows the octave's range: 0..95 up to "C5", 14..108 for "C6" and "C7".
// Message thread only.
class ZarvoScaleModuleComponent : public ZarvoModuleComponent, public juce::ComboBox::Listener
{
public:
    ZarvoScaleModuleComponent (Zarvo& device, juce::MidiKeyboardState& keyboardState);

    // Shows the panel colour in the keyboard's black keys, lines and labels too.
    void setColour (const juce::Colour& colour) override;
    using ZarvoModuleComponent::setColour;

    // Sets every control from the selected instrument's bytes without notification; sends nothing.
    void updateFromDevice() override;

    void paintContents (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    ZarvoMidiKeyboard& getKeyboard() noexcept { return keyboard; }
    juce::Slider& getGlideSlider() noexcept { return glideSlider; }
    juce::ComboBox& getMonoPolyBox() noexcept { return monoPolyBox; }
    juce::ComboBox& getOctaveBox() noexcept { return octaveBox; }
    juce::ComboBox& getScaleBox() noexcept { return scaleBox; }
    juce::ComboBox& getKeyBox() noexcept { return keyBox; }

    static const juce::StringArray& scaleNames();

private:
    void setUpBox (juce::ComboBox& box, juce::Rectangle<int> bounds, const juce::StringArray& items, int selectedId);
    // The enabled states and the keyboard range that follow from the stored bytes.
    void applyMonoPoly (uint8_t monoPoly);
    void applyScale (uint8_t scale);
    void applyOctave (uint8_t octave);

    juce::MidiKeyboardState& keyboardState;
    ZarvoMidiKeyboard keyboard;
    juce::Slider glideSlider;
    ZarvoComboBox monoPolyBox;
    ZarvoComboBox octaveBox;
    ZarvoComboBox scaleBox;
    ZarvoComboBox keyBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoScaleModuleComponent)
};
