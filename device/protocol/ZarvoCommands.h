#pragma once

#include "ZarvoMessage.h"

// One-shot commands: built on the sender's stack, sent once, never answered through themselves.
// Every data byte is masked to 7 bits: a byte with its top bit set would end the message early.

namespace ZarvoCommandBytes
{
inline uint8_t low7 (int v) { return (uint8_t) (v & 0x7F); }
inline uint8_t high7 (int v) { return (uint8_t) ((v >> 7) & 0x7F); }
} // namespace ZarvoCommandBytes

class ZarvoDisconnect : public ZarvoMessage
{
public:
    ZarvoDisconnect() : ZarvoMessage (ZarvoSysex::sysexDisconnect) {}
};

// 0 play, 1 stop.
class ZarvoTransport : public ZarvoMessage
{
public:
    explicit ZarvoTransport (uint8_t value)
        : ZarvoMessage (ZarvoSysex::command (ZarvoSysex::transport, { ZarvoCommandBytes::low7 (value) })) {}
};

// A velocity of 0 ends the note.
class ZarvoSendNote : public ZarvoMessage
{
public:
    ZarvoSendNote (uint8_t note, uint8_t instrument, uint8_t velocity)
        : ZarvoMessage (ZarvoSysex::command (ZarvoSysex::note, { ZarvoCommandBytes::low7 (instrument), ZarvoCommandBytes::low7 (note),
                                                                 ZarvoCommandBytes::low7 (velocity) })) {}
};

// A note entered at a step; start in 120 ticks per quarter note.
class ZarvoSendStepNote : public ZarvoMessage
{
public:
    ZarvoSendStepNote (uint8_t note, uint8_t instrument, uint8_t velocity, uint16_t start)
        : ZarvoMessage (ZarvoSysex::command (ZarvoSysex::stepNote,
                                             { ZarvoCommandBytes::low7 (instrument), ZarvoCommandBytes::low7 (note),
                                               ZarvoCommandBytes::low7 (velocity), ZarvoCommandBytes::low7 (start),
                                               ZarvoCommandBytes::high7 (start) })) {}
};

// An instrument 0-32, or 7F, 7E, 7D for the autosave mode.
class ZarvoSelectInstrument : public ZarvoMessage
{
public:
    explicit ZarvoSelectInstrument (uint8_t value)
        : ZarvoMessage (ZarvoSysex::command (ZarvoSysex::selectInstrument, { ZarvoCommandBytes::low7 (value) })) {}
};

// A list edit command given as its whole body (manufacturerId 00 70 63 <command> ...).
class ZarvoEditCommand : public ZarvoMessage
{
public:
    explicit ZarvoEditCommand (const std::vector<uint8_t>& body) : ZarvoMessage (masked (body)) {}

private:
    static SysexBody masked (SysexBody body)
    {
        for (auto& b : body)
            b &= 0x7F;
        return body;
    }
};
