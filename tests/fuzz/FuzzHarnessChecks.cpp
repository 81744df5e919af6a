// The checks after an input: what the object holds against what the model allows and against
// the emulated device.
#include "FuzzHarness.h"
#include "ZarvoTestSeam.h"
#include "SameBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
bool samePart (const uint8_t* a, const std::vector<uint8_t>& b) { return std::memcmp (a, b.data(), b.size()) == 0; }
} // namespace

bool FuzzHarness::readSettings (std::array<uint8_t, ZarvoRingSettings::blockSize>& out)
{
    const auto block = zarvo->settingsBlock();
    if (! block)
        return false;   // never downloaded in this run
    static_assert (sizeof (*block) == sizeof (out));
    std::memcpy (out.data(), block->data(), out.size());
    return true;
}

void FuzzHarness::takeStoreShadow()
{
    for (size_t i = 0; i < shadow.size(); ++i)
        zarvo->readRecord ((int) i, [&] (const PatternRecord& r) {
            if (! sameBytes (&shadow[i], &r, sizeof (PatternRecord)))
                shadow[i] = r;
            return 0;
        });
}

void FuzzHarness::takeShadows()
{
    readSettings (shadowSettings);
    shadowNames.clear();
    zarvo->getPatternNames (shadowNames);
    zarvo->getAudioFiles (shadowAudioFiles);
    zarvo->getActiveAudioFiles (shadowActiveAudioFiles);
}

std::string FuzzHarness::describePart (const uint8_t* part, size_t offset, size_t size)
{
    // What the part looks like, to tell a torn write from a whole part of the wrong pattern.
    size_t zeros = 0;
    for (size_t i = 0; i < size; ++i)
        zeros += part[i] == 0 ? 1 : 0;
    std::string text = "; " + std::to_string (zeros) + " of its " + std::to_string (size) + " bytes are zero";
    device->withMemory ([&] (ZarvoEmulatorMemory& m)
    {
        for (size_t k = 0; k < m.patterns.size(); ++k)
            if (std::memcmp (bytesOf (m.patterns[k]) + offset, part, size) == 0)
                text += "; it equals the emulated device's pattern " + std::to_string (k);
        text += "; the device's current pattern is " + std::to_string (m.currentPattern);
        return 0;
    });
    return text + "; the object's is " + std::to_string (zarvo->currentPattern.load());
}

void FuzzHarness::checkRecord (int index, const PatternRecord& now, const FuzzModel& m, bool landed)
{
    const auto& transfers = m.transfers();
    const auto& before = shadow[(size_t) index];
    const auto* rhythm = bytesOf (now.rhythm);
    // The device's user may select an instrument at any time: the report writes that one byte of
    // the pattern the device is on, outside any transfer. The checks below look past it.
    constexpr size_t selection = offsetof (_DATA_PATTERN_BODY, selectedInstrument);
    std::vector<uint8_t> dataWithSelectionBefore (bytesOf (now.data), bytesOf (now.data) + sizeof (now.data));
    dataWithSelectionBefore[selection] = bytesOf (before.data)[selection];
    const auto* data = dataWithSelectionBefore.data();
    const bool dataChanged = std::memcmp (data, bytesOf (before.data), sizeof (now.data)) != 0;
    const bool rhythmChanged = std::memcmp (rhythm, bytesOf (before.rhythm), sizeof (now.rhythm)) != 0;

    // A whole transfer, or one whose first chunk is another first chunk delivered meanwhile: the
    // object may have taken that one for a request armed again just before it went out.
    auto sameTransfer = [&] (const uint8_t* part, const std::vector<uint8_t>& payload)
    {
        if (samePart (part, payload))
            return true;
        for (auto& chunk : m.firstChunks())
            if (chunk.size() <= payload.size() && std::memcmp (part, chunk.data(), chunk.size()) == 0
                && std::memcmp (part + chunk.size(), payload.data() + chunk.size(), payload.size() - chunk.size()) == 0)
                return true;
        return false;
    };
    // A transfer that brought this part, the selection byte of a data part aside.
    auto brought = [&] (const FuzzModel::Transfer& t, const uint8_t* part)
    {
        if (t.block != FuzzModel::Block::data || t.payload.size() <= selection)
            return sameTransfer (part, t.payload);
        std::vector<uint8_t> withItsSelection (part, part + t.payload.size());
        withItsSelection[selection] = t.payload[selection];
        return sameTransfer (withItsSelection.data(), t.payload);
    };
    auto whole = [&] (FuzzModel::Block block, const uint8_t* part, bool firstOfLoad)
    {
        for (auto& t : transfers)
            if (t.block == block && t.pattern == index && t.firstOfLoad == firstOfLoad && brought (t, part))
                return &t;
        return (const FuzzModel::Transfer*) nullptr;
    };
    auto failPart = [&] (const char* part, const char* what, const uint8_t* bytes, size_t offset, size_t size)
    {
        // How far each whole transfer of this pattern and part is from what the copy holds.
        std::string near;
        int count = 0;
        for (auto& t : transfers)
        {
            if (t.pattern != index)
                continue;
            ++count;
            if (t.payload.size() != size)
                continue;
            size_t differ = 0, first = size;
            for (size_t i = 0; i < size; ++i)
                if (t.payload[i] != bytes[i])
                    first = std::min (first, i), ++differ;
            near += "\n    a whole transfer" + std::string (t.stepNote ? " of a step note" : t.firstOfLoad ? " that began a load" : "") + " differs in " + std::to_string (differ)
                    + " bytes, from byte " + std::to_string (first) + " on";
        }
        fail ("pattern " + std::to_string (index) + ": its " + part + " part " + what + " (" + std::to_string (count)
              + " whole transfers of this pattern, " + std::to_string (transfers.size()) + " in all)"
              + describePart (bytes, offset, size) + near);
    };

    if (landed)
    {
        // The object said the download succeeded: both parts are what whole transfers of this
        // very pattern brought (the rhythm part first, as a load brings it), changed or not. (A
        // report that crossed it may leave it in doubt, to be fetched again before use.)
        if (whole (FuzzModel::Block::data, data, false) == nullptr)
            failPart ("data", "is not what a whole transfer brought, though its download succeeded", data, PatternRecordOffset::dataPart,
                      sizeof (now.data));
        if (whole (FuzzModel::Block::rhythm, rhythm, true) == nullptr && whole (FuzzModel::Block::rhythm, rhythm, false) == nullptr)
            failPart ("rhythm", "is not what a whole transfer brought, though its download succeeded", rhythm,
                      PatternRecordOffset::rhythmPart, sizeof (now.rhythm));
        return;
    }
    if (dataChanged && whole (FuzzModel::Block::data, data, false) == nullptr)
        failPart ("data", "changed to what no whole transfer of it brought", data, PatternRecordOffset::dataPart, sizeof (now.data));
    // A rhythm part on its own: a step note's, or one downloaded again after its upload failed.
    if (! rhythmChanged || whole (FuzzModel::Block::rhythm, rhythm, false) != nullptr)
        return;
    // A pattern load brings the rhythm part first and changes the record only once the data part
    // that follows it is whole too.
    const auto* load = whole (FuzzModel::Block::rhythm, rhythm, true);
    if (load == nullptr)
        failPart ("rhythm", "changed to what no whole transfer of it brought", rhythm, PatternRecordOffset::rhythmPart, sizeof (now.rhythm));
    for (auto& t : transfers)
        if (t.block == FuzzModel::Block::data && t.pattern == index && t.request > load->request && brought (t, data))
            return;
    failPart ("rhythm", "came from a load whose data part never came whole", rhythm, PatternRecordOffset::rhythmPart,
              sizeof (now.rhythm));
}

void FuzzHarness::checkLists (const FuzzModel& m)
{
    auto candidates = [&] (FuzzModel::Block block, auto parse, auto& out)
    {
        for (auto& t : m.transfers())
            if (t.block == block)
            {
                out.emplace_back();
                parse (t.payload.data(), t.payload.size(), out.back());
            }
    };

    std::vector<std::string> names;
    if (zarvo->getPatternNames (names) && names != shadowNames)
    {
        std::vector<std::vector<std::string>> whole;
        candidates (FuzzModel::Block::names, parsePatternNames, whole);
        if (std::find (whole.begin(), whole.end(), names) == whole.end())
            fail ("the pattern names changed to what no whole transfer brought (" + std::to_string (whole.size()) + " came)");
    }

    auto checkAudio = [&] (FuzzModel::Block block, const std::vector<AudioFileEntry>& before, const std::vector<AudioFileEntry>& now,
                           auto parse, const char* what)
    {
        if (now == before)
            return;
        std::vector<std::vector<AudioFileEntry>> whole;
        candidates (block, parse, whole);
        if (std::find (whole.begin(), whole.end(), now) == whole.end())
            fail (std::string ("the ") + what + " changed to what no whole transfer brought (" + std::to_string (whole.size()) + " came)");
    };
    std::vector<AudioFileEntry> files, active;
    zarvo->getAudioFiles (files);
    zarvo->getActiveAudioFiles (active);
    checkAudio (FuzzModel::Block::audioList, shadowAudioFiles, files, parseAudioFileList, "audio file list");
    checkAudio (FuzzModel::Block::activeAudioList, shadowActiveAudioFiles, active, parseActiveAudioFileList, "active audio file list");

    // A byte the window wrote may hold any value written there, or brought there by a reply since.
    for (auto& block : m.settingsBlocks())
        for (auto& [offset, values] : settingsWritten)
            if (offset < block.size())
                values.insert (block[offset]);
    std::array<uint8_t, ZarvoRingSettings::blockSize> settings;
    if (readSettings (settings) && settings != shadowSettings)
    {
        const auto matches = [&] (const uint8_t* block)
        {
            for (size_t i = 0; i < settings.size(); ++i)
                if (settings[i] != block[i])
                    if (const auto w = settingsWritten.find (i); w == settingsWritten.end() || w->second.count (settings[i]) == 0)
                        return false;
            return true;
        };
        bool delivered = matches (shadowSettings.data());
        for (auto& block : m.settingsBlocks())
            delivered = delivered || (block.size() == settings.size() && matches (block.data()));
        if (! delivered)
            fail ("the settings block changed to what no settings reply brought, nor the window's edits ("
                  + std::to_string (m.settingsBlocks().size()) + " came)");
    }
}

void FuzzHarness::checkUploadedParts (const FuzzModel& m)
{
    // Nothing changes the copy during an upload of one exchange: what the device holds once the
    // upload is done is what the copy holds. Except the selection byte of a data part: a selection
    // fed in the device's place writes it into the copy, and the emulated device never saw it.
    constexpr size_t selection = offsetof (_DATA_PATTERN_BODY, selectedInstrument);
    for (auto& u : m.uploads())
    {
        if (u.outcome != FuzzModel::Upload::Outcome::done || u.pattern >= Zarvo::patternCount)
            continue;
        // Read before the device's lock is taken: the harness never holds both.
        const auto copy = zarvo->patternRecord (u.pattern);
        const auto difference = device->withMemory ([&] (ZarvoEmulatorMemory& mem)
        {
            const auto& held = mem.patterns[(size_t) u.pattern];
            const auto* ours = u.part == 0 ? bytesOf (copy.rhythm) : bytesOf (copy.data);
            const auto* theirs = u.part == 0 ? bytesOf (held.rhythm) : bytesOf (held.data);
            return u.part == 0 ? differingBytes (ours, theirs, sizeof (copy.rhythm))
                               : differingBytes (ours, theirs, sizeof (copy.data), selection);
        });
        if (! difference.empty())
            fail ("pattern " + std::to_string (u.pattern) + ": the device ended the upload of its " + (u.part == 0 ? "rhythm" : "data")
                  + " part as done, but holds another part than the copy; " + difference);
    }
}

bool FuzzHarness::checkUploads (const FuzzModel& m, bool mayJoin)
{
    std::vector<int> answers;
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        answers.swap (uploadAnswers);
    }
    int successes = 0, done = 0;
    for (auto a : answers)
        successes += a;
    const bool allSucceeded = successes == (int) answers.size();
    for (auto& u : m.uploads())
        done += u.outcome == FuzzModel::Upload::Outcome::done ? 1 : 0;
    // Uploads of one part asked for while one is queued join it: each callback then answers for
    // the same upload.
    if (mayJoin ? (successes == 0 || done > 0) : successes <= done)
        return allSucceeded;
    std::string seen;
    for (auto& u : m.uploads())
    {
        static const char* const outcomes[] = { "no answer that ends it", "upload-done after every byte",
                                                "upload-done before every byte went", "failure status " };
        seen += std::string ("\n    pattern ") + std::to_string (u.pattern) + " part " + std::to_string (u.part) + ", "
                + std::to_string (u.sent) + " bytes sent: " + outcomes[(int) u.outcome]
                + (u.outcome == FuzzModel::Upload::Outcome::failed ? std::to_string (u.status) : std::string());
    }
    fail (std::to_string (successes) + " uploads reported a success, but the device ended only " + std::to_string (done)
          + " as one:" + seen);
}

FuzzModel FuzzHarness::takeModel()
{
    std::lock_guard<std::mutex> lock (tapMutex);
    auto seen = model;
    model.clear();
    return seen;
}

void FuzzHarness::checkStore()
{
    const auto seen = takeModel();
    checkUploads (seen, false);
    checkUploadedParts (seen);
    {
        // A download the object said succeeded landed whole, whether or not it changed the record.
        const int landed = landedPattern.exchange (-1);
        if (landed >= 0 && landed < Zarvo::patternCount)
            checkRecord (landed, zarvo->patternRecord (landed), seen, true);
        // Every record, every time: one that no whole transfer was for must not change at all.
        // The object does not run: what it holds stays as read.
        for (int i = 0; i < Zarvo::patternCount; ++i)
        {
            if (zarvo->readRecord (i, [&] (const PatternRecord& r) { return sameBytes (&r, &shadow[(size_t) i], sizeof (PatternRecord)); }))
                continue;
            const auto now = zarvo->patternRecord (i);
            checkRecord (i, now, seen);
            shadow[(size_t) i] = now;
        }
    }
    checkInStep (seen);
    checkLists (seen);
    takeShadows();
}

void FuzzHarness::checkInStep (const FuzzModel& m)
{
    std::vector<bool> named (Zarvo::patternCount, false);
    for (auto p : m.namedPatterns())
        if (p >= 0 && p < Zarvo::patternCount)
            named[(size_t) p] = true;
    // The device's current pattern takes what a step note, a selection or a sound choice changes,
    // and a selection fed in the device's place lands in the pattern the link believes it is on:
    // the one it believed as the input's messages began, or one they named since.
    for (int p : { (int) device->withMemory ([] (ZarvoEmulatorMemory& mem) { return mem.currentPattern; }),
                   (int) zarvo->currentPattern.load(), ZarvoTestSeam (*zarvo).deviceCurrentPattern(), believedAtStart })
        if (p >= 0 && p < Zarvo::patternCount)
            named[(size_t) p] = true;
    compareInStep (named);
}

void FuzzHarness::compareInStep (const std::vector<bool>& named)
{
    // The shadow is what the object holds here (both callers have just taken it), so that the
    // harness never holds the copy's lock and the device's at once.
    int drifted = -1;
    {
        device->withMemory ([&] (ZarvoEmulatorMemory& mem)
        {
            inStep.resize (mem.patterns.size(), false);
            for (size_t i = 0; i < mem.patterns.size(); ++i)
            {
                const bool same = sameBytes (&shadow[i], &mem.patterns[i], sizeof (PatternRecord));
                if (inStep[i] && ! same && ! named[i] && drifted < 0)
                    drifted = (int) i;
                inStep[i] = same;
            }
            return 0;
        });
    }
    if (drifted >= 0)
        fail ("pattern " + std::to_string (drifted) + " no longer equals the device's, though nothing named it");
}
