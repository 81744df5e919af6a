/*
 * Builds the noise panel: an icon at the top left, then a type list with item ids 3, 1 and 2 for
 * Off, White and Pink, and a level knob.
 */
#include "ZarvoNoiseModuleComponent.h"
#include "zarvo_pictures.h"

namespace Offset = InstrumentEntryOffset;

ZarvoNoiseModuleComponent::ZarvoNoiseModuleComponent (Zarvo& d)
    : ZarvoSimpleModuleComponent (d, DataPart::Noise, "NOISE", { "LEVEL" }, 57, true)
{
    icon.setBounds (16, 12, 40, 31);
    icon.setImage (picture (BinaryData::NoiseIcon_png, BinaryData::NoiseIcon_pngSize));
    // The icon is added first, so the type box (y 35 to 55) is drawn over its lower edge (y 12 to
    // 43).
    addAndMakeVisible (icon);

    // "Off" is listed first.
    addTypeBox (typeBox, { 6, 35, 63, 20 }, { { "Off", 3 }, { "White", 1 }, { "Pink", 2 } }, Offset::noiseType);
    addKnob (levelKnob, { 20, 73, 30, 40 }, 30, 0, 100, Offset::noiseLevel);
}
