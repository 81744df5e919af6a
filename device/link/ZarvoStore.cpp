// The device object's reads of the copy.
#include "Zarvo.h"
#include "ZarvoConstants.h"

#include <algorithm>

int Zarvo::resolvePatternIndex (int index)
{
    // -1 stands for the current pattern; what the copy holds is what the window shows.
    const int i = index == -1 ? (int) currentPattern : index;
    // An index below zero or at or past patternCount, other than -1, gives -1, the "no pattern"
    // answer that instrumentColourIndex tests for.
    return i < 0 || i >= patternCount ? -1 : i;
}

const PatternRecord Zarvo::patternRecord (int index) const { return copy.record (index); }

uint8_t Zarvo::selectedInstrument() const
{
    const auto index = currentPattern.load();
    // With no current pattern in range, the selection reads as instrument 0.
    if (index >= patternCount)
        return 0;
    // The byte comes from the device: one that names no instrument reads as the first.
    const auto selected = copy.read (index, [] (const PatternRecord& r) { return r.data.selectedInstrument; });
    return selected < PatternLimits::instrumentCount ? selected : 0;
}

int Zarvo::instrumentColourIndex (uint8_t instrument)
{
    // The palette's last entry marks an instrument whose sound is off.
    constexpr int noColour = ZarvoConstants::ledPaletteSize - 1;
    // Bounded by the array size, not by instrumentCount, so every element of the instruments array
    // can be asked for.
    if (instrument >= PatternLimits::instrumentArraySize)
        return 0;
    const int index = resolvePatternIndex (-1);
    if (index < 0)
        return 0;
    return copy.read (index, [instrument] (const PatternRecord& r) {
        if (r.data.instruments[instrument].soundNumber.get() == PatternLimits::soundOff)
            return noColour;
        return paletteIndexForLedByte (r.data.ledColour[instrument]);
    });
}

int Zarvo::findFreeInsertEffectSlot()
{
    const auto index = currentPattern.load();
    // insertEffectSlots itself is the "no free slot" answer, here and at the end of the search.
    if (index >= patternCount)
        return PatternLimits::insertEffectSlots;
    return copy.read (index, [] (const PatternRecord& r) {
        // A slot value at or above insertEffectSlots means the instrument has no slot. For
        // example, with slots 0 and 2 taken the search returns 1.
        bool used[PatternLimits::insertEffectSlots] = {};
        for (auto& instrument : r.data.instruments)
            if (instrument.insertEffectSlot < PatternLimits::insertEffectSlots)
                used[instrument.insertEffectSlot] = true;
        for (int slot = 0; slot < PatternLimits::insertEffectSlots; ++slot)
            if (! used[slot])
                return slot;
        return PatternLimits::insertEffectSlots;
    });
}

int Zarvo::countInsertEffectUsers (std::set<int>* users)
{
    // Cleared first, so a caller never sees entries left from an earlier call, even when no
    // pattern is in range.
    if (users != nullptr)
        users->clear();
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return 0;
    return copy.read (index, [users] (const PatternRecord& r) {
        int count = 0;
        // Only the first instrumentCount instruments count here, whereas findFreeInsertEffectSlot
        // walks the whole instruments array.
        for (int i = 0; i < PatternLimits::instrumentCount; ++i)
        {
            if (r.data.instruments[i].insertEffectSlot < PatternLimits::insertEffectSlots)
            {
                ++count;
                if (users != nullptr)
                    users->insert (i);
            }
        }
        return count;
    });
}

void Zarvo::collectInstrumentNames (std::vector<std::string>& names, bool emptyWhenMissing)
{
    names.clear();
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return;

    std::vector<AudioFileEntry> active;
    getActiveAudioFiles (active);
    std::vector<uint16_t> sounds;
    // The sound numbers are copied out inside the read, so the names are looked up after copy.read
    // returns, and the lambda's true is not used.
    copy.read (index, [&sounds] (const PatternRecord& r) {
        for (auto& instrument : r.data.instruments)
            sounds.push_back (instrument.soundNumber.get());
        return true;
    });
    for (const auto sound : sounds)
    {
        // Sounds below firstUserAudioSound are built-in waveforms and index waveformNames
        // directly.
        if (sound < PatternLimits::firstUserAudioSound)
        {
            names.push_back (waveformNames()[sound].toStdString());
            continue;
        }
        // Sound 539 + k is the device's active file number k; the list skips empty entries, so
        // the file is found by its number, not by its place in the list.
        const int k = sound - PatternLimits::firstUserAudioSound;
        auto file = std::find_if (active.begin(), active.end(), [k] (const AudioFileEntry& e) { return e.index == k; });
        if (file != active.end())
            names.push_back (file->name);
        else
            names.push_back (emptyWhenMissing ? std::string() : std::string ("Audio file ") + std::to_string (k + 1));
    }
}
