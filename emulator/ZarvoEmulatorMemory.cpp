#include "ZarvoEmulatorMemory.h"

#include <cstring>
#include <string>

namespace
{
// A small generator of our own, so the content is the same on every platform and library.
class TestContentRandom
{
public:
    explicit TestContentRandom (uint64_t seed) : state (seed) {}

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
    int between (int lo, int hi) noexcept { return lo + below (hi - lo + 1); }
    uint8_t byte() noexcept { return (uint8_t) next(); }

    void fill (uint8_t* p, size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            p[i] = byte();
    }

    template <size_t N>
    void fill (uint8_t (&a)[N], int lo, int hi) noexcept
    {
        for (auto& b : a)
            b = (uint8_t) between (lo, hi);
    }

private:
    uint64_t state;
};

void makeInstrument (_INSTRUMENT_ENTRY& e, TestContentRandom& r)
{
    // Unused bytes keep their random values: they must travel unchanged.
    r.fill (bytesOf (e), sizeof e);

    const int kind = r.below (10);
    if (kind == 0)
        e.soundNumber.set (PatternLimits::soundOff);
    else if (kind == 1)
        e.soundNumber.set ((uint16_t) (PatternLimits::firstUserAudioSound
                                       + ZarvoEmulatorMemory::activeFilesInUse[r.below (4)]));
    else
        e.soundNumber.set ((uint16_t) r.below (538));

    auto word = [&r] (U16Field& f, int lo, int hi) { f.set ((uint16_t) r.between (lo, hi)); };
    word (e.pitch, 0, 4800);
    word (e.reverse, 0, 1);
    for (auto& o : e.oscillators)
    {
        word (o.waveShape, 0, 3);
        word (o.pitch, 0, 4800);
        word (o.level, 0, 100);
    }
    word (e.noiseType, 0, 2);
    word (e.noiseLevel, 0, 100);
    word (e.filterType, 0, 7);
    for (auto* f : { &e.filterFrequency, &e.filterResonance, &e.filterLevel, &e.ampAttack, &e.ampDecayRelease,
                     &e.ampSustain, &e.outputLevel, &e.delaySend, &e.reverbSend, &e.envelopeAttack,
                     &e.envelopeDecayRelease, &e.envelopeSustain })
        word (*f, 0, 100);
    word (e.pan, 0, 200);
    for (auto* lfo : { &e.lfo1, &e.lfo2 })
    {
        word (lfo->rate, 0, 3);
        word (lfo->wave, 0, 3);
        word (lfo->pulseWidth, 0, 98);
    }
    for (auto& s : e.modulationSources)
        word (s, 0, 4);
    for (auto& d : e.modulationDepths)
        word (d, 0, 200);
    e.launchMode = (uint8_t) r.between (0, 2);
    e.monoPoly = (uint8_t) r.between (0, 1);
    e.glide = (uint8_t) r.between (0, 100);
    e.octave = (uint8_t) r.between (0, 4);
    e.scale = (uint8_t) r.between (0, 3);
    e.key = (uint8_t) r.between (0, 11);
    e.insertEffectSlot = (uint8_t) r.between (0, PatternLimits::noInsertEffect);
}

void makeDataPart (_DATA_PATTERN_BODY& d, TestContentRandom& r)
{
    r.fill (bytesOf (d), sizeof d);
    for (auto& e : d.instruments)
        makeInstrument (e, r);
    for (auto& fx : d.insertEffects)
    {
        fx.type.set ((uint16_t) r.between (0, 10));
        for (auto& p : fx.parameters)
            p.set ((uint16_t) r.between (0, 100));
    }
    d.arpeggiatorState = (uint8_t) r.between (0, 2);
    d.arpeggiatorStyle = (uint8_t) r.between (0, 3);
    d.arpeggiatorPattern = (uint8_t) r.between (0, 3);
    d.arpeggiatorOctaveRange = (uint8_t) r.between (0, 3);
    d.arpeggiatorNoteCount = (uint8_t) r.between (0, 3);
    for (auto& c : d.ledColour)
        c = r.below (5) == 0 ? 0 : (uint8_t) r.between (96, 127);
    r.fill (d.ledAnimation, 0, 5);
    r.fill (d.variation, 0, 2);
    r.fill (d.sidePitchVariation, 0, 24);
    r.fill (d.bottomPitchVariation, 0, 24);
    r.fill (d.sideLevelVariation, 0, 200);
    r.fill (d.bottomLevelVariation, 0, 200);
    r.fill (d.midiChannel, 0, 16);
    r.fill (d.accelerometerAxis1, 0, 3);
    r.fill (d.accelerometerAxis2, 0, 3);
    d.instrumentCount = (uint8_t) r.between (0, 5);
    d.selectedInstrument = (uint8_t) r.between (0, 32);
    for (auto& knobs : d.quickAccess)
        r.fill (knobs, 0, 5);
    d.autosave = (uint8_t) r.between (0, 1);
}

void makeRhythmPart (_RHYTHM_PATTERN_VER2& p, TestContentRandom& r)
{
    std::memset (&p, 0, sizeof p);
    p.tempo.set ((int16_t) r.between (400, 2500));
    p.duration = (uint8_t) r.between (0, 3);
    p.quantize = (uint8_t) r.between (0, 3);
    p.lastStep = (uint8_t) r.between (0, 31);
    p.stepQuantize = (uint8_t) r.between (0, 3);
    p.swing = (int8_t) r.between (-50, 50);
    p.barLength = (uint8_t) r.between (0, 7);
    r.fill (p.unused8, sizeof p.unused8);

    // About two thirds of the first 80 slots hold notes, so free slots sit between used ones.
    const int ticks = (p.barLength + 1) * 4 * 120;
    for (int i = 0; i < 80; ++i)
    {
        if (r.below (3) == 0)
            continue;
        auto& e = p.events[i];
        e.instrument = (uint8_t) r.between (0, 31);
        e.note = (uint8_t) r.between (0, 127);
        e.velocity = (uint8_t) r.between (1, 127);
        e.inUse = 1;
        e.start.set ((int16_t) r.below (ticks));
        e.length.set ((int16_t) r.between (15, 480));
        r.fill (e.unused8, sizeof e.unused8);
        e.type = 1;
    }
}

void setName (uint8_t* field, size_t fieldSize, const std::string& name)
{
    std::memset (field, 0, fieldSize);
    std::memcpy (field, name.data(), std::min (name.size(), fieldSize));
}

void makeNames (ZarvoEmulatorMemory& m)
{
    static const char* const words[] = { "KICKS", "BREAK", "GROOVE", "HOUSE", "TECHNO", "DUB", "ELECTRO", "FUNK" };
    for (size_t p = 0; p < ZarvoLists::patternNameCount; ++p)
    {
        std::string name;
        if (p % 7 != 3)
            name = std::string (words[p % 8]) + " " + std::to_string (p + 1);
        setName (m.patternName (p), ZarvoLists::patternNameLength, name);
    }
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
        if (files[i][0] == 0)
            continue;
        auto* entry = m.audioFileList.data() + i * ZarvoLists::audioFileEntrySize;
        setName (entry, ZarvoLists::audioFileNameLength, files[i]);
        entry[ZarvoLists::audioFileDisabledByte] = i == 4 ? 1 : 0;
        r.fill (entry + 46, 3);
    }

    static const char* const active[] = { "Kick_Long", "Snare Tight", "Vox \xC0 la carte", "", "Pad_Strings_Long" };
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
    r.fill (s, ZarvoEmulatorMemory::ringSettingsSize);   // the bytes nobody reads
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
} // namespace

ZarvoEmulatorMemory ZarvoEmulatorMemory::withTestContent (uint32_t seed)
{
    ZarvoEmulatorMemory m;
    TestContentRandom r (seed);
    for (auto& p : m.patterns)
    {
        makeDataPart (p.data, r);
        makeRhythmPart (p.rhythm, r);
    }
    makeNames (m);
    makeAudioLists (m, r);
    makeRingSettings (m, r);
    for (auto& b : m.effectTable)
        b = (uint8_t) r.between (0, 100);
    m.currentPattern = 0;
    return m;
}

_INSTRUMENT_ENTRY ZarvoEmulatorMemory::blankInstrument()
{
    _INSTRUMENT_ENTRY e;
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
    std::memset (&p, 0, sizeof p);
    for (auto& e : p.data.instruments)
        e = blankInstrument();
    for (int i = 0; i < PatternLimits::instrumentArraySize; ++i)
    {
        p.data.sidePitchVariation[i] = 12;
        p.data.bottomPitchVariation[i] = 12;
        p.data.sideLevelVariation[i] = 100;
        p.data.bottomLevelVariation[i] = 100;
    }
    p.rhythm.tempo.set (1200);
    p.rhythm.lastStep = 15;
    return p;
}
