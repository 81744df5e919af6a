#pragma once

#include "PatternRecord.h"
#include "ZarvoParsers.h"

#include <array>
#include <cstdint>
#include <vector>

// Everything the emulated device keeps, byte for byte as the protocol carries it. Tests read
// and write it through ZarvoEmulator::withMemory and compare it with the editor's copy.
struct ZarvoEmulatorMemory
{
    static constexpr size_t ringSettingsSize = 191;
    static constexpr size_t effectTableSize = 66;

    std::vector<PatternRecord> patterns = std::vector<PatternRecord> ((size_t) PatternLimits::patternCount);
    std::vector<uint8_t> patternNames = std::vector<uint8_t> (ZarvoLists::patternNameListSize);
    std::array<uint8_t, ringSettingsSize> ringSettings {};
    std::vector<uint8_t> audioFileList = std::vector<uint8_t> (ZarvoLists::audioFileListSize);
    std::vector<uint8_t> activeAudioFileList = std::vector<uint8_t> (ZarvoLists::activeAudioFileListSize);
    std::array<uint8_t, effectTableSize> effectTable {};
    uint16_t currentPattern = 0;

    // Deterministic content that looks like a device's: every part of every pattern differs, and
    // every field the editor reads holds a value in its range. Each pattern has a drum kit and
    // two melodic parts on its first eight instruments, with notes for each, named sounds, two
    // insert effects in use, 8 to 32 instruments and a selected one among the first eight; the
    // first pattern opens on its bass line. The effect table holds each effect's usual values. Names: some set,
    // some empty, one 16 bytes long, one with a Latin-1 byte. Audio lists: a few files with a
    // gap, one file disabled. The current pattern is 0, as the editor assumes at connection.
    static ZarvoEmulatorMemory withTestContent (uint32_t seed = 0x5A52564F);

    // The parts of pattern p as contiguous bytes (p below 384).
    uint8_t* dataPart (size_t p) { return bytesOf (patterns[p].data); }
    uint8_t* rhythmPart (size_t p) { return bytesOf (patterns[p].rhythm); }
    uint8_t* patternName (size_t p) { return patternNames.data() + p * ZarvoLists::patternNameLength; }

    // A pattern as the device makes it when it erases one: 33 silent instruments with neutral
    // settings and an empty sequence at 120.0.
    static PatternRecord blankPattern();
    // An instrument as the device leaves it after an erase.
    static _INSTRUMENT_ENTRY blankInstrument();

    // Makes entry `index` of the audio file list active, as choosing it as a sound does: the
    // entry of the active list with the file's name (without extension, cut to 16 bytes), else
    // the first free one. -1 for an empty or missing entry or a full active list.
    int activateAudioFile (int index);

    // Entries of the active audio file list that the test content fills; sound 539 + k names
    // entry k.
    static constexpr int activeFilesInUse[] = { 0, 1, 2, 4 };
};
