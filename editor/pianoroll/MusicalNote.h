#pragma once

#include "PatternRecord.h"

#include <cstdint>
#include <functional>

class Zarvo;

// A note as the piano roll shows it. Times are view ticks: 960 per quarter note, eight times
// the device's 120.
struct MusicalNote
{
    int32_t note = 0;       // MIDI note number, the row
    int32_t length = 0;
    int32_t start = 0;      // from the beginning of the pattern
    int32_t velocity = 0;   // 1-127

    bool operator== (const MusicalNote& o) const noexcept
    {
        return note == o.note && length == o.length && start == o.start && velocity == o.velocity;
    }
    bool operator!= (const MusicalNote& o) const noexcept { return ! operator== (o); }
};

namespace ViewTicks
{
constexpr int perQuarterNote = 960;
constexpr int perBar = 4 * perQuarterNote;                // the view assumes 4/4
constexpr int perDeviceTick = perQuarterNote / 120;       // the device counts 120 per quarter note
} // namespace ViewTicks

using NoteCallback = std::function<bool (const MusicalNote&)>;

// Passes the notes of one instrument in a rhythm part to the callback, in event order, until it
// returns false. Only events in use, of type note and with a velocity count. The part comes
// from the device: events whose note or velocity is no MIDI value, or whose start or length is
// negative, are skipped rather than shown or sent back.
void forEachNoteOf (const _RHYTHM_PATTERN_VER2& part, uint8_t instrument, const NoteCallback& callback);

// The same over the device object's copy of the current pattern, for its selected instrument.
// Nothing when there is no current pattern. Walks a copy of the pattern's rhythm part.
void forEachNoteOfCurrentInstrument (Zarvo& zarvo, const NoteCallback& callback);
