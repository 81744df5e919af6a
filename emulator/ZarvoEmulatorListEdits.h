#pragma once

#include "ZarvoEmulatorMemory.h"
#include "ZarvoSysex.h"

// What the pattern and instrument list commands (05 to 0A) do to the device's memory.
//
// An instrument is its 128-byte sound entry together with its bytes in the per-instrument
// arrays of the data part (LED colour and animation, variations, MIDI channel: instruments 0-31
// only) and its three quick-access bytes. The instrument commands act on the current pattern's
// data part only; its sequencer events stay, which is why the editor reloads only the data part
// after them. A pattern is its whole record together with its name.
namespace ZarvoEmulatorListEdits
{
// Applies one command body (manufacturerId 00 70 63 <05-0A> ...) and returns the status of the
// device's reply: 0 done, 6 an instrument or pattern number out of range, 7 a body of the
// wrong size. Nothing changes unless the status is 0.
uint8_t apply (ZarvoEmulatorMemory& memory, const SysexBody& body);

void copyInstrument (PatternRecord& pattern, int source, int destination);
void swapInstruments (PatternRecord& pattern, int a, int b);
void eraseInstrument (PatternRecord& pattern, int instrument);
void copyPattern (ZarvoEmulatorMemory& memory, int from, int to);
void erasePattern (ZarvoEmulatorMemory& memory, int pattern);
// Up to 16 name bytes; the rest of the field becomes zero.
void renamePattern (ZarvoEmulatorMemory& memory, int pattern, const uint8_t* name, size_t length);
} // namespace ZarvoEmulatorListEdits
