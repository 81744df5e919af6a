#pragma once

#include "DeviceSent.h"
#include "DeviceTestSupport.h"
#include "MusicalNote.h"
#include "PatternRecord.h"

#include <cstring>
#include <initializer_list>

// A sequencer event as the tests write them into a rhythm part; times in device ticks.
struct TestEvent
{
    int instrument = 0, note = 60, velocity = 100, inUse = 1, start = 0, length = 120, type = 1;

    _SEQ_EVENT toRecord() const
    {
        _SEQ_EVENT e;
        std::memset (&e, 0, sizeof e);
        e.instrument = (uint8_t) instrument;
        e.note = (uint8_t) note;
        e.velocity = (uint8_t) velocity;
        e.inUse = (uint8_t) inUse;
        e.start.set ((int16_t) start);
        e.length.set ((int16_t) length);
        e.type = (uint8_t) type;
        return e;
    }
};

// A rhythm part whose first events are the given ones and whose other slots are free.
inline void writeEvents (_RHYTHM_PATTERN_VER2& part, std::initializer_list<TestEvent> events)
{
    std::memset (part.events, 0, sizeof part.events);
    size_t i = 0;
    for (const auto& e : events)
        part.events[i++] = e.toRecord();
}

// A view note for the device event: ticks times 8.
inline MusicalNote viewNoteOf (const TestEvent& e)
{
    return { e.note, e.length * 8, e.start * 8, e.velocity };
}

inline std::vector<MusicalNote> collectNotes (Zarvo& zarvo)
{
    std::vector<MusicalNote> out;
    forEachNoteOfCurrentInstrument (zarvo, [&] (const MusicalNote& n) {
        out.push_back (n);
        return true;
    });
    return out;
}

inline ::std::ostream& operator<< (::std::ostream& os, const MusicalNote& n)
{
    return os << "{note " << n.note << ", length " << n.length << ", start " << n.start << ", velocity " << n.velocity << "}";
}
