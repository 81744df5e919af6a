#pragma once

#include "ZarvoRespondenceMessage.h"

// The announce before every upload, and the oscillator panel's sound choice:
// manufacturerId 00 70 63 1B X part lo hi, X being 33 for the pattern settings and the
// instrument otherwise. Answered by the generic reply; status 0 expected.
class ZarvoSetOscillator : public ZarvoRespondenceMessage
{
public:
    ZarvoSetOscillator() : ZarvoRespondenceMessage (ZarvoSysex::command (ZarvoSysex::setOscillator, { 0, 0, 0, 0 }), true) {}

    juce::MidiMessage build (int part, int instrument, int value)
    {
        const auto x = part == 33 ? 33 : instrument;
        setRequest (ZarvoSysex::command (ZarvoSysex::setOscillator,
                                         { (uint8_t) (x & 0x7F), (uint8_t) (part & 0x7F),
                                           (uint8_t) (value & 0x7F), (uint8_t) ((value >> 7) & 0x7F) }));
        return ZarvoMessage::build();
    }
    using ZarvoMessage::build;
};
