/*
 * Builds the output panel: a pan knob whose word stores the value plus 100, and a level slider
 * from 0 to 100.
 */
#include "ZarvoOutputModuleComponent.h"

namespace Offset = InstrumentEntryOffset;

ZarvoOutputModuleComponent::ZarvoOutputModuleComponent (Zarvo& d)
    : ZarvoSimpleModuleComponent (d, DataPart::Output, "OUTPUT", { "PAN", "LEVEL" }, 20, false)
{
    // The device keeps pan + 100, so that 100 left is 0.
    addKnob (panKnob, { 10, 36, 30, 46 }, 30, -100, 100, Offset::pan, 100);
    addVerticalSlider (levelSlider, { 60, 36, 20, 46 }, 20, 0, 100, Offset::outputLevel);
}
