#pragma once

#include "AudioFileEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The device's lists as their downloads leave them, and the parsers that read them.
namespace ZarvoLists
{
// Pattern names: 384 entries of 16 bytes, the name zero-padded; entry i is pattern i.
constexpr size_t patternNameCount = 384;
constexpr size_t patternNameLength = 16;
constexpr size_t patternNameListSize = patternNameCount * patternNameLength;

// Audio files: 1000 entries of 49 bytes; bytes 0-44 the name, byte 45 zero when the file may be
// chosen. An entry whose first byte is zero is empty.
constexpr size_t audioFileCount = 1000;
constexpr size_t audioFileEntrySize = 49;
constexpr size_t audioFileNameLength = 45;
constexpr size_t audioFileDisabledByte = 45;
constexpr size_t audioFileListSize = audioFileCount * audioFileEntrySize;

// Active audio files: 1000 entries of 20 bytes; bytes 0-15 the name. An entry whose first byte
// is zero is empty.
constexpr size_t activeAudioFileCount = 1000;
constexpr size_t activeAudioFileEntrySize = 20;
constexpr size_t activeAudioFileNameLength = 16;
constexpr size_t activeAudioFileListSize = activeAudioFileCount * activeAudioFileEntrySize;

static_assert (patternNameListSize == 6144);
static_assert (audioFileListSize == 49000);
static_assert (activeAudioFileListSize == 20000);
} // namespace ZarvoLists

// A name field as the device stores it: its trailing zero bytes are dropped and the rest is
// read as ISO-8859-1 (Latin-1), since the device holds one byte per character; the result is
// UTF-8, so a byte of 0x80 or more becomes a two-byte character.
std::string decodeDeviceName (const uint8_t* bytes, size_t length);

// Each parser reads a list from its download payload. A payload shorter than the list reads
// as if padded with zero bytes, so nothing past `payloadSize` is touched. Results are appended.

// Appends 384 names, one per pattern; 16 zero bytes give the empty name.
void parsePatternNames (const uint8_t* payload, size_t payloadSize, std::vector<std::string>& names);

// Appends one entry per non-empty audio file entry, in entry order, each with its own number.
void parseAudioFileList (const uint8_t* payload, size_t payloadSize, std::vector<AudioFileEntry>& entries);

// The same for the active audio file list; its entries are always enabled.
void parseActiveAudioFileList (const uint8_t* payload, size_t payloadSize, std::vector<AudioFileEntry>& entries);
