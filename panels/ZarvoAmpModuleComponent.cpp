/*
 * Builds the amp envelope panel: three 0 to 100 knobs bound to the selected instrument's attack,
 * decay-release and sustain, plus an envelope graph above them. Every knob move is scaled to 0..1
 * and passed to the graph, and controlsRefreshed replays all three so the graph matches knobs set
 * from the device.
 */
#include "ZarvoAmpModuleComponent.h"

namespace Offset = InstrumentEntryOffset;

ZarvoAmpModuleComponent::ZarvoAmpModuleComponent (Zarvo& d)
    : ZarvoSimpleModuleComponent (d, DataPart::AmpEnvelope, "AMP ENVELOPE", { "ATTACK", "DEC-REL", "SUSTAIN" }, 86, true)
{
    addKnob (attackKnob, { 6, 102, 30, 40 }, 30, 0, 100, Offset::ampAttack);
    addKnob (decayReleaseKnob, { 44, 102, 30, 40 }, 30, 0, 100, Offset::ampDecayRelease);
    addKnob (sustainKnob, { 82, 102, 30, 40 }, 30, 0, 100, Offset::ampSustain);
    graph.setBounds (14, 28, 90, 42);
    addAndMakeVisible (graph);
}

void ZarvoAmpModuleComponent::setColour (const juce::Colour& colour)
{
    ZarvoSimpleModuleComponent::setColour (colour);
    graph.setCurveColour (colour);
}

void ZarvoAmpModuleComponent::sliderMoved (juce::Slider& slider)
{
    // A knob at 75 gives 0.75; a level outside 0..1 is ignored by the graph, which keeps its last
    // value.
    const auto level = (float) (slider.getValue() / 100.0);
    if (&slider == &attackKnob)
        graph.setAttack (level);
    else if (&slider == &decayReleaseKnob)
        graph.setDecayRelease (level);
    else if (&slider == &sustainKnob)
        graph.setSustain (level);
}

void ZarvoAmpModuleComponent::controlsRefreshed()
{
    // Sends all three knob values to the graph at once, so it matches the knobs as they stand
    // after a refresh.
    for (auto* knob : { &attackKnob, &decayReleaseKnob, &sustainKnob })
        sliderMoved (*knob);
}
