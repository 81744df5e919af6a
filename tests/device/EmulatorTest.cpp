/*
 * Tests the emulated device: its generated memory content, the request and answer rules of
 * ZarvoEmulatorCore when called directly, and ZarvoEmulator on a virtual MIDI bus. The helpers in
 * the anonymous namespace play the editor's part. download sends a request and acknowledges each
 * chunk until the end marker. upload sends the request, chunks of 1024 bytes and the end marker.
 * parseChunk decodes a chunk's header and its seven-bit packed data. Core tests pass SysexBody
 * messages to respond() and compare its replies and memory() with expectations. The bus tests
 * collect what reaches an opened input port on the MIDI input thread.
 */
#include "SevenBitPacking.h"
#include "VirtualMidiBus.h"
#include "ZarvoEmulator.h"
#include "ZarvoEmulatorCore.h"
#include "ZarvoMessage.h"
#include "ZarvoParsers.h"

#include <gtest/gtest.h>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

// Builds a command body from a command byte and its argument bytes.
SysexBody cmd (uint8_t command, std::initializer_list<uint8_t> rest = {}) { return ZarvoSysex::command (command, rest); }
// Builds the status reply body that the device or the editor sends for a status value.
SysexBody reply (uint8_t status) { return ZarvoSysex::respondence (status); }
// Status 0, which answers an accepted request and acknowledges a chunk.
const SysexBody ack = reply (0);

// Copies n bytes from p into a vector, so raw memory compares with vector equality.
std::vector<uint8_t> bytes (const uint8_t* p, size_t n) { return { p, p + n }; }

struct Chunk
{
    // Offset and length as the chunk's header states them, which may disagree with the data
    // carried.
    uint32_t offset = 0, length = 0;
    // Its size comes from the packed bytes actually present, not from `length`.
    std::vector<uint8_t> data;   // unpacked
};

// Reads a chunk as the editor would; nullopt when it is not one.
std::optional<Chunk> parseChunk (const SysexBody& body)
{
    // A chunk has at least a 10-byte header and starts with the data-chunk prefix.
    if (body.size() < 10 || ! std::equal (ZarvoSysex::sysexDataChunk.begin(), ZarvoSysex::sysexDataChunk.end(), body.begin()))
        return std::nullopt;
    Chunk c;
    // Three 7-bit bytes, low first: offset 2048 arrives as 0, 16, 0, since 16 × 128 = 2048.
    c.offset = body[5] + 128u * body[6] + 16384u * body[7];
    // Two 7-bit bytes: length 1024 arrives as 0, 8.
    c.length = body[8] + 128u * body[9];
    // Sized from the packed byte count, so a short chunk shows as data.size() below `length`.
    c.data.resize (unpackedSize ((uint32_t) body.size() - 10));
    unpackSevenBit (c.data.data(), body.data() + 10, (uint32_t) body.size() - 10);
    return c;
}

struct Transfer
{
    std::vector<uint8_t> block;
    std::vector<Chunk> chunks;
    bool ended = false;
};

// Sends the request, then acknowledges every chunk until the end marker, checking that each
// step brings exactly one message.
Transfer download (ZarvoEmulatorCore& core, const SysexBody& request, size_t size)
{
    Transfer t;
    // Zero-filled to the expected size, so missing chunks leave zeros in place.
    t.block.assign (size, 0);
    auto replies = core.respond (request);
    // Bounds the loop so that a transfer that never ends fails instead of hanging.
    for (int guard = 0; guard < 200; ++guard)
    {
        // Every request or acknowledgement must bring exactly one message; anything else ends the
        // transfer with a failure.
        if (replies.size() != 1)
        {
            ADD_FAILURE() << "expected one message, got " << replies.size();
            break;
        }
        // The end marker finishes the transfer normally.
        if (replies[0] == ZarvoSysex::sysexDataEnd)
        {
            t.ended = true;
            break;
        }
        auto chunk = parseChunk (replies[0]);
        if (! chunk)
        {
            ADD_FAILURE() << "not a chunk";
            break;
        }
        // A chunk running past the block is not copied, but it is still recorded so tests can
        // inspect it.
        if (chunk->offset + chunk->data.size() <= size)
            std::copy (chunk->data.begin(), chunk->data.end(), t.block.begin() + chunk->offset);
        t.chunks.push_back (*chunk);
        // The acknowledgement asks for the next chunk; without it the core sends nothing more.
        replies = core.respond (ack);
    }
    return t;
}

// The upload an editor makes: request, chunks of 1024, end marker; every answer collected.
std::vector<SysexBody> upload (ZarvoEmulatorCore& core, uint8_t part, uint16_t pattern, const std::vector<uint8_t>& block)
{
    std::vector<SysexBody> answers;
    // Collects every reply to each message, in order, including empty answers' absence.
    auto take = [&] (const SysexBody& body) {
        for (auto& r : core.respond (body))
            answers.push_back (r);
    };
    // The arguments are the part, then the pattern as a low 7-bit byte and the bits above.
    take (cmd (ZarvoSysex::patternUpload, { part, (uint8_t) (pattern & 0x7F), (uint8_t) (pattern >> 7) }));
    for (uint32_t sent = 0; sent < block.size(); sent += 1024)
        take (ZarvoEmulatorCore::makeChunk (block.data() + sent, sent, std::min<uint32_t> (1024, (uint32_t) block.size() - sent)));
    take (ZarvoSysex::sysexDataEnd);
    return answers;
}

// The same size and seed always give the same bytes, so blocks can be recomputed for comparison.
std::vector<uint8_t> randomBlock (size_t n, uint32_t seed)
{
    std::vector<uint8_t> b (n);
    // A linear congruential step; each byte is the top 8 bits of the new state.
    for (auto& x : b)
        x = (uint8_t) ((seed = seed * 1664525u + 1013904223u) >> 24);
    return b;
}

// A data part is 5440 bytes.
std::vector<uint8_t> dataPartOf (ZarvoEmulatorCore& core, size_t p) { return bytes (core.memory().dataPart (p), 5440); }
// A rhythm part is 9236 bytes.
std::vector<uint8_t> rhythmPartOf (ZarvoEmulatorCore& core, size_t p) { return bytes (core.memory().rhythmPart (p), 9236); }
std::string nameOf (const ZarvoEmulatorMemory& m, size_t p)
{
    // Names are 16-byte fields, so the string keeps any padding zeros.
    return std::string ((const char*) m.patternNames.data() + p * 16, 16);
}
} // namespace

class EmulatorCore : public ::testing::Test
{
protected:
    // Each test gets a fresh core with its own memory.
    ZarvoEmulatorCore core;
};

//==============================================================================
TEST (EmulatorMemory, TestContentIsDeterministicDistinctAndWithinTheRangesTheEditorReads)
{
    const auto m = ZarvoEmulatorMemory::withTestContent();
    const auto again = ZarvoEmulatorMemory::withTestContent();
    // Compared byte for byte, because the records are compared as raw memory here.
    EXPECT_EQ (0, std::memcmp (m.patterns.data(), again.patterns.data(), m.patterns.size() * sizeof (PatternRecord)));
    EXPECT_EQ (m.patternNames, again.patternNames);

    std::vector<AudioFileEntry> active;
    parseActiveAudioFileList (m.activeAudioFileList.data(), m.activeAudioFileList.size(), active);
    // Indices of active audio files, which user-audio sounds must refer to.
    std::set<int> activeIndices;
    for (auto& e : active)
        activeIndices.insert (e.index);

    // Every rhythm and data part goes into one set, so its size counts the distinct parts.
    std::set<std::string> parts;
    for (auto& p : m.patterns)
    {
        parts.insert (std::string ((const char*) bytesOf (p.data), sizeof p.data));
        parts.insert (std::string ((const char*) bytesOf (p.rhythm), sizeof p.rhythm));
        EXPECT_TRUE (isPatternRecordLoaded (p));
        EXPECT_LE (p.data.selectedInstrument, 32);
        EXPECT_GE (p.rhythm.tempo.get(), 400);
        EXPECT_LE (p.rhythm.tempo.get(), 2500);
        for (auto& e : p.data.instruments)
        {
            const auto sound = e.soundNumber.get();
            // A sound at or above firstUserAudioSound refers to the active file at index sound
            // minus firstUserAudioSound, and exactly one such entry must exist.
            if (sound >= PatternLimits::firstUserAudioSound)
            {
                EXPECT_EQ (activeIndices.count (sound - PatternLimits::firstUserAudioSound), 1u) << sound;
            }
            EXPECT_LE (e.insertEffectSlot, PatternLimits::noInsertEffect);
        }
    }
    // 384 patterns of two parts each: any duplicate part would make the set smaller.
    EXPECT_EQ (parts.size(), 2u * 384u) << "every part of every pattern differs";

    std::vector<std::string> names;
    parsePatternNames (m.patternNames.data(), m.patternNames.size(), names);
    // The content holds at least one empty name and at least one that fills all 16 bytes.
    EXPECT_TRUE (std::count (names.begin(), names.end(), std::string()) > 0);
    EXPECT_TRUE (std::any_of (names.begin(), names.end(), [] (auto& n) { return n.size() == 16; }));
    // At least one name byte is 0x80 or above, so the name parser meets bytes outside 7-bit ASCII.
    EXPECT_TRUE (std::any_of (m.patternNames.begin(), m.patternNames.end(), [] (uint8_t b) { return b >= 0x80; }));

    std::vector<AudioFileEntry> files;
    parseAudioFileList (m.audioFileList.data(), m.audioFileList.size(), files);
    ASSERT_GE (files.size(), 3u);
    EXPECT_TRUE (std::any_of (files.begin(), files.end(), [] (auto& f) { return ! f.enabled; }));
    // If indices ran without gaps, the last would equal the count minus one.
    EXPECT_NE (files.back().index, (int) files.size() - 1) << "a gap among the entries";
    EXPECT_NE (active.back().index, (int) active.size() - 1);
    EXPECT_EQ (m.currentPattern, 0);
}

//==============================================================================
TEST_F (EmulatorCore, EveryDownloadTravelsInAcknowledgedChunksThatReassembleToTheMemory)
{
    struct Case
    {
        const char* what;
        SysexBody request;
        std::vector<uint8_t> expected;
    };
    auto& m = core.memory();
    // {0, 0x48, 0x01} names the rhythm part of pattern 200, since 0x48 + 128 = 200.
    const Case cases[] = {
        { "rhythm part of pattern 200", cmd (0x00, { 0, 0x48, 0x01 }), rhythmPartOf (core, 200) },
        { "data part of pattern 7", cmd (0x00, { 1, 7, 0 }), dataPartOf (core, 7) },
        { "pattern names", cmd (0x04), m.patternNames },
        { "audio file list", cmd (0x02), m.audioFileList },
        { "active audio file list", cmd (0x0B), m.activeAudioFileList },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto t = download (core, c.request, c.expected.size());
        EXPECT_TRUE (t.ended);
        EXPECT_TRUE (t.block == c.expected);
        // One chunk per started 1024 bytes: a rhythm part of 9236 bytes takes 10.
        ASSERT_EQ (t.chunks.size(), (c.expected.size() + 1023) / 1024);
        for (size_t i = 0; i < t.chunks.size(); ++i)
        {
            EXPECT_EQ (t.chunks[i].offset, i * 1024);
            // Only the last chunk is shorter: for 9236 bytes it carries 9236 − 9216 = 20.
            EXPECT_EQ (t.chunks[i].length, std::min<size_t> (1024, c.expected.size() - i * 1024));
            EXPECT_EQ (t.chunks[i].data.size(), t.chunks[i].length);
        }
        // After the end marker, a further acknowledgement gets no reply.
        EXPECT_TRUE (core.respond (ack).empty()) << "a late acknowledgement starts nothing";
    }
    // The data request for pattern 7 came after the one for 200, so 7 is current.
    EXPECT_EQ (m.currentPattern, 7) << "a pattern request makes that pattern current";
    EXPECT_EQ (core.observations().downloadsCompleted, 5);
}

TEST_F (EmulatorCore, ADownloadWaitsForTheAcknowledgementBeforeTheNextChunk)
{
    // The first chunk of the names goes out at once.
    ASSERT_EQ (core.respond (cmd (0x04)).size(), 1u);
    // Any message other than a status leaves the transfer waiting and gets no answer.
    EXPECT_TRUE (core.respond (cmd (0x11, { 0, 60, 100 })).empty()) << "a note is no acknowledgement";
    EXPECT_TRUE (core.isDownloading());

    auto next = core.respond (ack);
    ASSERT_EQ (next.size(), 1u);
    // The acknowledgement brings the chunk after the first one.
    EXPECT_EQ (parseChunk (next[0])->offset, 1024u);

    EXPECT_TRUE (core.respond (reply (9)).empty()) << "a failure status from the editor ends the transfer";
    EXPECT_FALSE (core.isDownloading());
    // Once ended, the transfer does not resume on a later acknowledgement.
    EXPECT_TRUE (core.respond (ack).empty());
}

TEST_F (EmulatorCore, SettingsAndEffectsTravelAsSingleMessages)
{
    auto settings = core.respond (cmd (0x15, { 0 }));
    ASSERT_EQ (settings.size(), 1u);
    // 8 header bytes plus 219 packed bytes. 191 bytes pack into 191 + ⌈191 / 7⌉ = 219.
    ASSERT_EQ (settings[0].size(), 227u);
    // The length field 0x3F, 0x01 is 63 + 128 = 191.
    EXPECT_EQ (SysexBody (settings[0].begin(), settings[0].begin() + 8), cmd (0x16, { 0x00, 0x3F, 0x01 }));
    std::vector<uint8_t> block (191);
    unpackSevenBit (block.data(), settings[0].data() + 8, 219);
    EXPECT_TRUE (std::equal (block.begin(), block.end(), core.memory().ringSettings.begin()));

    // The editor's answer to the settings may come after the next download's request: it is
    // taken as that answer, not as the acknowledgement of the first chunk.
    ASSERT_EQ (core.respond (cmd (0x04)).size(), 1u);
    // This status goes to the settings reply still awaiting its answer, so no chunk follows.
    EXPECT_TRUE (core.respond (reply (0)).empty());
    EXPECT_EQ (core.observations().lastEditorStatus, 0);
    auto second = core.respond (ack);
    ASSERT_EQ (second.size(), 1u);
    // The ack after that is the first chunk's acknowledgement and brings offset 1024.
    EXPECT_EQ (parseChunk (second[0])->offset, 1024u);

    auto effects = core.respond (cmd (0x1E, { 0 }));
    ASSERT_EQ (effects.size(), 1u);
    // 66 table bytes pack into 66 + ⌈66 / 7⌉ = 76.
    ASSERT_EQ (effects[0].size(), 8u + 76u);
    EXPECT_EQ (SysexBody (effects[0].begin(), effects[0].begin() + 8), cmd (0x1F, { 0x00, 66, 0 }));
    std::vector<uint8_t> table (66);
    unpackSevenBit (table.data(), effects[0].data() + 8, 76);
    EXPECT_TRUE (std::equal (table.begin(), table.end(), core.memory().effectTable.begin()));
}

//==============================================================================
TEST_F (EmulatorCore, AnUploadIsStoredByteForByteIntoThePartItNames)
{
    // {3, 4, 0x58, 0x04}: instrument 3, part 4, value 0x58 + 4 × 128 = 600, which is accepted and
    // recorded as the last announce.
    EXPECT_EQ (core.respond (cmd (0x1B, { 3, 4, 0x58, 0x04 })), std::vector<SysexBody> { ack });
    EXPECT_EQ (core.observations().lastAnnounce, (ZarvoEmulatorCore::Observations::Announce { 3, 4, 600 }));

    struct Case
    {
        uint8_t part;
        uint16_t pattern;
        size_t size;
        size_t chunks;
    } cases[] = { { 1, 9, 5440, 6 }, { 0, 383, 9236, 10 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.part);
        // Saved to show that the upload leaves the pattern's other part unchanged.
        const auto otherPart = c.part == 1 ? rhythmPartOf (core, c.pattern) : dataPartOf (core, c.pattern);
        // Seeded with the pattern number, so each case uploads different bytes.
        const auto block = randomBlock (c.size, c.pattern);
        const auto answers = upload (core, c.part, c.pattern, block);

        // One status 0 for the request and each chunk, then upload-done in answer to the end
        // marker.
        std::vector<SysexBody> expected (1 + c.chunks, ack);
        expected.push_back (ZarvoSysex::sysexUploadDone);
        EXPECT_EQ (answers, expected);
        EXPECT_EQ (c.part == 1 ? dataPartOf (core, c.pattern) : rhythmPartOf (core, c.pattern), block);
        EXPECT_EQ (c.part == 1 ? rhythmPartOf (core, c.pattern) : dataPartOf (core, c.pattern), otherPart);
    }
    EXPECT_EQ (core.observations().uploadsCompleted, 2);

    // The settings block likewise, as one message.
    const auto settings = randomBlock (191, 77);
    // Same header as the settings download: command 0x16 with length 191.
    auto body = cmd (0x16, { 0x00, 0x3F, 0x01 });
    body.resize (8 + 219);
    packSevenBit (body.data() + 8, settings.data(), 191);
    EXPECT_EQ (core.respond (body), std::vector<SysexBody> { ack });
    EXPECT_TRUE (std::equal (settings.begin(), settings.end(), core.memory().ringSettings.begin()));
}

TEST_F (EmulatorCore, UploadDataOutsideItsPartIsRefusedAndStoresNothing)
{
    const auto before = dataPartOf (core, 9);
    const auto settingsBefore = core.memory().ringSettings;
    const auto data = randomBlock (1024, 1);
    auto chunkAt = [&] (uint32_t offset, uint32_t length) { return ZarvoEmulatorCore::makeChunk (data.data(), offset, length); };
    auto cut = [] (SysexBody body, size_t size) {
        body.resize (size);
        return body;
    };
    auto withLengthField = [] (SysexBody body, uint32_t length) {
        body[8] = (uint8_t) (length & 0x7F);
        body[9] = (uint8_t) (length >> 7);
        return body;
    };

    // Status 10 for a chunk when no upload was requested.
    EXPECT_EQ (core.respond (chunkAt (0, 16)), std::vector<SysexBody> { reply (10) }) << "no upload requested";
    // {0x00, 0x03} is 3 × 128 = 384, one past the last pattern, so status 6.
    EXPECT_EQ (core.respond (cmd (0x01, { 1, 0x00, 0x03 })), std::vector<SysexBody> { reply (6) }) << "pattern 384";
    EXPECT_EQ (core.respond (cmd (0x01, { 2, 9, 0 })), std::vector<SysexBody> { reply (6) }) << "part 2";
    // The end marker without an upload gets no answer at all.
    EXPECT_EQ (core.respond (ZarvoSysex::sysexDataEnd), std::vector<SysexBody> {}) << "no upload to end";

    // From here an upload of the data part of pattern 9 is in progress.
    ASSERT_EQ (core.respond (cmd (0x01, { 1, 9, 0 })), std::vector<SysexBody> { ack });
    struct Case
    {
        const char* what;
        SysexBody chunk;
        uint8_t status;
    } cases[] = {
        { "passes the end of the part", chunkAt (5440 - 100, 101), 6 },
        { "offset alone past the end", chunkAt (6000, 1), 6 },
        { "length field larger than the data", withLengthField (chunkAt (0, 16), 17), 7 },
        { "more than 1024 bytes", withLengthField (chunkAt (0, 1024), 1025), 7 },
        { "body short of its header", cut (chunkAt (0, 16), 9), 7 },
    };
    // In these cases, a chunk that lies outside the part gets status 6 and a malformed one gets
    // status 7: 5340 + 101 = 5441 passes 5440, and a 9-byte body is shorter than the 10-byte
    // header.
    for (auto& c : cases)
        EXPECT_EQ (core.respond (c.chunk), std::vector<SysexBody> { reply (c.status) }) << c.what;
    // None of the refused chunks stored anything.
    EXPECT_EQ (dataPartOf (core, 9), before);

    // A length field of 0x3E + 128 = 190 instead of 191.
    auto settings = cmd (0x16, { 0x00, 0x3E, 0x01 });
    settings.resize (8 + 219);
    EXPECT_EQ (core.respond (settings), std::vector<SysexBody> { reply (7) }) << "a settings block of 190 bytes";
    EXPECT_EQ (core.memory().ringSettings, settingsBefore);
}

//==============================================================================
TEST_F (EmulatorCore, AStepNoteFillsTheFirstFreeSlotAndAnswersWithTheRhythmPart)
{
    // Makes 42 the current pattern, which the step note writes into.
    core.reportCurrentPattern (42);
    auto& events = core.memory().patterns[42].rhythm.events;
    // Index of the first event slot not in use.
    const auto firstFree = (size_t) (std::find_if (std::begin (events), std::end (events), [] (auto& e) { return e.inUse == 0; })
                                     - std::begin (events));
    ASSERT_GT (firstFree, 0u) << "the content puts notes before the first free slot";

    // {5, 64, 99, 0x10, 0x02}: instrument 5, note 64, velocity 99, start 0x10 + 2 × 128 = 272. The
    // answer is a download of the rhythm part.
    const auto t = download (core, cmd (0x10, { 5, 64, 99, 0x10, 0x02 }), 9236);
    EXPECT_TRUE (t.ended);
    EXPECT_EQ (t.block, rhythmPartOf (core, 42)) << "the answer holds the new note";

    const auto& e = events[firstFree];
    EXPECT_EQ (e.inUse, 1);
    EXPECT_EQ (e.type, 1);
    EXPECT_EQ (e.instrument, 5);
    EXPECT_EQ (e.note, 64);
    EXPECT_EQ (e.velocity, 99);
    EXPECT_EQ (e.start.get(), 272);
    // A step note always gets the core's fixed stepNoteLength.
    EXPECT_EQ (e.length.get(), ZarvoEmulatorCore::stepNoteLength);

    // A full sequence takes no more notes but still answers.
    for (auto& ev : events)
        ev.inUse = 1;
    const auto full = rhythmPartOf (core, 42);
    // The answer is still a full rhythm-part transfer, holding the unchanged part.
    EXPECT_EQ (download (core, cmd (0x10, { 5, 65, 99, 0, 0 }), 9236).block, full);
    EXPECT_EQ (rhythmPartOf (core, 42), full);
}

TEST_F (EmulatorCore, SingleCommandsChangeWhatTheyNameAndAnswerAsTheDeviceDoes)
{
    core.reportCurrentPattern (3);
    auto& data = core.memory().patterns[3].data;

    EXPECT_EQ (core.respond (cmd (0x12, { 5 })), std::vector<SysexBody> { ack });
    EXPECT_EQ (data.selectedInstrument, 5);
    // 33 is refused with status 6 and the selection stays 5.
    EXPECT_EQ (core.respond (cmd (0x12, { 33 })), std::vector<SysexBody> { reply (6) });
    EXPECT_EQ (data.selectedInstrument, 5);

    // 0x7E and 0x7F are recorded as the autosave mode instead of being selected: 0x7E sets the
    // data part's autosave byte to 1 and 0x7F to 0.
    EXPECT_EQ (core.respond (cmd (0x12, { 0x7E })), std::vector<SysexBody> { ack });
    EXPECT_EQ (core.observations().autosaveMode, 0x7E);
    EXPECT_EQ (data.autosave, 1);
    EXPECT_EQ (core.respond (cmd (0x12, { 0x7F })), std::vector<SysexBody> { ack });
    EXPECT_EQ (data.autosave, 0);
    EXPECT_EQ (data.selectedInstrument, 5) << "an autosave mode is no instrument";

    // A note command gets no answer; the core only records it.
    EXPECT_TRUE (core.respond (cmd (0x11, { 2, 60, 0 })).empty());
    EXPECT_EQ (core.observations().lastNote, (ZarvoEmulatorCore::Observations::Note { 2, 60, 0 }));
    EXPECT_TRUE (core.respond (cmd (0x14, { 1 })).empty());
    EXPECT_EQ (core.observations().transport, 1);

    EXPECT_EQ (core.respond (ZarvoSysex::sysexConnect), std::vector<SysexBody> { ack });
    EXPECT_TRUE (core.isConnected());
    // Disconnect gets no answer and clears the connected state.
    EXPECT_TRUE (core.respond (ZarvoSysex::sysexDisconnect).empty());
    EXPECT_FALSE (core.isConnected());
}

//==============================================================================
TEST_F (EmulatorCore, ASoundChoiceChangesTheInstrumentsSoundAsTheDevicesMenuDoes)
{
    auto& m = core.memory();
    // Reads the sound of instrument 4 in the current pattern.
    auto sound = [&] { return m.patterns[m.currentPattern].data.instruments[4].soundNumber.get(); };
    struct Case
    {
        uint8_t part;
        uint16_t value;
        uint8_t status;
        uint16_t sound;   // afterwards
    } cases[] = {
        { 0, 230, 0, 230 },    // a built-in sound
        { 0, 538, 0, 538 },    // "Off"
        { 1, 0, 0, 539 },      // a file already active keeps its place
        { 1, 5, 0, 539 + 3 },  // "Loop120.wav" becomes active in the first free entry
        { 1, 5, 0, 539 + 3 },
        { 1, 600, 0, 600 },    // the announce before an upload names the sound as stored
        { 10, 77, 0, 600 },    // any other part only announces
        { 0, 539, 6, 600 },    // no such built-in sound
        { 1, 3, 6, 600 },      // an empty entry of the audio list
    };
    for (auto& k : cases)
    {
        // {instrument 4, part, value low 7 bits, value high bits}: 600 goes as 0x58, 0x04.
        const auto value = ZarvoSysex::command (0x1B, { 4, k.part, (uint8_t) (k.value & 0x7F), (uint8_t) (k.value >> 7) });
        EXPECT_EQ (core.respond (value), std::vector<SysexBody> { reply (k.status) }) << (int) k.part << " " << k.value;
        EXPECT_EQ (sound(), k.sound) << (int) k.part << " " << k.value;
    }
    std::vector<AudioFileEntry> active;
    parseActiveAudioFileList (m.activeAudioFileList.data(), m.activeAudioFileList.size(), active);
    // The active list now has five entries, with the newly activated file at position 3.
    ASSERT_EQ (active.size(), 5u);
    EXPECT_EQ (active[3].name, "Loop120");
    // Instrument index 33 is past the last one, so status 6.
    EXPECT_EQ (core.respond (ZarvoSysex::command (0x1B, { 33, 0, 1, 0 })), std::vector<SysexBody> { reply (6) }) << "no 34th instrument";
}

//==============================================================================
TEST_F (EmulatorCore, ListCommandsChangeTheMemoryAsTheyNameAndNothingElse)
{
    const uint16_t current = 17;
    core.reportCurrentPattern (current);
    // Each case starts again from this memory.
    const auto original = core.memory();

    using Check = std::function<void (const ZarvoEmulatorMemory& before, const ZarvoEmulatorMemory& after)>;
    // Collects everything that belongs to one instrument: its 128-byte entry, its three
    // quick-access bytes and its byte in each per-instrument array. For index 32, 0 stands in for
    // the array bytes, since they are only read below index 32.
    auto instrumentBytes = [] (const _DATA_PATTERN_BODY& d, int i) {
        auto v = bytes (bytesOf (d.instruments[i]), 128);
        v.insert (v.end(), d.quickAccess[i], d.quickAccess[i] + 3);
        for (auto* a : { d.ledColour, d.ledAnimation, d.variation, d.sidePitchVariation, d.bottomPitchVariation,
                         d.sideLevelVariation, d.bottomLevelVariation, d.midiChannel })
            v.push_back (i < 32 ? a[i] : 0);
        return v;
    };
    // Checks that every one of the 33 instruments outside `changed` is unchanged and that the
    // rhythm part is untouched.
    auto sameInstrumentsBut = [&] (const ZarvoEmulatorMemory& b, const ZarvoEmulatorMemory& a, std::set<int> changed) {
        for (int i = 0; i < 33; ++i)
            if (changed.count (i) == 0)
            {
                EXPECT_EQ (instrumentBytes (a.patterns[current].data, i), instrumentBytes (b.patterns[current].data, i)) << i;
            }
        EXPECT_EQ (0, std::memcmp (&a.patterns[current].rhythm, &b.patterns[current].rhythm, 9236)) << "the events stay";
    };

    struct Case
    {
        const char* what;
        SysexBody command;
        uint8_t status;
        // -1 means no pattern may change, as in the refused cases.
        int pattern;   // the one pattern (record and name) that may change
        Check check;
    };
    const Case cases[] = {
        { "copy instrument 3 onto 10", cmd (0x05, { 3, 10 }), 0, current,
          [&] (auto& b, auto& a) {
              EXPECT_EQ (instrumentBytes (a.patterns[current].data, 10), instrumentBytes (b.patterns[current].data, 3));
              sameInstrumentsBut (b, a, { 10 });
          } },
        { "swap instruments 0 and 31", cmd (0x06, { 0, 31 }), 0, current,
          [&] (auto& b, auto& a) {
              EXPECT_EQ (instrumentBytes (a.patterns[current].data, 0), instrumentBytes (b.patterns[current].data, 31));
              EXPECT_EQ (instrumentBytes (a.patterns[current].data, 31), instrumentBytes (b.patterns[current].data, 0));
              sameInstrumentsBut (b, a, { 0, 31 });
          } },
        { "erase instrument 4", cmd (0x07, { 4, 0 }), 0, current,
          [&] (auto& b, auto& a) {
              auto& e = a.patterns[current].data.instruments[4];
              EXPECT_EQ (e.soundNumber.get(), PatternLimits::soundOff);
              EXPECT_EQ (e.insertEffectSlot, PatternLimits::noInsertEffect);
              EXPECT_EQ (a.patterns[current].data.ledColour[4], 0);
              sameInstrumentsBut (b, a, { 4 });
          } },
        { "copy pattern 130 to 5", cmd (0x08, { 0x02, 0x01, 0x05, 0x00 }), 0, 5,
          [&] (auto& b, auto& a) {
              // {0x02, 0x01, 0x05, 0x00}: source 2 + 128 = 130, target 5. Both the record and the
              // name are copied.
              EXPECT_EQ (0, std::memcmp (&a.patterns[5], &b.patterns[130], sizeof (PatternRecord)));
              EXPECT_EQ (nameOf (a, 5), nameOf (b, 130));
          } },
        { "erase pattern 9", cmd (0x09, { 9, 0, 0, 0 }), 0, 9,
          [&] (auto&, auto& a) {
              auto& p = a.patterns[9];
              EXPECT_EQ (nameOf (a, 9), std::string (16, '\0'));
              EXPECT_EQ (p.rhythm.tempo.get(), 1200);
              EXPECT_TRUE (std::none_of (std::begin (p.rhythm.events), std::end (p.rhythm.events), [] (auto& e) { return e.inUse != 0; }));
              EXPECT_TRUE (std::all_of (std::begin (p.data.instruments), std::end (p.data.instruments),
                                        [] (auto& e) { return e.soundNumber.get() == PatternLimits::soundOff; }));
              // An erased pattern must still pass isPatternRecordLoaded.
              EXPECT_TRUE (isPatternRecordLoaded (p)) << "the editor must not take it for a pattern never loaded";
          } },
        { "rename pattern 200", cmd (0x0A, { 0x48, 0x01, 'N', 'E', 'W', 0xC9, '5', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 0, 200,
          [&] (auto& b, auto& a) {
              // Name bytes are stored as sent, including 0xC9, padded with zeros to 16.
              EXPECT_EQ (nameOf (a, 200), std::string ("NEW\xC9" "5") + std::string (11, '\0'));
              EXPECT_EQ (0, std::memcmp (&a.patterns[200], &b.patterns[200], sizeof (PatternRecord)));
          } },
        { "rename with 17 name bytes", cmd (0x0A, { 1, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q' }), 7, -1, {} },
        { "copy instrument 33", cmd (0x05, { 33, 1 }), 6, -1, {} },
        { "swap onto instrument 40", cmd (0x06, { 1, 40 }), 6, -1, {} },
        { "copy pattern to 384", cmd (0x08, { 1, 0, 0x00, 0x03 }), 6, -1, {} },
        { "erase pattern 400", cmd (0x09, { 0x10, 0x03, 0, 0 }), 6, -1, {} },
        { "copy pattern without its target", cmd (0x08, { 1, 0 }), 7, -1, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Restores the memory so that cases do not affect each other.
        core.memory() = original;
        EXPECT_EQ (core.respond (c.command), std::vector<SysexBody> { reply (c.status) });
        const auto& after = core.memory();
        // Every pattern other than the one the case names must keep its record and name.
        for (int p = 0; p < 384; ++p)
        {
            if (p == c.pattern)
                continue;
            EXPECT_EQ (0, std::memcmp (&after.patterns[(size_t) p], &original.patterns[(size_t) p], sizeof (PatternRecord))) << p;
            EXPECT_EQ (nameOf (after, (size_t) p), nameOf (original, (size_t) p)) << p;
        }
        // Only successful cases carry a check.
        if (c.check)
            c.check (original, after);
    }
}

//==============================================================================
TEST_F (EmulatorCore, InjectedFaultsProduceWhatTheyPromiseForTheRequestsTheyName)
{
    // Busy for the second and third name requests only.
    core.injectFault ({ 0x04, Kind::answerStatus, 126, 2, 1 });
    auto first = core.respond (cmd (0x04));
    ASSERT_EQ (first.size(), 1u);
    EXPECT_TRUE (parseChunk (first[0]));
    EXPECT_EQ (core.respond (cmd (0x04)), std::vector<SysexBody> { reply (126) });
    EXPECT_EQ (core.respond (cmd (0x04)), std::vector<SysexBody> { reply (126) });
    // The fourth request is past both the skipped one and the two hit, so it starts a transfer
    // again.
    EXPECT_TRUE (parseChunk (core.respond (cmd (0x04)).at (0)));
    EXPECT_EQ (core.faultsLeft(), 0u);

    // Default fields: hits the next connect once, which then goes unanswered.
    core.injectFault ({ 0x18, Kind::staySilent });
    EXPECT_TRUE (core.respond (ZarvoSysex::sysexConnect).empty());
    EXPECT_EQ (core.respond (ZarvoSysex::sysexConnect), std::vector<SysexBody> { ack });

    // A transfer that ends after two chunks.
    core.injectFault ({ 0x00, Kind::endTransferEarly, 2 });
    auto early = download (core, cmd (0x00, { 1, 3, 0 }), 5440);
    EXPECT_TRUE (early.ended);
    EXPECT_EQ (early.chunks.size(), 2u);

    // Faults of single chunks: the chunk named by the fault's value.
    struct ChunkCase
    {
        Kind kind;
        uint8_t command;
        SysexBody request;
        uint32_t size;
        std::function<void (const SysexBody&)> check;
        // The chunk after the faulty one. The fault value 1 marks the chunk at 1024, so the next
        // is at 2048. Skipping the chunk at 1024 makes the chunk at 2048 the faulty reply, so 3072
        // follows.
        uint32_t nextOffset = 2048;
    } chunkCases[] = {
        { Kind::chunkOutOfBounds, 0x04, cmd (0x04), 6144,
          [] (const SysexBody& b) {
              auto c = parseChunk (b);
              ASSERT_TRUE (c);
              // Starts inside the 6144-byte block but runs past its end.
              EXPECT_GT (c->offset + c->length, 6144u);
              EXPECT_LT (c->offset, 6144u);
          } },
        { Kind::truncatedChunk, 0x0B, cmd (0x0B), 20000, [] (const SysexBody& b) { EXPECT_EQ (b.size(), 8u); } },
        { Kind::wrongChunkHeader, 0x10, cmd (0x10, { 1, 60, 100, 0, 0 }), 9236,
          [] (const SysexBody& b) {
              ASSERT_GE (b.size(), 10u);
              EXPECT_EQ (b[3], 0x64);
              EXPECT_EQ (b[4], 0x20);
          } },
        { Kind::shortChunk, 0x02, cmd (0x02), 49000,
          [] (const SysexBody& b) {
              auto c = parseChunk (b);
              ASSERT_TRUE (c);
              EXPECT_EQ (c->offset, 1024u);
              EXPECT_EQ (c->length, 1024u);
              // The header claims 1024 bytes while 1023 arrive.
              EXPECT_EQ (c->data.size(), 1023u);
          } },
        { Kind::skipChunk, 0x00, cmd (0x00, { 0, 3, 0 }), 9236,
          [] (const SysexBody& b) {
              auto c = parseChunk (b);
              ASSERT_TRUE (c);
              EXPECT_EQ (c->offset, 2048u) << "the chunk at 1024 never goes out";
          },
          3072 },
    };
    for (auto& c : chunkCases)
    {
        SCOPED_TRACE (c.command);
        core.injectFault ({ c.command, c.kind, 1 });
        // The first chunk comes unchanged; the ack below brings the faulty one.
        ASSERT_EQ (core.respond (c.request).size(), 1u);
        auto bad = core.respond (ack);
        ASSERT_EQ (bad.size(), 1u);
        c.check (bad[0]);
        auto afterBad = core.respond (ack);
        ASSERT_EQ (afterBad.size(), 1u);
        EXPECT_EQ (parseChunk (afterBad[0])->offset, c.nextOffset) << "the transfer goes on if the editor acknowledges";
    }

    core.injectFault ({ 0x15, Kind::settingsLengthField, 190 });
    auto settings = core.respond (cmd (0x15, { 0 })).at (0);
    // The length field says 190 while the message still holds the packed 191 bytes: 227 in all.
    EXPECT_EQ (settings[6], 0x3E);
    EXPECT_EQ (settings[7], 0x01);
    EXPECT_EQ (settings.size(), 227u);
    // Answers the faulty settings reply, so it does not take the next request's status.
    core.respond (reply (7));

    core.injectFault ({ 0x15, Kind::settingsPackedCount, 220 });
    settings = core.respond (cmd (0x15, { 0 })).at (0);
    // The length field stays 191 while 220 packed bytes follow.
    EXPECT_EQ (settings[6], 0x3F);
    EXPECT_EQ (settings.size(), 8u + 220u);
    core.respond (reply (0));

    core.injectFault ({ 0x1E, Kind::effectsLength, 60 });
    auto effects = core.respond (cmd (0x1E, { 0 })).at (0);
    EXPECT_EQ (effects[6], 60);
    EXPECT_EQ (effects[7], 0);
    // The table is cut to 60 bytes: 60 + ⌈60 / 7⌉ = 69 packed.
    EXPECT_EQ (effects.size(), 8u + packedSize (60));

    // A refused upload chunk is not stored.
    const auto before = dataPartOf (core, 12);
    // Two matching chunks pass, then status 9 answers one: the third chunk.
    core.injectFault ({ 0x20, Kind::answerStatus, 9, 1, 2 });
    const auto answers = upload (core, 1, 12, randomBlock (5440, 5));
    // One answer for the request and each of the six chunks, plus upload-done.
    ASSERT_EQ (answers.size(), 8u);
    // Index 0 answers the request, so index 3 answers the third chunk.
    EXPECT_EQ (answers[3], reply (9)) << "the third chunk";
    // The third chunk covers bytes 2048 to 3071, which still hold the old data.
    EXPECT_TRUE (std::equal (before.begin() + 2048, before.begin() + 3072, dataPartOf (core, 12).begin() + 2048));

    // Upload-done after two chunks, in place of their status 0; the rest finds no upload.
    core.injectFault ({ 0x01, Kind::uploadDoneEarly, 2 });
    const auto doneEarly = upload (core, 1, 12, randomBlock (5440, 6));
    // The request and the first chunk get status 0 and the second chunk gets upload-done. The four
    // chunks left get status 10 and the end marker gets nothing.
    EXPECT_EQ (doneEarly, (std::vector<SysexBody> { reply (0), reply (0), ZarvoSysex::sysexUploadDone, reply (10), reply (10),
                                                    reply (10), reply (10) }));
    EXPECT_FALSE (core.isUploading());
}

//==============================================================================
namespace
{
// Stores each arriving message's body and the thread it came on, under the mutex, and wakes
// waitFor.
struct Collector : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        bodies.push_back (ZarvoMessage::bodyOf (m));
        threads.insert (std::this_thread::get_id());
        arrived.notify_all();
    }

    bool waitFor (size_t n)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // Waits up to two seconds until at least n bodies have arrived in total, not n more.
        return arrived.wait_for (lock, std::chrono::seconds (2), [&] { return bodies.size() >= n; });
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<SysexBody> bodies;
    std::set<std::thread::id> threads;
};
} // namespace

// The emulated device on a bus, with the editor's side of it opened and started by hand.
class EmulatorOnTheBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opens the bus's first input and output, which reach the emulator constructed on that
        // bus.
        input = bus.openInput (bus.getInputs()[0].identifier, &collector);
        output = bus.openOutput (bus.getOutputs()[0].identifier);
        ASSERT_TRUE (input && output);
        // Messages reach the collector only once the input is started.
        input->start();
    }

    VirtualMidiBus bus;
    ZarvoEmulator device { bus };
    Collector collector;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
};

TEST_F (EmulatorOnTheBus, ItAnswersOnTheInputThreadAndReportsChangeItsMemory)
{

    // The name request gets a busy status instead of a chunk.
    device.injectFault ({ 0x04, Kind::answerStatus, 126 });
    output->sendMessageNow (ZarvoMessage::sysexOf (cmd (0x04)));
    device.reportCurrentPattern (300);
    device.reportInstrumentSelected (40);
    device.reportInstrumentSelected (7);
    device.reportPosition (272);
    // The busy reply and the four reports.
    ASSERT_TRUE (collector.waitFor (5));

    std::vector<SysexBody> bodies;
    std::set<std::thread::id> threads;
    {
        std::lock_guard<std::mutex> lock (collector.mutex);
        bodies = collector.bodies;
        threads = collector.threads;
    }
    // 0x2C + 2 × 128 = 300 for the pattern and 0x10 + 2 × 128 = 272 for the position, in the order
    // they were reported.
    EXPECT_EQ (bodies, (std::vector<SysexBody> { reply (126), cmd (0x1D, { 0x2C, 0x02 }), cmd (0x12, { 40 }),
                                                          cmd (0x12, { 7 }), cmd (0x13, { 0x10, 0x02 }) }));
    // All callbacks came on the input thread, none on the test's own.
    EXPECT_EQ (threads.count (std::this_thread::get_id()), 0u);
    EXPECT_EQ (device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.currentPattern; }), 300);
    EXPECT_EQ (device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[300].data.selectedInstrument; }), 7)
        << "an out-of-range selection is sent but not stored";
    // The device saw the name request exactly once.
    EXPECT_EQ (device.countReceived (cmd (0x04)), 1);
}

TEST_F (EmulatorOnTheBus, HoldingFromARequestKeepsBackItsRepliesAndLaterOnesButNotTheEarlierOnes)
{
    device.holdRepliesFrom (cmd (0x1E));
    // Answered at once, because holding only starts at the named request.
    output->sendMessageNow (ZarvoMessage::sysexOf (cmd (0x18)));
    ASSERT_TRUE (collector.waitFor (1));
    // Not holding: the first request was not the one named.
    EXPECT_FALSE (device.isHolding());
    output->sendMessageNow (ZarvoMessage::sysexOf (cmd (0x1E, { 0 })));
    output->sendMessageNow (ZarvoMessage::sysexOf (cmd (0x18)));
    // Holding begins with the effects request and also covers the request after it.
    EXPECT_TRUE (device.isHolding());

    // Sent as it stands, ahead of what is held.
    device.sendMessageToEditor (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (collector.waitFor (2));
    device.holdReplies (false);
    // Releasing sends the held effects reply and the later status after the note.
    ASSERT_TRUE (collector.waitFor (4));

    std::lock_guard<std::mutex> lock (collector.mutex);
    ASSERT_EQ (collector.bodies.size(), 4u);
    EXPECT_EQ (collector.bodies[0], reply (0));
    // bodyOf gives an empty body for a message that is not system-exclusive.
    EXPECT_TRUE (collector.bodies[1].empty()) << "the note, which is no system-exclusive message";
    // Only the header of the effects reply is compared.
    EXPECT_EQ (std::vector<uint8_t> (collector.bodies[2].begin(), collector.bodies[2].begin() + 5), cmd (0x1F));
    EXPECT_EQ (collector.bodies[3], reply (0));
}
