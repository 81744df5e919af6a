#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Zarvo;

// The edit commands of the pattern and instrument lists, as whole bodies
// (manufacturerId 00 70 63 <command> ...), and the calls that hand them to the device object.
//
// The build functions take indices the device knows (patterns 0-383, instruments 0-32) and
// return an empty body for any other: a pattern number wraps at 14 bits and an instrument at
// 7, so an out-of-range index would name another pattern or instrument. The send functions
// send nothing for such an index, and otherwise leave the rest (connection, busy wait, the
// follow-up) to Zarvo::sendEditCommand. Every byte of a body is below 0x80.
//
// Any thread may build; send from the message thread (the device object may keep it waiting
// while the device is busy).

// A new name travels as at most this many bytes, zero-padded to this length.
constexpr size_t maxPatternNameBytes = 16;

// One byte per character, the first 16 characters kept. The command carries 7-bit bytes, so a
// character beyond ASCII (or a zero, which would end the name) becomes '?'. Malformed UTF-8
// reads as one '?' per bad byte.
std::vector<uint8_t> encodePatternName (const std::string& utf8Name);

std::vector<uint8_t> buildCopyPatternBody (int from, int to);
std::vector<uint8_t> buildErasePatternBody (int pattern);
std::vector<uint8_t> buildRenamePatternBody (int pattern, const std::string& utf8Name);
std::vector<uint8_t> buildCopyInstrumentBody (int from, int to);
std::vector<uint8_t> buildSwapInstrumentBody (int a, int b);
std::vector<uint8_t> buildEraseInstrumentBody (int instrument);

// Pattern commands name the pattern whose follow-up is owed (the one that changes).
void sendErasePattern (Zarvo& device, int pattern);
void sendRenamePattern (Zarvo& device, int pattern, std::string name);
void sendCopyPattern (Zarvo& device, int from, int to);
// Instrument commands act on the current pattern.
void sendSwapInstrument (Zarvo& device, int a, int b);
void sendEraseInstrument (Zarvo& device, int instrument);
void sendCopyInstrument (Zarvo& device, int from, int to);
