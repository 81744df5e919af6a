/*
 * Builds the emulated device's memory: seeded test content, blank patterns and instruments, and
 * placing an audio file in the active list. withTestContent draws everything random from one
 * generator in a fixed order: each pattern's data part then its rhythm part, then the audio lists
 * and ring settings. Names and the effect table use fixed values. The same seed therefore gives
 * the same image on any platform, and adding or reordering a draw shifts all content drawn after
 * it. blankPattern and blankInstrument give the state the erase commands copy from.
 */
#include "ZarvoEmulatorMemory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>

namespace
{
// A small generator of our own, so the content is the same on every platform and library.
class TestContentRandom
{
public:
    explicit TestContentRandom (uint64_t seed) : state (seed) {}

    // Each call adds a fixed step to the state and scrambles a copy with shifts, xors and
    // multiplies, so one seed always gives one sequence.
    uint64_t next() noexcept
    {
        state += 0x9E3779B97F4A7C15ull;
        auto z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform enough in [0, n).
    int below (int n) noexcept { return (int) (next() % (uint64_t) n); }
    // Both ends are included: between (96, 127) takes below (32) and adds 96.
    int between (int lo, int hi) noexcept { return lo + below (hi - lo + 1); }
    // Keeps only the low eight bits of the next value.
    uint8_t byte() noexcept { return (uint8_t) next(); }

    void fill (uint8_t* p, size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            p[i] = byte();
    }

    // Sets every element of the array, each one drawn separately, in [lo, hi].
    template <size_t N>
    void fill (uint8_t (&a)[N], int lo, int hi) noexcept
    {
        for (auto& b : a)
            b = (uint8_t) between (lo, hi);
    }

private:
    uint64_t state;
};

// A drum kit and two melodic parts on the first eight instruments, as a device's patterns
// usually start: the sound categories they draw from (first sound, count) and the notes they play.
struct KitRole
{
    int firstSound, soundCount;
};
// Instrument i of the first eight draws its sound from firstSound to firstSound + soundCount - 1;
// for the kick that is 222 to 272.
constexpr KitRole kit[] = {
    { 222, 51 },   // kick
    { 342, 73 },   // snare
    { 70, 24 },    // clap
    { 133, 53 },   // hi-hat
    { 94, 39 },    // cymbal
    { 488, 15 },   // tom
    { 415, 10 },   // synth bass
    { 0, 70 },     // basic synth
};
constexpr int kitSize = (int) std::size (kit);
constexpr int bassInstrument = 6, leadInstrument = 7;

// Instrument counts by the index the device stores (32, 16, 8, 4, 2, 1).
constexpr int countOfIndex[] = { 32, 16, 8, 4, 2, 1 };

// The stored maximum of each insert effect's three parameters (the control's range less its
// minimum; lists: the last item's index).
constexpr int effectParameterMax[11][3] = {
    { 12, 50, 100 }, { 100, 100, 100 }, { 100, 49, 100 }, { 77, 3, 100 }, { 100, 78, 100 }, { 49, 10, 100 },
    { 24, 24, 24 },  { 100, 3, 100 },   { 220, 100, 0 },  { 100, 11, 0 }, { 10, 1, 10 },
};

// 0 semitones gives 2400, the pitch a blank instrument stores; -12 gives 1200 and +12 gives 3600.
uint16_t pitchWord (int semitones) { return (uint16_t) ((semitones + 24) * 100); }

void makeInstrument (_INSTRUMENT_ENTRY& e, int index, TestContentRandom& r)
{
    // Unused bytes keep their random values: they must travel unchanged.
    r.fill (bytesOf (e), sizeof e);

    // The first eight take their kit category. The rest pick one of eight ways: 0 gives sound off,
    // 1 a user audio sound on one of the four active files in use, and 2 to 7 any sound below
    // soundOff.
    if (index < kitSize)
        e.soundNumber.set ((uint16_t) (kit[index].firstSound + r.below (kit[index].soundCount)));
    else if (const int kind = r.below (8); kind == 0)
        e.soundNumber.set (PatternLimits::soundOff);
    else if (kind == 1)
        e.soundNumber.set ((uint16_t) (PatternLimits::firstUserAudioSound
                                       + ZarvoEmulatorMemory::activeFilesInUse[r.below (4)]));
    else
        e.soundNumber.set ((uint16_t) r.below (PatternLimits::soundOff));

    auto word = [&r] (U16Field& f, int lo, int hi) { f.set ((uint16_t) r.between (lo, hi)); };
    // One instrument in four is detuned by up to an octave either way.
    e.pitch.set (pitchWord (r.below (4) == 0 ? r.between (-12, 12) : 0));
    e.reverse.set (r.below (10) == 0 ? 1 : 0);
    static constexpr int intervals[] = { 0, 7, 12, -12 };
    for (size_t i = 0; i < 3; ++i)
    {
        auto& o = e.oscillators[i];
        word (o.waveShape, 0, 3);
        // Oscillator 0 stays at the instrument's pitch and loudest (80 to 100); the other two sit
        // 0, 7, 12 or -12 semitones off at a level of 0 to 70.
        o.pitch.set (pitchWord (i == 0 ? 0 : intervals[r.below (4)]));
        word (o.level, i == 0 ? 80 : 0, i == 0 ? 100 : 70);
    }
    e.noiseType.set (r.below (4) == 0 ? (uint16_t) r.below (2) : 2);   // mostly off
    word (e.noiseLevel, 0, 40);
    e.filterType.set (r.below (3) == 0 ? (uint16_t) r.below (7) : 7);   // mostly off
    const std::tuple<U16Field*, int, int> levels[] = {
        { &e.filterFrequency, 40, 100 }, { &e.filterResonance, 0, 40 },     { &e.filterLevel, 60, 100 },
        { &e.ampAttack, 0, 10 },         { &e.ampDecayRelease, 20, 80 },    { &e.ampSustain, 50, 100 },
        { &e.outputLevel, 60, 100 },     { &e.delaySend, 0, 40 },           { &e.reverbSend, 0, 40 },
        { &e.envelopeAttack, 0, 30 },    { &e.envelopeDecayRelease, 20, 80 }, { &e.envelopeSustain, 40, 100 },
        { &e.pan, 70, 130 },
    };
    // Each field takes a value in its own range, in the table's order, which also fixes how far
    // the generator advances.
    for (auto [field, lo, hi] : levels)
        word (*field, lo, hi);
    for (auto* lfo : { &e.lfo1, &e.lfo2 })
    {
        word (lfo->rate, 0, 3);
        word (lfo->wave, 0, 3);
        word (lfo->pulseWidth, 0, 98);
    }
    for (auto& s : e.modulationSources)
        word (s, 0, 4);
    for (auto& d : e.modulationDepths)
        word (d, 50, 150);
    e.launchMode = (uint8_t) r.between (0, 2);
    e.monoPoly = (uint8_t) r.between (0, 1);
    e.glide = (uint8_t) r.between (0, 30);
    e.octave = (uint8_t) (r.below (3) == 0 ? r.between (1, 3) : 2);
    e.scale = (uint8_t) r.between (0, 3);
    e.key = (uint8_t) r.between (0, 11);
    // Every instrument starts with no insert effect; makeDataPart then gives slots to two kit
    // instruments.
    e.insertEffectSlot = PatternLimits::noInsertEffect;
}

void makeDataPart (_DATA_PATTERN_BODY& d, TestContentRandom& r)
{
    // Filling first leaves every byte that no later line sets with a random value, which must
    // round-trip.
    r.fill (bytesOf (d), sizeof d);
    for (int i = 0; i < PatternLimits::instrumentCount; ++i)
        makeInstrument (d.instruments[i], i, r);

    // Two of the four slots in use, each by one instrument of the kit.
    for (size_t slot = 0; slot < 4; ++slot)
    {
        auto& fx = d.insertEffects[slot];
        // Parameters are drawn up to that type's stored maximum, so a zero maximum always yields
        // zero.
        const int type = r.below (11);
        fx.type.set ((uint16_t) type);
        for (size_t k = 0; k < 3; ++k)
            fx.parameters[k].set ((uint16_t) r.between (0, effectParameterMax[type][k]));
    }
    // Only slots 0 and 1 are referenced, by instrument 1 and the bass. Slots 2 and 3 keep random
    // settings with no instrument on them.
    d.instruments[1].insertEffectSlot = 0;
    d.instruments[bassInstrument].insertEffectSlot = 1;

    d.arpeggiatorState = (uint8_t) r.between (0, 2);
    d.arpeggiatorStyle = (uint8_t) r.between (0, 3);
    d.arpeggiatorPattern = (uint8_t) r.between (0, 3);
    d.arpeggiatorOctaveRange = (uint8_t) r.between (0, 3);
    d.arpeggiatorNoteCount = (uint8_t) r.between (0, 3);
    for (auto& c : d.ledColour)
        c = r.below (10) == 0 ? 0 : (uint8_t) r.between (96, 127);
    // The kit's instruments always light, each in a hue of its own.
    const int firstHue = r.below (32);
    // 4 * i modulo 32 differs for each i from 0 to 7, so the eight hues differ. With firstHue 30,
    // instrument 0 gets 126 and instrument 1 gets 98.
    for (int i = 0; i < kitSize; ++i)
        d.ledColour[i] = (uint8_t) (96 + (firstHue + 4 * i) % 32);
    r.fill (d.ledAnimation, 0, 5);
    for (int i = 0; i < PatternLimits::instrumentArraySize; ++i)
    {
        d.variation[i] = (uint8_t) (r.below (4) == 0 ? r.between (1, 2) : 0);
        // Channels repeat every 16 instruments: 0 to 15, then 0 to 15 again.
        d.midiChannel[i] = (uint8_t) (i % 16);
    }
    r.fill (d.sidePitchVariation, 0, 24);
    r.fill (d.bottomPitchVariation, 0, 24);
    r.fill (d.sideLevelVariation, 0, 200);
    r.fill (d.bottomLevelVariation, 0, 200);
    r.fill (d.accelerometerAxis1, 0, 3);
    r.fill (d.accelerometerAxis2, 0, 3);
    d.instrumentCount = (uint8_t) r.between (0, 2);   // 32, 16 or 8 instruments
    // Index 0 to 2 means 32, 16 or 8 instruments, never fewer than the kit, so the selection is
    // always one of the first eight.
    d.selectedInstrument = (uint8_t) r.below (std::min (kitSize, countOfIndex[d.instrumentCount]));
    for (auto& knobs : d.quickAccess)
        r.fill (knobs, 0, 5);
    d.autosave = (uint8_t) r.between (0, 1);
}

// The notes of each kit instrument: a sixteenth-note step, a MIDI note, a velocity.
struct Hit
{
    int step, note, velocity;
};

void makeRhythmPart (_RHYTHM_PATTERN_VER2& p, TestContentRandom& r)
{
    // Zeroed, so every event slot not filled below stays unused. Only tempo, the timing settings
    // and the unused8 bytes are set apart from the events.
    std::memset (&p, 0, sizeof p);
    p.tempo.set ((int16_t) r.between (900, 1400));
    p.duration = 2;                                    // 1/16
    p.quantize = (uint8_t) r.between (0, 3);
    p.stepQuantize = 1;                                // 1/16
    p.swing = (int8_t) (r.below (3) == 0 ? r.between (-20, 20) : 0);
    static constexpr int barChoices[] = { 0, 1, 3 };   // 1, 2 or 4 bars
    p.barLength = (uint8_t) barChoices[r.below (3)];
    // Last step 15 for one bar, 31 for two or four.
    p.lastStep = (uint8_t) (p.barLength == 0 ? 15 : 31);
    r.fill (p.unused8, sizeof p.unused8);

    std::vector<std::pair<int, Hit>> hits;   // instrument, hit
    // barLength 0, 1 or 3 gives 1, 2 or 4 bars.
    const int bars = p.barLength + 1;
    static constexpr int bassLine[] = { 43, 43, 46, 48, 50, 48, 46, 55 };
    static constexpr int chord[] = { 55, 58, 62, 65, 67 };
    for (int bar = 0; bar < bars; ++bar)
    {
        // Each bar spans 16 sixteenth steps, so bar 1 starts at step 16.
        const int s = bar * 16;
        for (int beat = 0; beat < 4; ++beat)
            hits.push_back ({ 0, { s + beat * 4, 36, 110 } });
        hits.push_back ({ 1, { s + 4, 38, 100 } });
        hits.push_back ({ 1, { s + 12, 38, 100 } });
        if (r.below (2) == 0)
            hits.push_back ({ 2, { s + 12, 39, 90 } });
        for (int eighth = 0; eighth < 8; ++eighth)
            hits.push_back ({ 3, { s + eighth * 2, 42, eighth % 2 == 0 ? 90 : 60 } });
        // Only the last bar ends with a cymbal on step 14 and a tom fill on steps 12 to 14, notes
        // 50, 47 and 44.
        if (bar == bars - 1)
        {
            hits.push_back ({ 4, { s + 14, 46, 80 } });
            for (int k = 0; k < 3; ++k)
                hits.push_back ({ 5, { s + 12 + k, 50 - 3 * k, 90 } });
        }
        // Each eighth has a three-in-four chance of a bass note; the line shifts one note per bar.
        // The velocity is drawn only for notes that are kept.
        for (int k = 0; k < 8; ++k)
            if (r.below (4) != 0)
                hits.push_back ({ bassInstrument, { s + k * 2, bassLine[(k + bar) % 8], r.between (80, 120) } });
        for (int k = 0; k < 4; ++k)
            hits.push_back ({ leadInstrument, { s + k * 4 + 2, chord[r.below (5)], r.between (60, 100) } });
    }

    // The device fills its slots in the order notes were entered; some slots stay free
    // between used ones.
    size_t slot = 0;
    for (auto& [instrument, hit] : hits)
    {
        // Before each hit, a one-in-six chance leaves a slot free. Once the slots run out, the
        // remaining hits are dropped.
        if (r.below (6) == 0)
            ++slot;
        if (slot >= std::size (p.events))
            break;
        auto& e = p.events[slot++];
        e.instrument = (uint8_t) instrument;
        e.note = (uint8_t) hit.note;
        e.velocity = (uint8_t) hit.velocity;
        e.inUse = 1;
        // Starts are in ticks, 30 per step: a snare on step 4 of bar 1 is at step 20, so it starts
        // at 600.
        e.start.set ((int16_t) (hit.step * 30));
        const bool melodic = instrument == bassInstrument || instrument == leadInstrument;
        // Drums last one step; bass and lead notes last one or two.
        e.length.set ((int16_t) (melodic ? 30 * r.between (1, 2) : 30));
        r.fill (e.unused8, sizeof e.unused8);
        e.type = 1;
    }
}

void setName (uint8_t* field, size_t fieldSize, const std::string& name)
{
    // The field is zero-padded first. A name as long as the field fills it with no terminator, and
    // a longer one is cut.
    std::memset (field, 0, fieldSize);
    std::memcpy (field, name.data(), std::min (name.size(), fieldSize));
}

void makeNames (ZarvoEmulatorMemory& m)
{
    static const char* const words[] = { "KICKS", "BREAK", "GROOVE", "HOUSE", "TECHNO", "DUB", "ELECTRO", "FUNK" };
    for (size_t p = 0; p < ZarvoLists::patternNameCount; ++p)
    {
        std::string name;
        // Patterns 3, 10, 17 and every seventh after stay unnamed. The rest take a word and their
        // one-based number, so pattern 0 is KICKS 1.
        if (p % 7 != 3)
            name = std::string (words[p % 8]) + " " + std::to_string (p + 1);
        setName (m.patternName (p), ZarvoLists::patternNameLength, name);
    }
    // These two overwrite names the loop has already written.
    setName (m.patternName (2), ZarvoLists::patternNameLength, "CAF\xC9 NOIR");              // Latin-1 E acute
    setName (m.patternName (5), ZarvoLists::patternNameLength, "SIXTEEN CHARS OK");         // no terminator
}

void makeAudioLists (ZarvoEmulatorMemory& m, TestContentRandom& r)
{
    // Entry 3 is a gap in both lists; entry 4 of the audio list is disabled.
    static const char* const files[] = { "Kick_Long.wav", "Snare Tight.wav", "Vox \xC0 la carte.wav", "",
                                         "Pad_Strings_With_A_Rather_Long_Name_01.wav", "Loop120.wav" };
    for (size_t i = 0; i < 6; ++i)
    {
        // Empty entries are skipped whole, so they stay zero and take nothing from the generator.
        if (files[i][0] == 0)
            continue;
        auto* entry = m.audioFileList.data() + i * ZarvoLists::audioFileEntrySize;
        setName (entry, ZarvoLists::audioFileNameLength, files[i]);
        // Entry 4 is the only one marked disabled.
        entry[ZarvoLists::audioFileDisabledByte] = i == 4 ? 1 : 0;
        r.fill (entry + 46, 3);
    }

    // Active entries hold stems with no extension, the form activateAudioFile writes.
    static const char* const active[] = { "Kick_Long", "Snare Tight", "Vox \xC0 la carte", "", "Pad_Strings_With" };
    for (size_t i = 0; i < 5; ++i)
    {
        if (active[i][0] == 0)
            continue;
        auto* entry = m.activeAudioFileList.data() + i * ZarvoLists::activeAudioFileEntrySize;
        setName (entry, ZarvoLists::activeAudioFileNameLength, active[i]);
        r.fill (entry + ZarvoLists::activeAudioFileNameLength, 4);
    }
}

void makeRingSettings (ZarvoEmulatorMemory& m, TestContentRandom& r)
{
    auto* s = m.ringSettings.data();
    // Random first, so the bytes between and after the set ranges (173 and 174, 181 and 182, 184
    // to 186, and 188 on) keep random values.
    r.fill (s, ZarvoEmulatorMemory::ringSettingsSize);   // the bytes nobody reads
    // Sets n bytes from offset, each drawn in [lo, hi].
    auto range = [&] (size_t offset, size_t n, int lo, int hi) {
        for (size_t i = 0; i < n; ++i)
            s[offset + i] = (uint8_t) r.between (lo, hi);
    };
    range (0, 32, 0, 16);     // pad channels
    range (32, 32, 0, 5);     // pad message types
    range (64, 32, 0, 127);   // pad values
    range (96, 4, 0, 127);
    range (100, 4, 0, 2);     // knob message types
    range (104, 8, 0, 127);
    range (112, 4, 0, 16);
    range (116, 19, 0, 16);   // button channels
    range (135, 19, 0, 3);    // button message types
    range (154, 19, 0, 127);
    range (175, 2, 0, 15);    // accelerometer channels
    range (177, 2, 0, 128);   // controller + 1
    range (179, 2, 0, 127);
    range (183, 1, 0, 127);
    range (187, 1, 0, 2);
}
// What the device shows for each insert effect type before it is edited: three words each,
// stored as the panel stores them.
void makeEffectTable (ZarvoEmulatorMemory& m)
{
    static constexpr uint16_t values[11][3] = {
        { 8, 10, 50 },  // bit crusher: 12 bits
        { 40, 50, 70 }, // distortion
        { 40, 4, 30 },  // chorus: rate 5
        { 9, 0, 40 },   // phaser: rate 10, 4 stages
        { 50, 10, 40 }, // flanger: rate 10
        { 19, 5, 50 },  // ring modulator: 20
        { 12, 12, 12 }, // three-band EQ, flat
        { 49, 0, 50 },  // talk filter
        { 30, 50, 0 },  // sub bass: 60
        { 60, 4, 0 },   // pumper: 1/8
        { 5, 1, 5 },    // compressor: fast attack
    };
    // Type t's parameter k sits at byte t * 6 + k * 2, so chorus's second word (type 2) is at 14.
    // The generator is not used here, so the table is the same for every seed.
    for (size_t type = 0; type < 11; ++type)
        for (size_t k = 0; k < 3; ++k)
            setU16 (m.effectTable.data() + type * 6 + k * 2, values[type][k]);
}
} // namespace

int ZarvoEmulatorMemory::activateAudioFile (int index)
{
    // An index outside the audio list, or an entry with an empty name, gives -1 and changes
    // nothing.
    if (index < 0 || (size_t) index >= ZarvoLists::audioFileCount)
        return -1;
    const auto* file = audioFileList.data() + (size_t) index * ZarvoLists::audioFileEntrySize;
    // strnlen stops at the field's end, for a name that fills it with no terminator.
    std::string stem ((const char*) file, strnlen ((const char*) file, ZarvoLists::audioFileNameLength));
    if (stem.empty())
        return -1;
    // Drops everything from the last dot on, then cuts to the active field: Loop120.wav becomes
    // Loop120, and a name with no dot stays whole.
    stem = stem.substr (0, stem.rfind ('.')).substr (0, ZarvoLists::activeAudioFileNameLength);

    int free = -1;
    for (size_t i = 0; i < ZarvoLists::activeAudioFileCount; ++i)
    {
        auto* entry = activeAudioFileList.data() + i * ZarvoLists::activeAudioFileEntrySize;
        const std::string name ((const char*) entry, strnlen ((const char*) entry, ZarvoLists::activeAudioFileNameLength));
        // An entry that already holds the same stem is reused, and nothing is written.
        if (name == stem)
            return (int) i;
        // Remembers only the first empty entry, the one a new stem takes.
        if (name.empty() && free < 0)
            free = (int) i;
    }
    if (free >= 0)
    {
        auto* entry = activeAudioFileList.data() + (size_t) free * ZarvoLists::activeAudioFileEntrySize;
        // Clears the whole entry, bytes past the name included, before writing the stem.
        std::memset (entry, 0, ZarvoLists::activeAudioFileEntrySize);
        std::memcpy (entry, stem.data(), stem.size());
    }
    // -1 when the stem is new and no entry is free.
    return free;
}

ZarvoEmulatorMemory ZarvoEmulatorMemory::withTestContent (uint32_t seed)
{
    ZarvoEmulatorMemory m;
    TestContentRandom r (seed);
    // Every pattern takes its data part, then its rhythm part, from the one generator, so each
    // pattern depends on every draw before it.
    for (auto& p : m.patterns)
    {
        makeDataPart (p.data, r);
        makeRhythmPart (p.rhythm, r);
    }
    makeNames (m);
    // Names take no draws. The audio lists and ring settings follow the patterns, so changing any
    // pattern's draws changes their bytes too.
    makeAudioLists (m, r);
    makeRingSettings (m, r);
    makeEffectTable (m);
    // The first pattern opens on its bass line, so the piano roll has notes to show.
    m.patterns[0].data.instrumentCount = 1;
    m.patterns[0].data.selectedInstrument = bassInstrument;
    m.currentPattern = 0;
    return m;
}

_INSTRUMENT_ENTRY ZarvoEmulatorMemory::blankInstrument()
{
    _INSTRUMENT_ENTRY e;
    // Everything is zero except the fields set below: sound off, pitches at pitchWord (0), noise
    // and filter off, pan, level and depths at 100, and no insert effect.
    std::memset (&e, 0, sizeof e);
    e.soundNumber.set (PatternLimits::soundOff);
    e.pitch.set (2400);
    for (auto& o : e.oscillators)
        o.pitch.set (2400);
    e.noiseType.set (2);                         // Off
    e.filterType.set (7);                        // Off
    e.pan.set (100);
    e.outputLevel.set (100);
    for (auto& d : e.modulationDepths)
        d.set (100);
    e.insertEffectSlot = PatternLimits::noInsertEffect;
    return e;
}

PatternRecord ZarvoEmulatorMemory::blankPattern()
{
    PatternRecord p;
    // Zeroed first, so every event slot is unused and everything not set below is zero.
    std::memset (&p, 0, sizeof p);
    for (auto& e : p.data.instruments)
        e = blankInstrument();
    // Pitch variations start at 12 and level variations at 100 for each instrument in the arrays.
    for (int i = 0; i < PatternLimits::instrumentArraySize; ++i)
    {
        p.data.sidePitchVariation[i] = 12;
        p.data.bottomPitchVariation[i] = 12;
        p.data.sideLevelVariation[i] = 100;
        p.data.bottomLevelVariation[i] = 100;
    }
    // One bar of 16 steps, with the stored tempo at 1200.
    p.rhythm.tempo.set (1200);
    p.rhythm.lastStep = 15;
    return p;
}
