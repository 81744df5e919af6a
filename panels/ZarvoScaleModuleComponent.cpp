/*
 * Builds the scale panel, binding a glide knob and four combo boxes each to one byte of the
 * selected instrument's entry, beside a keyboard on the shared key state. A box change goes
 * through its binding in comboBoxChanged, and only a written change updates the dependent state.
 * updateFromDevice refreshes every binding and then re-derives that state from the stored bytes.
 * The three apply methods hold the rules: glide only in mono, key only for a non-chromatic scale,
 * keyboard range by octave.
 */
#include "ZarvoScaleModuleComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoSliderStyle.h"
#include "ZarvoTypeface.h"

namespace Offset = InstrumentEntryOffset;

namespace
{
constexpr juce::uint32 grey = 0xff66696d;

// Both ranges fill the keyboard's 784 pixels at key width 14: the high octaves start at D1.
constexpr int lowRangeStart = 0, lowRangeEnd = 95;
constexpr int highRangeStart = 14, highRangeEnd = 108;
constexpr uint8_t firstHighOctave = 7;   // "C6"

struct KeyboardColour
{
    int id;
    juce::uint32 argb;
};
// The panel shows through the white keys; the highlight (every key) takes the panel colour.
constexpr KeyboardColour keyboardColours[] = {
    { ZarvoMidiKeyboard::whiteNoteColourId, 0x00000000 },
    { ZarvoMidiKeyboard::shadowColourId, 0x00000000 },
    { ZarvoMidiKeyboard::keySeparatorLineColourId, grey },
    { ZarvoMidiKeyboard::keyDownOverlayColourId, 0xffffffff },
    { ZarvoMidiKeyboard::mouseOverKeyOverlayColourId, 0x32ffffff },
    { ZarvoMidiKeyboard::blackNoteColourId, grey },
    { ZarvoMidiKeyboard::textLabelColourId, grey },
    { ZarvoMidiKeyboard::highlightedKeyColourId, 0xff00ffff },
};

struct Caption
{
    const char* text;
    int x, width;
};
constexpr Caption captions[] = {
    { "SCALE LAYOUT", 8, 100 }, { "MONO-POLY", 347, 80 }, { "GLIDE", 463, 40 },
    { "OCTAVE", 535, 60 },      { "SCALE", 647, 40 },     { "KEY", 749, 40 },
};
} // namespace

// Built once on first call; scaleBox takes ids from 1 in this order, so "CHROMATIC" is byte 0, the
// value applyScale treats as chromatic.
const juce::StringArray& ZarvoScaleModuleComponent::scaleNames()
{
    // By stored byte (item id - 1).
    static const juce::StringArray names {
        "CHROMATIC", "MAJOR", "HARMONIC MINOR", "MELODIC MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN",
        "AEOLIAN", "LOCRIAN", "SUPER LOC", "MAJOR BLUES", "MINOR BLUES", "DIMINISHED", "COM DIM",
        "MAJOR PENTATONIC", "MINOR PENTATONIC", "RAGA 1", "RAGA 2", "RAGA 3", "ARABIC", "SPANISH", "GYPSY",
        "MINOR GYPSY", "EGYPTIAN", "HAWAIIAN", "PELOG", "HIROJOSHI", "IN-SEN", "IWATO", "KUMOI", "MIYAKOBUSHI",
        "RYU KYU", "CHINESE", "WHOLE TONE", "WHOLE HALF", "5TH INTERVAL",
    };
    return names;
}

ZarvoScaleModuleComponent::ZarvoScaleModuleComponent (Zarvo& d, juce::MidiKeyboardState& state)
    : ZarvoModuleComponent (d, (int) DataPart::Scale, {}, juce::Justification::centred),
      keyboardState (state),
      keyboard (state, ZarvoMidiKeyboard::horizontalKeyboard)
{
    keyboard.setBounds (16, 35, 784, 40);
    for (const auto& c : keyboardColours)
        keyboard.setColour (c.id, juce::Colour (c.argb));
    // The low range matches the octave box's first selection, "C0" (id 2, byte 1).
    keyboard.setAvailableRange (lowRangeStart, lowRangeEnd);
    // Keys 0 to 108 span both ranges, so switching octaves never leaves a shown key unhighlighted.
    keyboard.setHighlightedRange (0, 108);
    addAndMakeVisible (keyboard);

    styleSlider (glideSlider, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight, true, 30, 10,
                 { { ZarvoColourIds::rotarySliderFill, juce::Colour (grey) } });
    glideSlider.setBounds (453, 16, 50, 20);
    glideSlider.setRange (0.0, 100.0, 1.0);
    glideSlider.addListener (this);
    addAndMakeVisible (glideSlider);

    // The ids first select "MONO", "C0", "CHROMATIC" and "C", until updateFromDevice reads the
    // entry.
    setUpBox (monoPolyBox, { 347, 18, 60, 16 }, { "MONO", "POLY" }, 1);
    setUpBox (octaveBox, { 532, 18, 40, 16 }, { "C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7" }, 2);
    setUpBox (scaleBox, { 625, 18, 80, 16 }, scaleNames(), 1);
    setUpBox (keyBox, { 738, 18, 40, 16 }, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 1);

    // Each a byte of the selected instrument's entry: a box stores its item id - 1, the glide its
    // value truncated.
    bindings.bind (monoPolyBox, ZarvoBinding::instrumentByte (Offset::monoPoly, -1));
    bindings.bind (glideSlider, ZarvoBinding::instrumentByte (Offset::glide));
    bindings.bind (octaveBox, ZarvoBinding::instrumentByte (Offset::octave, -1));
    bindings.bind (scaleBox, ZarvoBinding::instrumentByte (Offset::scale, -1));
    bindings.bind (keyBox, ZarvoBinding::instrumentByte (Offset::key, -1));
}

// Items take ids from 1 in list order, so id minus 1 is both the index and the stored byte;
// selecting without notification calls no comboBoxChanged.
void ZarvoScaleModuleComponent::setUpBox (juce::ComboBox& box, juce::Rectangle<int> bounds, const juce::StringArray& items,
                                          int selectedId)
{
    box.addItemList (items, 1);
    box.setSelectedId (selectedId, juce::dontSendNotification);
    addList (box, bounds, this);
}

// After the base panel colour is set, the keyboard's highlight follows it, replacing the value the
// constructor gave it.
void ZarvoScaleModuleComponent::setColour (const juce::Colour& colour)
{
    ZarvoModuleComponent::setColour (colour);
    keyboard.setColour (ZarvoMidiKeyboard::highlightedKeyColourId, colour);
}

void ZarvoScaleModuleComponent::applyMonoPoly (uint8_t monoPoly) { glideSlider.setEnabled (monoPoly == 0); }

void ZarvoScaleModuleComponent::applyScale (uint8_t scale) { keyBox.setEnabled (scale != 0); }

// Bytes 0 to 6 ("C-1" to "C5") keep the low range; 7 and 8 ("C6", "C7") give keys 14 to 108.
void ZarvoScaleModuleComponent::applyOctave (uint8_t octave)
{
    // The keyboard does nothing when the range is already this one.
    if (octave < firstHighOctave)
        keyboard.setAvailableRange (lowRangeStart, lowRangeEnd);
    else
        keyboard.setAvailableRange (highRangeStart, highRangeEnd);
}

// A box change whose binding wrote nothing stops here. The byte is recomputed from the selected id
// as the binding stores it, e.g. "C6" (id 8) gives 7 and the high range; the key box needs no
// follow-up.
void ZarvoScaleModuleComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (! bindings.edit (box).written)
        return;
    const auto value = (uint8_t) (box->getSelectedId() - 1);
    if (box == &monoPolyBox)
        applyMonoPoly (value);
    else if (box == &octaveBox)
        applyOctave (value);
    else if (box == &scaleBox)
        applyScale (value);
}

void ZarvoScaleModuleComponent::updateFromDevice()
{
    if (! bindings.refresh())
        return;
    // Rereads each byte from the device instead of the boxes, so a byte no item matches still
    // drives the state; a failed read counts as 0.
    const auto byte = [this] (size_t offset) { return (uint8_t) ZarvoBinding::instrumentByte (offset).read (device).value_or (0); };
    applyMonoPoly (byte (Offset::monoPoly));
    applyScale (byte (Offset::scale));
    applyOctave (byte (Offset::octave));
}

// Only the captions: each is drawn at its x in a row from y 1, 16 high.
void ZarvoScaleModuleComponent::paintContents (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    g.setFont (makeFont (18.0f));
    for (const auto& c : captions)
        g.drawText (c.text, c.x, 1, c.width, 16, juce::Justification::centredLeft, false);
}
