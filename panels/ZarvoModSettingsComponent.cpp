/*
 * Builds the editor for one modulation source. The constructor fills and binds only the controls
 * this source uses: the rate and wave lists for an LFO, then the knobs listed in knobBindings.
 * Depth knobs go to the slot's own depth word, and the other knobs go to fixed words of the
 * instrument entry. Every slider or list edit first checks whether the selection has moved. If it
 * has, the editor closes instead of writing; otherwise the binding table writes the value as the
 * modulation part.
 */
#include "ZarvoModSettingsComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoRateNames.h"
#include "ZarvoTypeface.h"

#include <iterator>

namespace
{
namespace Off = InstrumentEntryOffset;

// Source list ids.
enum Source
{
    // These match the slot's source list ids. Id 1 (off) has no settings.
    lfo1 = 2,
    lfo2 = 3,
    envelope = 4,
    afterTouch = 5,
};

// Id 3 is the third wave name, "Pulse".
constexpr int pulseWaveId = 3;

// A knob of a source: its range and its word. The depth's word depends on the slot, so it has
// no fixed offset here.
struct KnobBinding
{
    int source;
    int knob;
    double minimum, maximum;
    bool depth;
    size_t offset;
    int bias;   // stored = value + bias
};

// Each row picks a knob column for a source. On an LFO, columns 0 and 2 have no knob because the
// rate and wave lists sit there. The width bias of -1 stores value 1 as 0 and 99 as 98.
const KnobBinding knobBindings[] = {
    { lfo1, 1, -100, 100, true, 0, 0 },
    { lfo1, 3, 1, 99, false, Off::lfo1 + Off::lfoPulseWidth, -1 },
    { lfo2, 1, -100, 100, true, 0, 0 },
    { lfo2, 3, 1, 99, false, Off::lfo2 + Off::lfoPulseWidth, -1 },
    { envelope, 0, 0, 100, false, Off::envelopeAttack, 0 },
    { envelope, 1, 0, 100, false, Off::envelopeDecayRelease, 0 },
    { envelope, 2, 0, 100, false, Off::envelopeSustain, 0 },
    { envelope, 3, -100, 100, true, 0, 0 },
    // After-touch only deepens: a stored negative depth shows as 0.
    { afterTouch, 0, 0, 100, true, 0, 0 },
};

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

} // namespace

ZarvoModSettingsComponent::ZarvoModSettingsComponent (Zarvo& d, int dest, int src)
    : juce::Component ("MOD SETTINGS"), device (d), destination (juce::jlimit (0, 5, dest)), source (src),
      target (ZarvoCallOutTarget::ofSelection (d))
{
    // Every knob starts hidden; only the knobs with a row for this source are shown later. The
    // columns are 47 px apart.
    for (int i = 0; i < knobCount; ++i)
    {
        auto& knob = settingKnobs[(size_t) i];
        ZarvoModuleComponent::styleKnob (knob);
        knob.setRange (0.0, 100.0, 1.0);
        knob.setBounds (10 + 47 * i, 36, 30, 46);
        knob.addListener (this);
        addChildComponent (knob);
    }
    // These lists sit over columns 0 and 2, where no LFO knob is bound.
    rateCombo.setBounds (4, 45, 44, 20);
    waveCombo.setBounds (98, 45, 44, 20);
    for (auto* combo : { &rateCombo, &waveCombo })
    {
        combo->setJustificationType (juce::Justification::centred);
        combo->addListener (this);
        addChildComponent (*combo);
    }

    // With no pattern, nothing is filled, bound or shown apart from the title.
    if (device.resolvePatternIndex (-1) < 0)
        return;

    if (isLfo (source))
    {
        // Item ids start at 1, and the -1 bias on the binding stores id 1 as 0.
        rateCombo.addItemList (ZarvoRateNames::freeThenSynced (1, 100), 1);
        for (int i = 0; i < (int) std::size (waveNames); ++i)
            waveCombo.addItem (waveNames[i], i + 1);
        const auto lfo = lfoOffset (source);
        bindings.bind (rateCombo, ZarvoBinding::instrumentWord (lfo + Off::lfoRate, -1));
        bindings.bind (waveCombo, ZarvoBinding::instrumentWord (lfo + Off::lfoWave, -1));
        rateCombo.setVisible (true);
        waveCombo.setVisible (true);
    }

    // For OFF or an unknown source no row matches, so no knob appears.
    for (auto& b : knobBindings)
    {
        if (b.source != source)
            continue;
        auto& knob = settingKnobs[(size_t) b.knob];
        knob.setRange (b.minimum, b.maximum, 1.0);
        bindings.bind (knob, b.depth ? depthBinding() : ZarvoBinding::instrumentWord (b.offset, b.bias));
        knob.setVisible (true);
    }
    // Refreshing first gives the wave list its stored value, which the width knob's enabled state
    // then depends on.
    bindings.refresh();
    updateWidthKnob();
}

ZarvoModSettingsComponent::~ZarvoModSettingsComponent()
{
    for (auto& knob : settingKnobs)
        knob.removeListener (this);
    rateCombo.removeListener (this);
    waveCombo.removeListener (this);
}

// Depth words lie 2 bytes apart for each destination. With a bias of 100, depth -100 is stored as
// 0 and 100 as 200.
ZarvoBinding ZarvoModSettingsComponent::depthBinding() const
{
    // Stored as depth + 100.
    return ZarvoBinding::instrumentWord (Off::modulationDepths + 2 * (size_t) destination, 100);
}

double ZarvoModSettingsComponent::getModDepth()
{
    const auto binding = depthBinding();
    const auto stored = binding.read (device);
    // When no stored value can be read, the depth is 0.
    return stored ? binding.toValue (*stored) : 0.0;
}

void ZarvoModSettingsComponent::setModDepth (double depth)
{
    const auto binding = depthBinding();
    binding.write (device, binding.toStored (depth), DataPart::Modulation);
}

bool ZarvoModSettingsComponent::closeIfSelectionMoved()
{
    // While the selection is unchanged, the edit goes ahead.
    if (! target.selectionMoved (device))
        return false;
    ZarvoCallOutTarget::close (*this);
    return true;
}

void ZarvoModSettingsComponent::updateWidthKnob()
{
    // The pulse width means something only for the pulse wave.
    if (isLfo (source))
        settingKnobs[3].setEnabled (waveCombo.getSelectedId() == pulseWaveId);
}

void ZarvoModSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    // A moved selection closes the editor, and the edit is dropped.
    if (! closeIfSelectionMoved())
        bindings.edit (slider);
}

void ZarvoModSettingsComponent::comboBoxChanged (juce::ComboBox* combo)
{
    // An edit on an unbound list writes nothing, and the width knob is left as it is.
    if (closeIfSelectionMoved() || ! bindings.edit (combo).bound)
        return;
    if (combo == &waveCombo)
        updateWidthKnob();
}

void ZarvoModSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (juce::Colour (0xff66696d));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), 16.0f, 4.0f);
    g.setColour (juce::Colour (0xff000000));
    g.setFont (makeFont (16.0f));
    g.drawText (getName(), 1, 1, w - 2, 16, juce::Justification::centred, false);

    // The captions row is indexed by source - 2, so ids outside 2 to 5 draw only the title.
    if (source < lfo1 || source > afterTouch)
        return;
    g.setFont (makeFont (15.0f));
    g.setColour (juce::Colour (0xffffffff));
    // Each caption column is a quarter of the width; at 189 px that is 47.
    const int a = w / 4;
    for (int column = 0; column < knobCount; ++column)
        g.drawText (captions[source - lfo1][column], column * a + 2, 20, a, 16, juce::Justification::centred, false);
}
