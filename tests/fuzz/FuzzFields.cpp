/*
 * Builds the lists of fields a fuzz step may edit in each copy part and looks fields up by offset
 * or index. makeTables fills the data list from each instrument entry, the insert effects and the
 * other named bytes, and fills the rhythm list. It also takes settings bytes from ringSettingsMap,
 * copying those the device owns into a separate list. tables() builds this once and keeps it. The
 * two lookups wrap any offset or index onto it.
 */
#include "FuzzFields.h"
#include "RingSettingsMap.h"

#include <algorithm>
#include <vector>

namespace
{
struct Tables
{
    // deviceSettings holds copies of the settings fields whose owner is the device, kept in map
    // order.
    std::vector<FuzzField> data, rhythm, settings, deviceSettings;
};

// A 16-bit field is one entry of width 2, so an offset in either of its bytes finds it.
void word (std::vector<FuzzField>& out, size_t at) { out.push_back ({ CopyPart::data, at, 2 }); }
void bytes (std::vector<FuzzField>& out, size_t at, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out.push_back ({ CopyPart::data, at + i, 1 });
}

Tables makeTables()
{
    Tables t;
    namespace I = InstrumentEntryOffset;
    namespace D = DataPatternOffset;
    for (size_t n = 0; n < (size_t) PatternLimits::instrumentCount; ++n)
    {
        // Entry n starts n whole entries past the array's start, and the fields below are added to
        // that base.
        const size_t e = D::instruments + n * sizeof (_INSTRUMENT_ENTRY);
        for (size_t at : { I::soundNumber, I::pitch, I::reverse })
            word (t.data, e + at);
        for (size_t k = 0; k < 3; ++k)
            for (size_t at : { I::oscillatorWaveShape, I::oscillatorPitch, I::oscillatorLevel })
                word (t.data, e + I::oscillators + k * I::oscillatorStride + at);
        for (size_t at : { I::noiseType, I::noiseLevel, I::filterType, I::filterFrequency, I::filterResonance, I::filterLevel,
                           I::ampAttack, I::ampDecayRelease, I::ampSustain, I::pan, I::outputLevel, I::delaySend, I::reverbSend })
            word (t.data, e + at);
        for (size_t lfo : { I::lfo1, I::lfo2 })
            for (size_t at : { I::lfoRate, I::lfoWave, I::lfoPulseWidth })
                word (t.data, e + lfo + at);
        for (size_t at : { I::envelopeAttack, I::envelopeDecayRelease, I::envelopeSustain })
            word (t.data, e + at);
        for (size_t k = 0; k < 6; ++k)
            word (t.data, e + I::modulationSources + 2 * k);
        for (size_t k = 0; k < 6; ++k)
            word (t.data, e + I::modulationDepths + 2 * k);
        // Every byte from launchMode through insertEffectSlot is a field of its own, so the count
        // is the difference plus one.
        bytes (t.data, e + I::launchMode, I::insertEffectSlot - I::launchMode + 1);
    }
    for (size_t slot = 0; slot < (size_t) PatternLimits::insertEffectSlots; ++slot)
        for (size_t k = 0; k < 4; ++k)
            word (t.data, D::insertEffects + slot * sizeof (_INSERT_EFFECT_ENTRY) + 2 * k);
    for (size_t at : { D::arpeggiatorState, D::arpeggiatorStyle, D::arpeggiatorPattern, D::arpeggiatorOctaveRange, D::arpeggiatorNoteCount })
        bytes (t.data, at, 1);
    bytes (t.data, D::ledColour, D::accelerometerAxis2 + 3 - D::ledColour);   // the per-instrument arrays and both axes
    bytes (t.data, D::instrumentCount, 1);
    bytes (t.data, D::quickAccess, sizeof (_DATA_PATTERN_BODY::quickAccess));

    t.rhythm.push_back ({ CopyPart::rhythm, RhythmPatternOffset::tempo, 2 });
    for (size_t at = RhythmPatternOffset::duration; at <= RhythmPatternOffset::barLength; ++at)
        t.rhythm.push_back ({ CopyPart::rhythm, at, 1 });

    using namespace zarvo::settings;
    for (const auto& entry : ringSettingsMap)
        for (int n = 0; n < ownerCount (entry.owner); ++n)
        {
            // Each owner's copy gets its own byte at offset plus n, capped by the largest value
            // its encoding allows.
            const FuzzField f { CopyPart::settings, (size_t) (entry.offset + n), 1, highestByte (entry.encoding) };
            t.settings.push_back (f);
            if (entry.owner == SettingsOwner::device)
                t.deviceSettings.push_back (f);
        }
    // fuzzFieldAt's search needs ascending offsets; deviceSettings is left unsorted, since it is
    // read by index only.
    for (auto* list : { &t.data, &t.rhythm, &t.settings })
        std::sort (list->begin(), list->end(), [] (const FuzzField& a, const FuzzField& b) { return a.offset < b.offset; });
    return t;
}

const Tables& tables()
{
    // Built on the first call and shared by every later lookup.
    static const Tables t = makeTables();
    return t;
}
} // namespace

const FuzzField& fuzzFieldAt (CopyPart part, size_t offset)
{
    const auto& list = part == CopyPart::data ? tables().data : part == CopyPart::rhythm ? tables().rhythm : tables().settings;
    offset %= DeviceCopy::sizeOf (part);
    // Finds the first field that ends past the offset: with fields at 4 (width 2) and 8, offset 5
    // gives 4, offset 6 gives 8, and an offset past the last field gives the first field.
    const auto after = std::find_if (list.begin(), list.end(), [offset] (const FuzzField& f) { return f.offset + f.width > offset; });
    return after == list.end() ? list.front() : *after;
}

const FuzzField& fuzzDeviceSettingAt (size_t index)
{
    const auto& list = tables().deviceSettings;
    // The index wraps, so any byte of fuzz input picks a device setting.
    return list[index % list.size()];
}
