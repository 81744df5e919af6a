#include "ZarvoModSettingsComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoTypeface.h"

#include <iterator>

namespace
{
namespace Off = InstrumentEntryOffset;

// Source list ids.
enum Source
{
    lfo1 = 2,
    lfo2 = 3,
    envelope = 4,
    afterTouch = 5,
};

constexpr int pulseWaveId = 3;

// A knob of a source: where its value goes and how. stored = value + bias, shown = stored - bias.
// The depth's word depends on the slot, so it has no fixed offset.
struct KnobBinding
{
    int source;
    int knob;
    double minimum, maximum;
    bool depth;
    size_t offset;
    int bias;
};

const KnobBinding knobBindings[] = {
    { lfo1, 1, -100, 100, true, 0, 100 },
    { lfo1, 3, 1, 99, false, Off::lfo1 + Off::lfoPulseWidth, -1 },
    { lfo2, 1, -100, 100, true, 0, 100 },
    { lfo2, 3, 1, 99, false, Off::lfo2 + Off::lfoPulseWidth, -1 },
    { envelope, 0, 0, 100, false, Off::envelopeAttack, 0 },
    { envelope, 1, 0, 100, false, Off::envelopeDecayRelease, 0 },
    { envelope, 2, 0, 100, false, Off::envelopeSustain, 0 },
    { envelope, 3, -100, 100, true, 0, 100 },
    // After-touch only deepens: a stored negative depth shows as 0.
    { afterTouch, 0, 0, 100, true, 0, 100 },
};

const KnobBinding* findBinding (int source, int knob)
{
    for (auto& b : knobBindings)
        if (b.source == source && b.knob == knob)
            return &b;
    return nullptr;
}

bool isLfo (int source) { return source == lfo1 || source == lfo2; }
size_t lfoOffset (int source) { return source == lfo1 ? Off::lfo1 : Off::lfo2; }

// Captions of the four columns for source list ids 2 to 5.
const char* const captions[][ZarvoModSettingsComponent::knobCount] = {
    { "RATE", "DEPTH", "WAVEFORM", "WIDTH" },
    { "RATE", "DEPTH", "WAVEFORM", "WIDTH" },
    { "ATTACK", "DEC-REL", "SUSTAIN", "DEPTH" },
    { "DEPTH", "", "", "" },
};

const char* const waveNames[] = { "Saw", "Square", "Pulse", "Sin", "Tri", "Random" };
const char* const lfoSyncRates[] = { "1/32", "1/16", "1/4 T", "1/16 D", "1/8", "1/2 T", "1/8 D", "1/4", "1/4 D", "1/2" };

// The LFO rates: free 1 to 100, the note values, then whole quarters 3 to 20.
juce::StringArray lfoRateNames()
{
    juce::StringArray names;
    for (int i = 1; i <= 100; ++i)
        names.add (juce::String (i));
    for (auto* n : lfoSyncRates)
        names.add (n);
    for (int i = 3; i <= 20; ++i)
        names.add ("1/4 x " + juce::String (i));
    return names;
}

uint8_t* wordAt (_INSTRUMENT_ENTRY* entry, size_t offset) { return bytesOf (*entry) + offset; }

uint16_t toWord (double value) { return (uint16_t) juce::jlimit (0, 0xffff, (int) value); }

// Selects the item for a stored index; an index the list does not have shows as its last item.
void selectStoredIndex (juce::ComboBox& combo, int stored)
{
    combo.setSelectedItemIndex (juce::jlimit (0, combo.getNumItems() - 1, stored), juce::dontSendNotification);
}
} // namespace

ZarvoModSettingsComponent::ZarvoModSettingsComponent (Zarvo& d, int dest, int src)
    : juce::Component ("MOD SETTINGS"), device (d), destination (juce::jlimit (0, 5, dest)), source (src)
{
    for (int i = 0; i < knobCount; ++i)
    {
        auto& knob = settingKnobs[(size_t) i];
        ZarvoModuleComponent::styleKnob (knob);
        knob.setRange (0.0, 100.0, 1.0);
        knob.setBounds (10 + 47 * i, 36, 30, 46);
        knob.addListener (this);
        addChildComponent (knob);
    }
    rateCombo.setBounds (4, 45, 44, 20);
    waveCombo.setBounds (98, 45, 44, 20);
    for (auto* combo : { &rateCombo, &waveCombo })
    {
        combo->setJustificationType (juce::Justification::centred);
        combo->addListener (this);
        addChildComponent (*combo);
    }

    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    if (isLfo (source))
    {
        rateCombo.addItemList (lfoRateNames(), 1);
        for (int i = 0; i < (int) std::size (waveNames); ++i)
            waveCombo.addItem (waveNames[i], i + 1);
        const auto lfo = lfoOffset (source);
        selectStoredIndex (rateCombo, getU16 (wordAt (entry, lfo + Off::lfoRate)));
        selectStoredIndex (waveCombo, getU16 (wordAt (entry, lfo + Off::lfoWave)));
        rateCombo.setVisible (true);
        waveCombo.setVisible (true);
    }

    for (auto& b : knobBindings)
    {
        if (b.source != source)
            continue;
        auto& knob = settingKnobs[(size_t) b.knob];
        knob.setRange (b.minimum, b.maximum, 1.0);
        const double shown = b.depth ? getModDepth() : (double) getU16 (wordAt (entry, b.offset)) - b.bias;
        knob.setValue (shown, juce::dontSendNotification);
        knob.setVisible (true);
    }
    updateWidthKnob();
}

ZarvoModSettingsComponent::~ZarvoModSettingsComponent()
{
    for (auto& knob : settingKnobs)
        knob.removeListener (this);
    rateCombo.removeListener (this);
    waveCombo.removeListener (this);
}

double ZarvoModSettingsComponent::getModDepth()
{
    auto* entry = selectedEntry();
    if (entry == nullptr)
        return 0.0;
    return entry->modulationDepths[destination].get() - 100.0;
}

void ZarvoModSettingsComponent::setModDepth (double depth)
{
    if (auto* entry = selectedEntry())
        entry->modulationDepths[destination].set (toWord (depth + 100.0));
}

void ZarvoModSettingsComponent::updateWidthKnob()
{
    // The pulse width means something only for the pulse wave.
    if (isLfo (source))
        settingKnobs[3].setEnabled (waveCombo.getSelectedId() == pulseWaveId);
}

void ZarvoModSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    for (int k = 0; k < knobCount; ++k)
    {
        if (slider != &settingKnobs[(size_t) k])
            continue;
        const auto* b = findBinding (source, k);
        if (b == nullptr)
            return;
        const double value = slider->getValue();
        if (b->depth)
            setModDepth (value);
        else
            setU16 (wordAt (entry, b->offset), toWord (value + b->bias));
        break;
    }

    // The panels' slider throttle, shared with them.
    const auto now = ZarvoModuleComponent::nowMs();
    if (now - lastSendTime.load() < device.getTimings().sliderThrottleMs)
        return;
    device.sendDataPattern (DataPart::Modulation);
    lastSendTime = now;
}

void ZarvoModSettingsComponent::sliderDragEnded (juce::Slider*) { device.sendDataPatternLater (DataPart::Modulation); }

void ZarvoModSettingsComponent::comboBoxChanged (juce::ComboBox* combo)
{
    auto* entry = selectedEntry();
    if (entry == nullptr || ! isLfo (source))
        return;
    const int index = combo->getSelectedItemIndex();
    if (index < 0)
        return;

    const auto lfo = lfoOffset (source);
    if (combo == &rateCombo)
    {
        setU16 (wordAt (entry, lfo + Off::lfoRate), (uint16_t) index);
    }
    else if (combo == &waveCombo)
    {
        setU16 (wordAt (entry, lfo + Off::lfoWave), (uint16_t) index);
        updateWidthKnob();
    }
    else
    {
        return;
    }
    device.sendDataPattern (DataPart::Modulation);
}

void ZarvoModSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (juce::Colour (0xff66696d));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), 16.0f, 4.0f);
    g.setColour (juce::Colour (0xff000000));
    g.setFont (makeFont (16.0f));
    g.drawText (getName(), 1, 1, w - 2, 16, juce::Justification::centred, false);

    if (source < lfo1 || source > afterTouch)
        return;
    g.setFont (makeFont (15.0f));
    g.setColour (juce::Colour (0xffffffff));
    const int a = w / 4;
    for (int column = 0; column < knobCount; ++column)
        g.drawText (captions[source - lfo1][column], column * a + 2, 20, a, 16, juce::Justification::centred, false);
}
