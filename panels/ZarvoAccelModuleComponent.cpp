/*
 * Builds the accelerometer panel's six target lists: three combo boxes for each axis, placed in
 * two groups of rows and each filled with the same 120 target names. Each box is bound to one
 * pattern byte, the axis's offset plus its row, with bias -1, so the stored byte is the item id
 * minus one. A user's choice goes from comboBoxChanged to bindings.edit, and updateFromDevice sets
 * all six boxes back through bindings.refresh. The constructor is the only place boxes are
 * created, bound and listened to, so refresh and edit only ever see these six.
 */
#include "ZarvoAccelModuleComponent.h"

#include <iterator>

// Ties the panel's row count to the pattern's per-axis limit, so the bound bytes axis offset + 0
// to 2 stay within what the pattern holds for one axis.
static_assert (ZarvoAccelModuleComponent::targetsPerAxis == PatternLimits::accelerometerTargets);

namespace
{
// Targets 0 to 21; then three quick-access knobs for each of 32 instruments; then the
// arpeggiator's two.
const char* const fixedTargets[] = {
    "<Not assigned>",          "Filter - Frequency",   "Filter - Resonance",  "Filter - Level",
    "Mono Delay - Time",       "Mono Delay - Feedback", "Mono Delay - Mix",   "Stereo Delay - Time",
    "Stereo Delay - Feedback", "Stereo Delay - Mix",   "Reverse Delay - Time", "Reverse Delay - Feedback",
    "Reverse Delay - Mix",     "Reverb Hall - Decay",  "Reverb Hall - Tone",  "Reverb Hall - Mix",
    "Reverb Room - Decay",     "Reverb Room - Tone",   "Reverb Room - Mix",   "Reverb Plate - Decay",
    "Reverb Plate - Tone",     "Reverb Plate - Mix",
};
const char* const arpeggiatorTargets[] = { "Arpeggiator -Note Shift", "Arpeggiator -RepeatRate" };

constexpr int knobInstruments = 32;
constexpr int knobsPerInstrument = 3;

// The three lists must add up to targetCount: 22 fixed names + 32 x 3 knob names + 2 arpeggiator
// names = 120.
static_assert (std::size (fixedTargets) + knobInstruments * knobsPerInstrument + std::size (arpeggiatorTargets)
               == ZarvoAccelModuleComponent::targetCount);

// Row k of an axis sits at firstRowY + 17 x k; the Y axis's third box, for example, is at 106 + 34
// = 140.
constexpr int firstRowY[] = { 26, 106 };   // X axis, Y axis
constexpr int rowStep = 17;
} // namespace

void ZarvoAccelModuleComponent::addAccelerometerTargets (juce::ComboBox& box)
{
    // Ids start at 1 because a JUCE combo box uses 0 for no selection. "<Not assigned>" is id 1
    // (byte 0), "1 Quick Access 1" id 23, "32 Quick Access 3" id 118, and the two arpeggiator
    // names ids 119 and 120.
    int id = 1;
    for (auto* text : fixedTargets)
        box.addItem (text, id++);
    for (int n = 1; n <= knobInstruments; ++n)
        for (int k = 1; k <= knobsPerInstrument; ++k)
            box.addItem (juce::String (n) + " Quick Access " + juce::String (k), id++);
    for (auto* text : arpeggiatorTargets)
        box.addItem (text, id++);
}

ZarvoAccelModuleComponent::ZarvoAccelModuleComponent (Zarvo& d)
    : ZarvoModuleComponent (d, (int) DataPart::PatternSettings, "ACCELEROMETER", juce::Justification::centred)
{
    std::array<ZarvoComboBox, targetsPerAxis>* axes[] = { &xAxisBoxes, &yAxisBoxes };
    const size_t axisOffsets[] = { DataPatternOffset::accelerometerAxis1, DataPatternOffset::accelerometerAxis2 };

    for (size_t axis = 0; axis < 2; ++axis)
    {
        for (size_t k = 0; k < (size_t) targetsPerAxis; ++k)
        {
            auto& box = (*axes[axis])[k];
            addAccelerometerTargets (box);
            // Starts with nothing selected until updateFromDevice refreshes the box from the
            // current record.
            box.setSelectedId (0, juce::dontSendNotification);
            box.setBounds (63, firstRowY[axis] + rowStep * (int) k, 100, 17);
            box.addListener (this);
            addAndMakeVisible (box);
            // Axis offset + k with bias -1: the box's id 1 writes byte 0.
            bindings.bind (box, ZarvoBinding::patternByte (axisOffsets[axis] + k, -1));
        }
    }
}

void ZarvoAccelModuleComponent::updateFromDevice() { bindings.refresh(); }

void ZarvoAccelModuleComponent::comboBoxChanged (juce::ComboBox* box) { bindings.edit (box); }

void ZarvoAccelModuleComponent::paintContents (juce::Graphics& g)
{
    // The strip between the two rows; the row captions are part of the window's background.
    fillCaptionStrip (g, 83);
}
