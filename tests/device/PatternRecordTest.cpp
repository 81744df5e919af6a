/*
 * Checks the in-memory layout of a pattern record against the device's byte layout. Each typed
 * field, written through its member, must land little-endian at a fixed offset and touch no other
 * byte. The free byte helpers must read and write those same bytes. A fresh pattern store must
 * hold 384 zeroed, unloaded records, and the loaded test must look at every byte but the last
 * four. Each test builds its record on the heap with makeRecord and inspects it through bytesOf.
 */
#include "PatternRecord.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// Records are large; keep them off the test thread's stack.
std::unique_ptr<PatternRecord> makeRecord() { return std::make_unique<PatternRecord>(); }

// Copies count bytes starting at offset from the record's raw bytes; the caller keeps offset +
// count within sizeof (PatternRecord), which is not checked here.
std::vector<uint8_t> bytesAt (const PatternRecord& record, size_t offset, size_t count)
{
    const auto* p = bytesOf (record) + offset;
    return { p, p + count };
}
} // namespace

TEST (PatternRecord, TypedFieldsWriteTheDevicesBytesLittleEndianAtTheirOffsets)
{
    // Each case writes one field of a zeroed record and names the offset and bytes it must
    // produce. For example tempo 1200 is 0x04B0, stored low byte first as B0 04 at byte 5440,
    // where the rhythm part starts; swing -25 is the single two's-complement byte 0xE7.
    // Instruments start at byte 16 and take 128 bytes each, so instrument 2 is at 16 + 256. Events
    // take 12 bytes each from 20 bytes into the rhythm part.
    const struct
    {
        const char* what;
        std::function<void (PatternRecord&)> write;
        size_t offset;                 // within the whole record
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "tempo 120.0", [] (PatternRecord& r) { r.rhythm.tempo.set (1200); }, 5440, { 0xB0, 0x04 } },
        { "swing -25", [] (PatternRecord& r) { r.rhythm.swing = -25; }, 5446, { 0xE7 } },
        { "bar length", [] (PatternRecord& r) { r.rhythm.barLength = 7; }, 5447, { 7 } },
        { "sound of instrument 2", [] (PatternRecord& r) { r.data.instruments[2].soundNumber.set (538); }, 16 + 256, { 0x1A, 0x02 } },
        { "pitch of oscillator 3 of instrument 32", [] (PatternRecord& r) { r.data.instruments[32].oscillators[2].pitch.set (0x1234); }, 16 + 4096 + 24, { 0x34, 0x12 } },
        { "LFO 2 pulse width of instrument 0", [] (PatternRecord& r) { r.data.instruments[0].lfo2.pulseWidth.set (98); }, 16 + 72, { 98, 0 } },
        { "depth of modulation slot 5", [] (PatternRecord& r) { r.data.instruments[1].modulationDepths[5].set (200); }, 16 + 128 + 104, { 200, 0 } },
        { "insert slot of instrument 32", [] (PatternRecord& r) { r.data.instruments[32].insertEffectSlot = 3; }, 4236, { 3 } },
        { "parameter 3 of insert slot 3", [] (PatternRecord& r) { r.data.insertEffects[3].parameters[2].set (0x0102); }, 4282, { 0x02, 0x01 } },
        { "arpeggiator note count", [] (PatternRecord& r) { r.data.arpeggiatorNoteCount = 6; }, 4342, { 6 } },
        { "LED colour of instrument 31", [] (PatternRecord& r) { r.data.ledColour[31] = 127; }, 4943, { 127 } },
        { "MIDI channel of instrument 31", [] (PatternRecord& r) { r.data.midiChannel[31] = 16; }, 5167, { 16 } },
        { "second accelerometer axis, third target", [] (PatternRecord& r) { r.data.accelerometerAxis2[2] = 9; }, 5173, { 9 } },
        { "instrument count", [] (PatternRecord& r) { r.data.instrumentCount = 5; }, 5206, { 5 } },
        { "selected instrument", [] (PatternRecord& r) { r.data.selectedInstrument = 32; }, 5207, { 32 } },
        { "last quick-access knob of instrument 32", [] (PatternRecord& r) { r.data.quickAccess[32][2] = 4; }, 5306, { 4 } },
        { "autosave", [] (PatternRecord& r) { r.data.autosave = 1; }, 5307, { 1 } },
        { "start of the last event", [] (PatternRecord& r) { r.rhythm.events[767].start.set (-1); }, 5440 + 20 + 12 * 767 + 4, { 0xFF, 0xFF } },
        { "type of the last event", [] (PatternRecord& r) { r.rhythm.events[767].type = 1; }, 14675, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto record = makeRecord();
        c.write (*record);
        EXPECT_EQ (bytesAt (*record, c.offset, c.bytes.size()), c.bytes);

        // and nothing else changed
        size_t nonZero = 0;
        // Counts the non-zero bytes of the whole record: starting from all zeros, the total equals
        // the expected bytes' non-zero count only if the write changed nothing else.
        for (size_t i = 0; i < sizeof (PatternRecord); ++i)
            nonZero += bytesOf (*record)[i] != 0 ? 1 : 0;
        EXPECT_EQ (nonZero, (size_t) std::count_if (c.bytes.begin(), c.bytes.end(), [] (uint8_t b) { return b != 0; }));
    }
}

TEST (PatternRecord, ByteHelpersReadWhatTheDeviceStored)
{
    auto record = makeRecord();
    auto* bytes = bytesOf (*record);
    bytes[5440] = 0xB0;
    bytes[5441] = 0x04;
    bytes[5440 + 20 + 6] = 0x10;  // length of event 0: 0xFF10 = -240
    bytes[5440 + 20 + 7] = 0xFF;

    EXPECT_EQ (record->rhythm.tempo.get(), 1200);
    // The named offsets must add up to byte 5440 for getU16 to read the same 1200 that the member
    // reads.
    EXPECT_EQ (getU16 (bytes + PatternRecordOffset::rhythmPart + RhythmPatternOffset::tempo), 1200);
    EXPECT_EQ (record->rhythm.events[0].length.get(), -240);
    // getU16 reads the same two bytes unsigned, so the -240 the member gives back comes out as
    // 0xFF10.
    EXPECT_EQ (getU16 (bytes + 5440 + 20 + SeqEventOffset::length), 0xFF10);

    // setI16 stores -2 as FE FF; pan's get returns 0xFFFE, not -2, so it reads the field unsigned.
    setI16 (bytes + 16 + InstrumentEntryOffset::pan, -2);
    EXPECT_EQ (record->data.instruments[0].pan.get(), 0xFFFE);
}

TEST (PatternRecord, AFreshStoreHolds384AllZeroRecordsNoneLoaded)
{
    const auto store = makePatternStore();
    ASSERT_EQ (store.size(), 384u);
    // 5635584 / 384 = 14676 bytes per record, one past the last event's type byte at 14675.
    EXPECT_EQ (store.size() * sizeof (PatternRecord), 5635584u);

    for (const auto& record : store)
    {
        const auto* bytes = bytesOf (record);
        ASSERT_TRUE (std::all_of (bytes, bytes + sizeof (PatternRecord), [] (uint8_t b) { return b == 0; }));
        ASSERT_FALSE (isPatternRecordLoaded (record));
    }
}

TEST (PatternRecord, AnyNonZeroByteButTheLastFourMarksARecordLoaded)
{
    auto record = makeRecord();
    auto* bytes = bytesOf (*record);

    // Sets one byte at a time on an otherwise zero record and clears it again: each of bytes 0 to
    // 14671 alone marks the record loaded, and none of 14672 to 14675 does.
    for (size_t i = 0; i < sizeof (PatternRecord); ++i)
    {
        bytes[i] = 0x01;
        ASSERT_EQ (isPatternRecordLoaded (*record), i < 14672) << "non-zero byte at " << i;
        bytes[i] = 0;
    }

    // Even all four trailing bytes at 0xFF together leave the record unloaded.
    std::fill (bytes + 14672, bytes + 14676, 0xFF);
    EXPECT_FALSE (isPatternRecordLoaded (*record));
}
