/*
 * Builds the quick-access panel: three combo boxes side by side, one per device knob, each listing
 * the same 36 parameter names. Each box is bound to a per-instrument byte, so the byte it shows
 * and edits moves with the selected instrument, and an instrument the array does not cover leaves
 * the box without a field. Choices go through bindings.edit, device updates through
 * bindings.refresh, and paintContents draws the device's own knob names above the columns.
 */
#include "ZarvoAccessModuleComponent.h"
#include "ZarvoConstants.h"
#include "ZarvoTypeface.h"

// Keeps the box count equal to the pattern's knob count, which is also the stride of the
// per-instrument array bound below.
static_assert (ZarvoAccessModuleComponent::knobCount == PatternLimits::quickAccessKnobs);

const std::array<const char*, ZarvoAccessModuleComponent::targetCount>& ZarvoAccessModuleComponent::quickAccessTargets()
{
    // Built once on the first call and shared by every box; the position in this array is the
    // stored byte.
    static const std::array<const char*, targetCount> targets {
        "---",            "OSC1 Pitch",     "OSC1 Level",     "OSC2 Pitch",   "OSC2 Level",   "OSC3 Pitch",
        "OSC3 Level",     "Pitch",          "Pitch Mod D",    "Reverse",      "Noise Level",  "Noise Mod D",
        "Effect Param 1", "Effect Param 2", "Effect Param 3", "Effect Mod D", "Filter Freq",  "Filter Reso",
        "Filter Level",   "Freq Mod D",     "Amp Attack",     "Amp Dec/Rel",  "Amp Sustain",  "Level",
        "Level Mod D",    "Pan",            "Pan Mod D",      "Send Delay",   "Send Reverb",  "LFO1 Rate",
        "LFO1 Type",      "LFO2 Rate",      "LFO2 Type",      "Envelope A",   "Envelope D/R", "Envelope S",
    };
    return targets;
}

ZarvoAccessModuleComponent::ZarvoAccessModuleComponent (Zarvo& d)
    : ZarvoModuleComponent (d, (int) DataPart::InstrumentSettings, "QUICK ACCESS", juce::Justification::centred)
{
    for (int k = 0; k < knobCount; ++k)
    {
        auto& box = knobTargetBoxes[(size_t) k];
        // Item id is position + 1: "Amp Attack" at position 20 becomes id 21.
        int id = 1;
        for (auto* target : quickAccessTargets())
            box.addItem (target, id++);
        // Columns are 67 px apart, at x 4, 71 and 138. The byte for knob k of instrument i is
        // quickAccess + k + 3 x i; knob 2 of instrument 4 is quickAccess + 14.
        addList (box, { 4 + 67 * k, 34, 64, 16 }, this);
        // Three bytes per instrument, for all 33.
        bindings.bind (box, ZarvoBinding::perInstrumentByte (DataPatternOffset::quickAccess + (size_t) k, knobCount,
                                                             PatternLimits::instrumentCount, -1));
    }
}

void ZarvoAccessModuleComponent::updateFromDevice() { bindings.refresh(); }

void ZarvoAccessModuleComponent::comboBoxChanged (juce::ComboBox* box) { bindings.edit (box); }

void ZarvoAccessModuleComponent::paintContents (juce::Graphics& g)
{
    // The captions are the device's own names of its three knobs.
    g.setColour (juce::Colour (captionColour));
    g.setFont (makeFont (15.0f));
    juce::StringArray captions;
    // One caption per knob, taken in knob order from the device's control names, so caption k sits
    // over box k.
    for (int k = 0; k < knobCount; ++k)
        captions.add (deviceControlNames()[(size_t) k]);
    drawColumnCaptions (g, getWidth(), 20, captions);
}
