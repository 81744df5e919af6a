#pragma once

#include "Zarvo.h"

#include <optional>

// Where a control's value lives in the current pattern and how it is written there: which record,
// the offset in it, the width and the encoding. One type for every field that a panel or the main
// window edits in place, so that the record is found, bounded and locked in one place.
//
// stored = (value + bias) x scale, truncated toward zero and limited to what the width holds; a
// combo box's value is its item id, so its bias is -1. Shown again as stored / scale - bias.
//
// read takes a copy of the field; write is one edit of the device's copy (edit), which records it
// and makes the part's upload due. Message thread.
struct ZarvoBinding
{
    enum class Record
    {
        instrument,    // the selected instrument's _INSTRUMENT_ENTRY
        pattern,       // the current pattern's _DATA_PATTERN_BODY
        perInstrument, // a per-instrument array of the data part: offset + stride x the selected instrument
        insertEffect,  // the selected instrument's insert-effect slot, when it holds one
        rhythm,        // the current pattern's _RHYTHM_PATTERN_VER2 (its header)
    };

    Record record = Record::instrument;
    size_t offset = 0;
    int width = 2;            // bytes, little-endian
    double bias = 0;
    double scale = 1;
    size_t stride = 1;        // perInstrument only
    int instruments = 0;      // perInstrument only: the array covers instruments 0 to instruments - 1
    bool isSigned = false;    // two's complement: stored numbers run from -128 (or -32768) up

    static ZarvoBinding instrumentWord (size_t offset, double bias = 0, double scale = 1);
    static ZarvoBinding instrumentByte (size_t offset, double bias = 0);
    static ZarvoBinding patternByte (size_t offset, double bias = 0);
    static ZarvoBinding perInstrumentByte (size_t offset, size_t stride, int instruments, double bias = 0);
    static ZarvoBinding insertEffectWord (size_t offset, double bias = 0);
    static ZarvoBinding rhythmByte (size_t offset, double bias = 0);
    static ZarvoBinding rhythmSignedByte (size_t offset);
    static ZarvoBinding rhythmSignedWord (size_t offset, double scale);

    // The stored number for a control value, limited to the width.
    int toStored (double value) const;
    double toValue (int stored) const;

    // Where the field lies in a record for its selected instrument: the part and the offset in
    // it, or nothing (no insert-effect slot, an instrument the array does not cover).
    struct Place
    {
        CopyPart part;
        size_t offset;
    };
    std::optional<Place> locate (const PatternRecord& record) const;

    // The stored number in a located field.
    int load (const uint8_t* field) const;
    // The stored number in a record, or nothing without a field.
    std::optional<int> load (const PatternRecord& record) const;

    // The stored number, or nothing without a current record or field.
    std::optional<int> read (Zarvo& device) const;
    // The user's edit of the current pattern's field, the data part's block named by announce.
    // True when the field now holds the number (an unchanged number is no edit, and sends
    // nothing); false without a current record or field, or when the copy refused the edit.
    bool write (Zarvo& device, int stored, DataPart announce) const;
};
