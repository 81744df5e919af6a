/*
 * Sets up the effect send panel with two knobs, delay and reverb, each ranging 0 to 100 and bound
 * to the selected instrument's send fields.
 */
#include "ZarvoEffectModuleComponent.h"

namespace Offset = InstrumentEntryOffset;

ZarvoEffectModuleComponent::ZarvoEffectModuleComponent (Zarvo& d)
    : ZarvoSimpleModuleComponent (d, DataPart::EffectSend, "EFFECT SEND", { "DELAY", "REVERB" }, 20, false)
{
    addKnob (delayKnob, { 10, 36, 30, 46 }, 30, 0, 100, Offset::delaySend);
    addKnob (reverbKnob, { 55, 36, 30, 46 }, 30, 0, 100, Offset::reverbSend);
}
