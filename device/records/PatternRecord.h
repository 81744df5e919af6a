#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>
#include <cstdlib>
#include <new>
#include <utility>

// One pattern exactly as the device keeps it in its memory: the data part (sounds of the 33
// instruments and the pattern-level settings) followed by the rhythm part (tempo, timing and
// the sequencer events). Both parts travel whole, so every byte keeps its place, including
// the ones this program never reads: they go back to the device as they came.
//
// The records are made of bytes only (alignment 1, no padding). Wider fields are little-endian
// and read and written byte by byte through the helpers below, never by casting a pointer into
// the record to a wider type.

//==============================================================================
// Little-endian access to a record's bytes, for code that binds a control to an offset.

inline uint16_t getU16 (const uint8_t* p) noexcept { return (uint16_t) (p[0] | (p[1] << 8)); }
inline void setU16 (uint8_t* p, uint16_t v) noexcept
{
    p[0] = (uint8_t) (v & 0xff);
    p[1] = (uint8_t) (v >> 8);
}
inline int16_t getI16 (const uint8_t* p) noexcept { return (int16_t) getU16 (p); }
inline void setI16 (uint8_t* p, int16_t v) noexcept { setU16 (p, (uint16_t) v); }

template <typename Record>
const uint8_t* bytesOf (const Record& r) noexcept { return reinterpret_cast<const uint8_t*> (&r); }
template <typename Record>
uint8_t* bytesOf (Record& r) noexcept { return reinterpret_cast<uint8_t*> (&r); }

// A 16-bit field inside a record.
struct U16Field
{
    uint8_t bytes[2];
    uint16_t get() const noexcept { return getU16 (bytes); }
    void set (uint16_t v) noexcept { setU16 (bytes, v); }
};

struct I16Field
{
    uint8_t bytes[2];
    int16_t get() const noexcept { return getI16 (bytes); }
    void set (int16_t v) noexcept { setI16 (bytes, v); }
};

//==============================================================================
namespace PatternLimits
{
constexpr int patternCount = 384;
constexpr int instrumentCount = 33;          // entries in a data part
constexpr int instrumentArraySize = 32;      // per-instrument arrays cover instruments 0 to 31
constexpr int insertEffectSlots = 4;
constexpr uint8_t noInsertEffect = 4;        // byte 124 of an instrument that uses no slot
constexpr int sequencerEventCount = 768;
constexpr int quickAccessKnobs = 3;
constexpr int accelerometerTargets = 3;
constexpr uint16_t soundOff = 538;           // sound number of an instrument without sound
constexpr uint16_t firstUserAudioSound = 539; // sound 539 + k is entry k of the active audio list
} // namespace PatternLimits

//==============================================================================
// Byte offsets, for the tables that bind controls to fields. Checked against the structures
// below.

namespace InstrumentEntryOffset
{
constexpr size_t soundNumber = 0;
constexpr size_t pitch = 2;                 // (pitch + 24) x 100
constexpr size_t reverse = 4;
constexpr size_t oscillators = 6;           // 3 x 8 bytes: wave shape, pitch, level, unused
constexpr size_t oscillatorStride = 8;
constexpr size_t oscillatorWaveShape = 0;   // within an oscillator
constexpr size_t oscillatorPitch = 2;
constexpr size_t oscillatorLevel = 4;
constexpr size_t noiseType = 30;
constexpr size_t noiseLevel = 32;
constexpr size_t filterType = 34;
constexpr size_t filterFrequency = 36;
constexpr size_t filterResonance = 38;
constexpr size_t filterLevel = 40;
constexpr size_t ampAttack = 42;
constexpr size_t ampDecayRelease = 44;
constexpr size_t ampSustain = 46;
constexpr size_t pan = 50;                  // pan + 100
constexpr size_t outputLevel = 52;
constexpr size_t delaySend = 54;
constexpr size_t reverbSend = 56;
constexpr size_t lfo1 = 58;                 // 2 x 8 bytes: rate, unused, wave, pulse width - 1
constexpr size_t lfo2 = 66;
constexpr size_t lfoRate = 0;               // within an LFO
constexpr size_t lfoWave = 4;
constexpr size_t lfoPulseWidth = 6;
constexpr size_t envelopeAttack = 74;
constexpr size_t envelopeDecayRelease = 76;
constexpr size_t envelopeSustain = 78;
constexpr size_t modulationSources = 82;    // 6 words
constexpr size_t modulationDepths = 94;     // 6 words, depth + 100
constexpr size_t launchMode = 118;
constexpr size_t monoPoly = 119;
constexpr size_t glide = 120;
constexpr size_t octave = 121;
constexpr size_t scale = 122;
constexpr size_t key = 123;
constexpr size_t insertEffectSlot = 124;
} // namespace InstrumentEntryOffset

namespace InsertEffectOffset
{
constexpr size_t type = 0;
constexpr size_t parameters = 2;            // 3 words, value minus the control's minimum
} // namespace InsertEffectOffset

namespace DataPatternOffset
{
constexpr size_t head = 0;
constexpr size_t instruments = 16;          // 33 x 128 bytes
constexpr size_t insertEffects = 4240;      // 4 x 12 bytes
constexpr size_t arpeggiatorState = 4336;
constexpr size_t arpeggiatorStyle = 4338;
constexpr size_t arpeggiatorPattern = 4339;
constexpr size_t arpeggiatorOctaveRange = 4341; // the second list, for every style but the first
constexpr size_t arpeggiatorNoteCount = 4342;   // the second list, for the first style
constexpr size_t ledColour = 4912;          // the arrays from here to 5167 hold 32 bytes each
constexpr size_t ledAnimation = 4944;
constexpr size_t variation = 4976;
constexpr size_t sidePitchVariation = 5008;   // value + 12
constexpr size_t bottomPitchVariation = 5040; // value + 12
constexpr size_t sideLevelVariation = 5072;   // value + 100
constexpr size_t bottomLevelVariation = 5104; // value + 100
constexpr size_t midiChannel = 5136;          // 0-15 channels 1-16, 16 off
constexpr size_t accelerometerAxis1 = 5168;
constexpr size_t accelerometerAxis2 = 5171;
constexpr size_t instrumentCount = 5206;
constexpr size_t selectedInstrument = 5207;
constexpr size_t quickAccess = 5208;        // 33 x 3 bytes
constexpr size_t autosave = 5307;
} // namespace DataPatternOffset

namespace RhythmPatternOffset
{
constexpr size_t tempo = 0;                 // tempo x 10, signed 16 bits
constexpr size_t duration = 2;
constexpr size_t quantize = 3;
constexpr size_t lastStep = 4;              // last step - 1
constexpr size_t stepQuantize = 5;
constexpr size_t swing = 6;                 // signed byte, percent
constexpr size_t barLength = 7;             // bars - 1
constexpr size_t events = 20;               // 768 x 12 bytes
} // namespace RhythmPatternOffset

namespace SeqEventOffset
{
constexpr size_t instrument = 0;
constexpr size_t note = 1;
constexpr size_t velocity = 2;
constexpr size_t inUse = 3;
constexpr size_t start = 4;                 // signed 16 bits, 120 ticks per quarter note
constexpr size_t length = 6;                // signed 16 bits, 120 ticks per quarter note
constexpr size_t type = 11;                 // 1 for a note
} // namespace SeqEventOffset

namespace PatternRecordOffset
{
constexpr size_t dataPart = 0;
constexpr size_t rhythmPart = 5440;
} // namespace PatternRecordOffset

//==============================================================================
// The names of the record types are the device's own.

struct _INSTRUMENT_ENTRY
{
    struct Oscillator
    {
        U16Field waveShape;                 // wave shape id - 1
        U16Field pitch;
        U16Field level;
        U16Field unused;
    };

    struct Lfo
    {
        U16Field rate;
        U16Field unused;
        U16Field wave;
        U16Field pulseWidth;                // width - 1
    };

    U16Field soundNumber;                   // 0-537 built in, 538 off, 539 + k user audio file k
    U16Field pitch;
    U16Field reverse;
    Oscillator oscillators[3];
    U16Field noiseType;
    U16Field noiseLevel;
    U16Field filterType;
    U16Field filterFrequency;
    U16Field filterResonance;
    U16Field filterLevel;
    U16Field ampAttack;
    U16Field ampDecayRelease;
    U16Field ampSustain;
    U16Field unused48;
    U16Field pan;
    U16Field outputLevel;
    U16Field delaySend;
    U16Field reverbSend;
    Lfo lfo1;
    Lfo lfo2;
    U16Field envelopeAttack;
    U16Field envelopeDecayRelease;
    U16Field envelopeSustain;
    U16Field unused80;
    U16Field modulationSources[6];
    U16Field modulationDepths[6];
    uint8_t unused106[12];
    uint8_t launchMode;
    uint8_t monoPoly;
    uint8_t glide;
    uint8_t octave;
    uint8_t scale;
    uint8_t key;
    uint8_t insertEffectSlot;               // 0-3, 4 none
    uint8_t unused125[3];
};

struct _INSERT_EFFECT_ENTRY
{
    U16Field type;
    U16Field parameters[3];
    uint8_t unused8[4];
};

struct _DATA_PATTERN_BODY
{
    uint8_t head[16];
    _INSTRUMENT_ENTRY instruments[33];
    _INSERT_EFFECT_ENTRY insertEffects[4];
    uint8_t unused4288[48];
    uint8_t arpeggiatorState;
    uint8_t unused4337;
    uint8_t arpeggiatorStyle;
    uint8_t arpeggiatorPattern;
    uint8_t unused4340;
    uint8_t arpeggiatorOctaveRange;
    uint8_t arpeggiatorNoteCount;
    uint8_t unused4343[569];
    uint8_t ledColour[32];                  // 0 no colour, 96 + palette index
    uint8_t ledAnimation[32];
    uint8_t variation[32];
    uint8_t sidePitchVariation[32];
    uint8_t bottomPitchVariation[32];
    uint8_t sideLevelVariation[32];
    uint8_t bottomLevelVariation[32];
    uint8_t midiChannel[32];
    uint8_t accelerometerAxis1[3];
    uint8_t accelerometerAxis2[3];
    uint8_t unused5174[32];
    uint8_t instrumentCount;
    uint8_t selectedInstrument;             // from the device: may be out of range
    uint8_t quickAccess[33][3];
    uint8_t autosave;
    uint8_t unused5308[132];
};

struct _SEQ_EVENT
{
    uint8_t instrument;
    uint8_t note;
    uint8_t velocity;
    uint8_t inUse;
    I16Field start;
    I16Field length;
    uint8_t unused8[3];
    uint8_t type;
};

struct _RHYTHM_PATTERN_VER2
{
    I16Field tempo;
    uint8_t duration;
    uint8_t quantize;
    uint8_t lastStep;
    uint8_t stepQuantize;
    int8_t swing;
    uint8_t barLength;
    uint8_t unused8[12];
    _SEQ_EVENT events[768];
};

struct PatternRecord
{
    _DATA_PATTERN_BODY data;
    _RHYTHM_PATTERN_VER2 rhythm;
};

//==============================================================================
// The layout is the device's: any drift here corrupts every transfer.

template <typename T>
constexpr bool isDeviceRecord = std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>
                                && std::is_trivially_default_constructible_v<T> && alignof (T) == 1;

static_assert (isDeviceRecord<_INSTRUMENT_ENTRY> && sizeof (_INSTRUMENT_ENTRY) == 128);
static_assert (isDeviceRecord<_INSERT_EFFECT_ENTRY> && sizeof (_INSERT_EFFECT_ENTRY) == 12);
static_assert (isDeviceRecord<_DATA_PATTERN_BODY> && sizeof (_DATA_PATTERN_BODY) == 5440);
static_assert (isDeviceRecord<_SEQ_EVENT> && sizeof (_SEQ_EVENT) == 12);
static_assert (isDeviceRecord<_RHYTHM_PATTERN_VER2> && sizeof (_RHYTHM_PATTERN_VER2) == 9236);
static_assert (isDeviceRecord<PatternRecord> && sizeof (PatternRecord) == 14676);

static_assert (offsetof (_INSTRUMENT_ENTRY, soundNumber) == InstrumentEntryOffset::soundNumber);
static_assert (offsetof (_INSTRUMENT_ENTRY, pitch) == InstrumentEntryOffset::pitch);
static_assert (offsetof (_INSTRUMENT_ENTRY, reverse) == InstrumentEntryOffset::reverse);
static_assert (offsetof (_INSTRUMENT_ENTRY, oscillators) == InstrumentEntryOffset::oscillators);
static_assert (sizeof (_INSTRUMENT_ENTRY::Oscillator) == InstrumentEntryOffset::oscillatorStride);
static_assert (offsetof (_INSTRUMENT_ENTRY::Oscillator, waveShape) == InstrumentEntryOffset::oscillatorWaveShape);
static_assert (offsetof (_INSTRUMENT_ENTRY::Oscillator, pitch) == InstrumentEntryOffset::oscillatorPitch);
static_assert (offsetof (_INSTRUMENT_ENTRY::Oscillator, level) == InstrumentEntryOffset::oscillatorLevel);
static_assert (offsetof (_INSTRUMENT_ENTRY, noiseType) == InstrumentEntryOffset::noiseType);
static_assert (offsetof (_INSTRUMENT_ENTRY, noiseLevel) == InstrumentEntryOffset::noiseLevel);
static_assert (offsetof (_INSTRUMENT_ENTRY, filterType) == InstrumentEntryOffset::filterType);
static_assert (offsetof (_INSTRUMENT_ENTRY, filterFrequency) == InstrumentEntryOffset::filterFrequency);
static_assert (offsetof (_INSTRUMENT_ENTRY, filterResonance) == InstrumentEntryOffset::filterResonance);
static_assert (offsetof (_INSTRUMENT_ENTRY, filterLevel) == InstrumentEntryOffset::filterLevel);
static_assert (offsetof (_INSTRUMENT_ENTRY, ampAttack) == InstrumentEntryOffset::ampAttack);
static_assert (offsetof (_INSTRUMENT_ENTRY, ampDecayRelease) == InstrumentEntryOffset::ampDecayRelease);
static_assert (offsetof (_INSTRUMENT_ENTRY, ampSustain) == InstrumentEntryOffset::ampSustain);
static_assert (offsetof (_INSTRUMENT_ENTRY, pan) == InstrumentEntryOffset::pan);
static_assert (offsetof (_INSTRUMENT_ENTRY, outputLevel) == InstrumentEntryOffset::outputLevel);
static_assert (offsetof (_INSTRUMENT_ENTRY, delaySend) == InstrumentEntryOffset::delaySend);
static_assert (offsetof (_INSTRUMENT_ENTRY, reverbSend) == InstrumentEntryOffset::reverbSend);
static_assert (offsetof (_INSTRUMENT_ENTRY, lfo1) == InstrumentEntryOffset::lfo1);
static_assert (offsetof (_INSTRUMENT_ENTRY, lfo2) == InstrumentEntryOffset::lfo2);
static_assert (offsetof (_INSTRUMENT_ENTRY::Lfo, rate) == InstrumentEntryOffset::lfoRate);
static_assert (offsetof (_INSTRUMENT_ENTRY::Lfo, wave) == InstrumentEntryOffset::lfoWave);
static_assert (offsetof (_INSTRUMENT_ENTRY::Lfo, pulseWidth) == InstrumentEntryOffset::lfoPulseWidth);
static_assert (offsetof (_INSTRUMENT_ENTRY, envelopeAttack) == InstrumentEntryOffset::envelopeAttack);
static_assert (offsetof (_INSTRUMENT_ENTRY, envelopeDecayRelease) == InstrumentEntryOffset::envelopeDecayRelease);
static_assert (offsetof (_INSTRUMENT_ENTRY, envelopeSustain) == InstrumentEntryOffset::envelopeSustain);
static_assert (offsetof (_INSTRUMENT_ENTRY, modulationSources) == InstrumentEntryOffset::modulationSources);
static_assert (offsetof (_INSTRUMENT_ENTRY, modulationDepths) == InstrumentEntryOffset::modulationDepths);
static_assert (offsetof (_INSTRUMENT_ENTRY, launchMode) == InstrumentEntryOffset::launchMode);
static_assert (offsetof (_INSTRUMENT_ENTRY, monoPoly) == InstrumentEntryOffset::monoPoly);
static_assert (offsetof (_INSTRUMENT_ENTRY, glide) == InstrumentEntryOffset::glide);
static_assert (offsetof (_INSTRUMENT_ENTRY, octave) == InstrumentEntryOffset::octave);
static_assert (offsetof (_INSTRUMENT_ENTRY, scale) == InstrumentEntryOffset::scale);
static_assert (offsetof (_INSTRUMENT_ENTRY, key) == InstrumentEntryOffset::key);
static_assert (offsetof (_INSTRUMENT_ENTRY, insertEffectSlot) == InstrumentEntryOffset::insertEffectSlot);

static_assert (offsetof (_INSERT_EFFECT_ENTRY, type) == InsertEffectOffset::type);
static_assert (offsetof (_INSERT_EFFECT_ENTRY, parameters) == InsertEffectOffset::parameters);

static_assert (offsetof (_DATA_PATTERN_BODY, head) == DataPatternOffset::head);
static_assert (offsetof (_DATA_PATTERN_BODY, instruments) == DataPatternOffset::instruments);
static_assert (offsetof (_DATA_PATTERN_BODY, insertEffects) == DataPatternOffset::insertEffects);
static_assert (offsetof (_DATA_PATTERN_BODY, arpeggiatorState) == DataPatternOffset::arpeggiatorState);
static_assert (offsetof (_DATA_PATTERN_BODY, arpeggiatorStyle) == DataPatternOffset::arpeggiatorStyle);
static_assert (offsetof (_DATA_PATTERN_BODY, arpeggiatorPattern) == DataPatternOffset::arpeggiatorPattern);
static_assert (offsetof (_DATA_PATTERN_BODY, arpeggiatorOctaveRange) == DataPatternOffset::arpeggiatorOctaveRange);
static_assert (offsetof (_DATA_PATTERN_BODY, arpeggiatorNoteCount) == DataPatternOffset::arpeggiatorNoteCount);
static_assert (offsetof (_DATA_PATTERN_BODY, ledColour) == DataPatternOffset::ledColour);
static_assert (offsetof (_DATA_PATTERN_BODY, ledAnimation) == DataPatternOffset::ledAnimation);
static_assert (offsetof (_DATA_PATTERN_BODY, variation) == DataPatternOffset::variation);
static_assert (offsetof (_DATA_PATTERN_BODY, sidePitchVariation) == DataPatternOffset::sidePitchVariation);
static_assert (offsetof (_DATA_PATTERN_BODY, bottomPitchVariation) == DataPatternOffset::bottomPitchVariation);
static_assert (offsetof (_DATA_PATTERN_BODY, sideLevelVariation) == DataPatternOffset::sideLevelVariation);
static_assert (offsetof (_DATA_PATTERN_BODY, bottomLevelVariation) == DataPatternOffset::bottomLevelVariation);
static_assert (offsetof (_DATA_PATTERN_BODY, midiChannel) == DataPatternOffset::midiChannel);
static_assert (offsetof (_DATA_PATTERN_BODY, accelerometerAxis1) == DataPatternOffset::accelerometerAxis1);
static_assert (offsetof (_DATA_PATTERN_BODY, accelerometerAxis2) == DataPatternOffset::accelerometerAxis2);
static_assert (offsetof (_DATA_PATTERN_BODY, instrumentCount) == DataPatternOffset::instrumentCount);
static_assert (offsetof (_DATA_PATTERN_BODY, selectedInstrument) == DataPatternOffset::selectedInstrument);
static_assert (offsetof (_DATA_PATTERN_BODY, quickAccess) == DataPatternOffset::quickAccess);
static_assert (offsetof (_DATA_PATTERN_BODY, autosave) == DataPatternOffset::autosave);
static_assert (offsetof (_DATA_PATTERN_BODY, unused5308) == 5308);

static_assert (offsetof (_SEQ_EVENT, instrument) == SeqEventOffset::instrument);
static_assert (offsetof (_SEQ_EVENT, note) == SeqEventOffset::note);
static_assert (offsetof (_SEQ_EVENT, velocity) == SeqEventOffset::velocity);
static_assert (offsetof (_SEQ_EVENT, inUse) == SeqEventOffset::inUse);
static_assert (offsetof (_SEQ_EVENT, start) == SeqEventOffset::start);
static_assert (offsetof (_SEQ_EVENT, length) == SeqEventOffset::length);
static_assert (offsetof (_SEQ_EVENT, type) == SeqEventOffset::type);

static_assert (offsetof (_RHYTHM_PATTERN_VER2, tempo) == RhythmPatternOffset::tempo);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, duration) == RhythmPatternOffset::duration);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, quantize) == RhythmPatternOffset::quantize);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, lastStep) == RhythmPatternOffset::lastStep);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, stepQuantize) == RhythmPatternOffset::stepQuantize);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, swing) == RhythmPatternOffset::swing);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, barLength) == RhythmPatternOffset::barLength);
static_assert (offsetof (_RHYTHM_PATTERN_VER2, events) == RhythmPatternOffset::events);

static_assert (offsetof (PatternRecord, data) == PatternRecordOffset::dataPart);
static_assert (offsetof (PatternRecord, rhythm) == PatternRecordOffset::rhythmPart);

//==============================================================================
// A record counts as loaded when any of its first 14672 bytes (1834 eight-byte words) is not
// zero; the last 4 bytes are not looked at. A pattern never downloaded stays all zero.
bool isPatternRecordLoaded (const PatternRecord& record) noexcept;

// Every pattern of the device, record i for pattern i.
// An allocator that leaves the store's untouched records as pages of zeros the system has not
// mapped yet, and constructs nothing over them.
template <typename T>
struct ZeroPages
{
    using value_type = T;
    ZeroPages() = default;
    template <typename U> ZeroPages (const ZeroPages<U>&) noexcept {}
    // Pages of zeros the system hands out: a record costs memory only once it is written.
    T* allocate (std::size_t n)
    {
        if (auto* p = static_cast<T*> (std::calloc (n, sizeof (T))))
            return p;
        throw std::bad_alloc();
    }
    void deallocate (T* p, std::size_t) noexcept { std::free (p); }
    template <typename U> void construct (U*) noexcept {}
    template <typename U, typename... A> void construct (U* p, A&&... a) { ::new ((void*) p) U (std::forward<A> (a)...); }
    template <typename U> bool operator== (const ZeroPages<U>&) const noexcept { return true; }
    template <typename U> bool operator!= (const ZeroPages<U>&) const noexcept { return false; }
};
using PatternStore = std::vector<PatternRecord, ZeroPages<PatternRecord>>;

// A store of 384 all-zero records.
PatternStore makePatternStore();
