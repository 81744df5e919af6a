/*
 * Turns a rhythm part's note events into piano-roll notes, scaling device ticks to view ticks,
 * either from a given part or from the device object's current pattern and selected instrument.
 */
#include "MusicalNote.h"

#include "Zarvo.h"

void forEachNoteOf (const _RHYTHM_PATTERN_VER2& part, uint8_t instrument, const NoteCallback& callback)
{
    for (const auto& e : part.events)
    {
        if (e.inUse == 0 || e.type != 1 || e.velocity == 0 || e.instrument != instrument)
            continue;

        const int start = e.start.get(), length = e.length.get();
        if (e.note > 127 || e.velocity > 127 || start < 0 || length < 0)
            continue;

        // Device ticks times 8: an event starting at device tick 30 with length 60 becomes start
        // 240 and length 480.
        const MusicalNote note { e.note, length * ViewTicks::perDeviceTick, start * ViewTicks::perDeviceTick, e.velocity };
        if (! callback (note))
            return;
    }
}

void forEachNoteOfCurrentInstrument (Zarvo& zarvo, const NoteCallback& callback)
{
    // A negative result ends the walk before any callback.
    const int pattern = zarvo.resolvePatternIndex (-1);
    if (pattern < 0)
        return;
    // A copy of the whole part: the walk never sees half of a download.
    const auto rhythm = zarvo.readRecord (pattern, [] (const PatternRecord& r) { return r.rhythm; });
    forEachNoteOf (rhythm, zarvo.selectedInstrument(), callback);
}
