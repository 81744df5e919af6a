/*
 * Carries out the device's pattern and instrument list commands on an emulated memory image. apply
 * checks a command body's size and numbers, then hands it to one of the edit functions. Every
 * check comes before the first write, so a rejected body leaves memory as it was. Instrument edits
 * go through instrumentSpans, which lists the same kinds of byte ranges in the same order for
 * every instrument, so the k-th range of one instrument pairs with the k-th range of another.
 * Pattern edits act on a whole record and its name together.
 */
#include "ZarvoEmulatorListEdits.h"

#include <algorithm>
#include <cstring>

namespace
{
// Status bytes of the device's reply; the wrong-size status is taken from ZarvoSysex.
constexpr uint8_t statusDone = 0;
constexpr uint8_t statusIllegalAddress = 6;

// The per-instrument arrays of the data part, 32 entries each.
constexpr size_t perInstrumentArrays[] = {
    DataPatternOffset::ledColour,           DataPatternOffset::ledAnimation,
    DataPatternOffset::variation,           DataPatternOffset::sidePitchVariation,
    DataPatternOffset::bottomPitchVariation, DataPatternOffset::sideLevelVariation,
    DataPatternOffset::bottomLevelVariation, DataPatternOffset::midiChannel,
};

// A run of bytes inside the data part, counted from the part's start.
struct Span
{
    size_t offset, length;
};

// Every byte range of the data part that belongs to instrument i.
std::vector<Span> instrumentSpans (int i)
{
    // The order is fixed: sound entry, quick-access knobs, then one byte in each per-instrument
    // array. Copy and swap rely on ranges at the same position having the same length.
    std::vector<Span> spans { { DataPatternOffset::instruments + sizeof (_INSTRUMENT_ENTRY) * (size_t) i,
                                sizeof (_INSTRUMENT_ENTRY) },
                              { DataPatternOffset::quickAccess + (size_t) PatternLimits::quickAccessKnobs * (size_t) i,
                                (size_t) PatternLimits::quickAccessKnobs } };
    // An instrument at or past instrumentArraySize gets only the first two ranges, where the
    // others get ten.
    if (i < PatternLimits::instrumentArraySize)
        for (auto offset : perInstrumentArrays)
            spans.push_back ({ offset + (size_t) i, 1 });
    return spans;
}

bool validInstrument (int i) { return i >= 0 && i < PatternLimits::instrumentCount; }
bool validPattern (int p) { return p >= 0 && p < PatternLimits::patternCount; }

// Low seven bits first: bytes 5 and 1 give 5 + 128 = 133.
int fourteenBits (const SysexBody& body, size_t at) { return body[at] + 128 * body[at + 1]; }
} // namespace

namespace ZarvoEmulatorListEdits
{
void copyInstrument (PatternRecord& pattern, int source, int destination)
{
    if (source == destination)
        return;
    auto* d = bytesOf (pattern.data);
    const auto from = instrumentSpans (source), to = instrumentSpans (destination);
    // Instrument 32 has no bytes in the 32-entry arrays: those of the other side stay.
    for (size_t k = 0; k < std::min (from.size(), to.size()); ++k)
        std::memcpy (d + to[k].offset, d + from[k].offset, from[k].length);
}

void swapInstruments (PatternRecord& pattern, int a, int b)
{
    if (a == b)
        return;
    auto* d = bytesOf (pattern.data);
    const auto sa = instrumentSpans (a), sb = instrumentSpans (b);
    // Paired ranges have equal lengths and, since a differs from b, never overlap. With either
    // instrument past the arrays, only the sound entries and knobs trade places.
    for (size_t k = 0; k < std::min (sa.size(), sb.size()); ++k)
        std::swap_ranges (d + sa[k].offset, d + sa[k].offset + sa[k].length, d + sb[k].offset);
}

void eraseInstrument (PatternRecord& pattern, int instrument)
{
    // The blank pattern's instruments are all blank, so its bytes are the erased instrument's.
    const auto blank = ZarvoEmulatorMemory::blankPattern();
    auto* d = bytesOf (pattern.data);
    // Every range takes the blank values: 12 for the pitch variations, 100 for the level
    // variations, and zero for colour, animation, variation, MIDI channel and knobs.
    for (auto span : instrumentSpans (instrument))
        std::memcpy (d + span.offset, bytesOf (blank.data) + span.offset, span.length);
}

void copyPattern (ZarvoEmulatorMemory& memory, int from, int to)
{
    if (from == to)
        return;
    // The record and the name are copied separately; together they make up the pattern.
    memory.patterns[(size_t) to] = memory.patterns[(size_t) from];
    std::memcpy (memory.patternName ((size_t) to), memory.patternName ((size_t) from), ZarvoLists::patternNameLength);
}

void erasePattern (ZarvoEmulatorMemory& memory, int pattern)
{
    memory.patterns[(size_t) pattern] = ZarvoEmulatorMemory::blankPattern();
    std::memset (memory.patternName ((size_t) pattern), 0, ZarvoLists::patternNameLength);
}

void renamePattern (ZarvoEmulatorMemory& memory, int pattern, const uint8_t* name, size_t length)
{
    auto* field = memory.patternName ((size_t) pattern);
    // Zeroing first leaves no bytes of the old name behind a shorter one; a name as long as the
    // field gets no terminator.
    std::memset (field, 0, ZarvoLists::patternNameLength);
    std::memcpy (field, name, std::min (length, ZarvoLists::patternNameLength));
}

uint8_t apply (ZarvoEmulatorMemory& memory, const SysexBody& body)
{
    if (body.size() < 5)
        return ZarvoSysex::statusIllegalDataSize;

    const auto command = body[4];
    const auto size = body.size();
    // Null when the current pattern number is out of range, which the instrument commands answer
    // as a bad address.
    auto* current = validPattern (memory.currentPattern) ? &memory.patterns[memory.currentPattern] : nullptr;

    switch (command)
    {
        case ZarvoSysex::copyInstrument:
        case ZarvoSysex::swapInstruments:
        case ZarvoSysex::eraseInstrument:
        {
            // Erase needs the same seven bytes as the others, but its second number is neither
            // checked nor used.
            if (size != 7)
                return ZarvoSysex::statusIllegalDataSize;
            const int a = body[5], b = body[6];
            if (current == nullptr || ! validInstrument (a) || (command != ZarvoSysex::eraseInstrument && ! validInstrument (b)))
                return statusIllegalAddress;
            if (command == ZarvoSysex::copyInstrument)
                ZarvoEmulatorListEdits::copyInstrument (*current, a, b);
            else if (command == ZarvoSysex::swapInstruments)
                ZarvoEmulatorListEdits::swapInstruments (*current, a, b);
            else
                ZarvoEmulatorListEdits::eraseInstrument (*current, a);
            return statusDone;
        }

        case ZarvoSysex::copyPattern:
        case ZarvoSysex::erasePattern:
        {
            // As with the instrument commands, erase still needs both numbers, and ignores the
            // second.
            if (size != 9)
                return ZarvoSysex::statusIllegalDataSize;
            const int a = fourteenBits (body, 5), b = fourteenBits (body, 7);
            if (! validPattern (a) || (command == ZarvoSysex::copyPattern && ! validPattern (b)))
                return statusIllegalAddress;
            if (command == ZarvoSysex::copyPattern)
                ZarvoEmulatorListEdits::copyPattern (memory, a, b);
            else
                ZarvoEmulatorListEdits::erasePattern (memory, a);
            return statusDone;
        }

        case ZarvoSysex::renamePattern:
        {
            // Seven bytes with no name is accepted and clears the name. More name bytes than the
            // field holds is a size error, not a cut.
            if (size < 7 || size > 7 + ZarvoLists::patternNameLength)
                return ZarvoSysex::statusIllegalDataSize;
            const int p = fourteenBits (body, 5);
            if (! validPattern (p))
                return statusIllegalAddress;
            ZarvoEmulatorListEdits::renamePattern (memory, p, body.data() + 7, size - 7);
            return statusDone;
        }

        // A command outside this set is answered as a wrong-size body.
        default:
            return ZarvoSysex::statusIllegalDataSize;
    }
}
} // namespace ZarvoEmulatorListEdits
