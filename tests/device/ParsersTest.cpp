/*
 * Tests the parsers that turn device list payloads into names and audio file entries. Pattern
 * names are 16-byte fields, 384 of them, appended to the caller's vector with trailing zeros
 * dropped. Their Latin-1 bytes are returned as UTF-8. Audio file lists give entries carrying name,
 * enabled flag and position, and skip entries whose first byte is zero. A payload shorter than the
 * list size reads as if zero-padded.
 */
#include "ZarvoParsers.h"

#include <gtest/gtest.h>
#include <cstring>

// Readable failure messages.
static void PrintTo (const AudioFileEntry& e, std::ostream* os)
{
    *os << "{ \"" << e.name << "\", " << (e.enabled ? "enabled" : "disabled") << ", " << e.index << " }";
}

namespace
{
// Copies the bytes without a terminator; the caller keeps offset plus size within the payload.
void put (std::vector<uint8_t>& payload, size_t offset, const std::string& bytes)
{
    std::memcpy (payload.data() + offset, bytes.data(), bytes.size());
}
} // namespace

TEST (Parsers, PatternNamesLoseTheirTrailingZerosAndAllZeroEntriesAreEmpty)
{
    std::vector<uint8_t> payload (ZarvoLists::patternNameListSize, 0);
    put (payload, 0, "KICK");
    put (payload, 16, "ABCDEFGHIJKLMNOP");   // all 16 bytes
    put (payload, 32, "A B ");               // spaces are kept
    // Entry 383 is the last; it lands at names[384] because names already holds one entry.
    put (payload, 383 * 16, "Last");

    std::vector<std::string> names { "kept" };
    parsePatternNames (payload.data(), payload.size(), names);

    ASSERT_EQ (names.size(), 1u + 384u) << "names are appended";
    EXPECT_EQ (names[1], "KICK");
    EXPECT_EQ (names[2], "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (names[3], "A B ");
    // An all-zero entry still yields a name, the empty string, so the count stays 384.
    EXPECT_EQ (names[4], "");
    EXPECT_EQ (names[384], "Last");
}

TEST (Parsers, NameBytesAreReadAsLatin1AndGivenAsUtf8)
{
    // Each Latin-1 byte is the code point of the same value; from 0x80 up it becomes two UTF-8
    // bytes, so 0xE9 gives C3 A9.
    const struct { std::string stored, utf8; } cases[] = {
        { "Caf\xE9", "Caf\xC3\xA9" },                // e acute
        { "\x80\xA0\xFF", "\xC2\x80\xC2\xA0\xC3\xBF" },
        { "plain", "plain" },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> payload (ZarvoLists::patternNameListSize, 0);
        put (payload, 0, c.stored);
        std::vector<std::string> names;
        parsePatternNames (payload.data(), payload.size(), names);
        EXPECT_EQ (names.at (0), c.utf8);
    }
}

TEST (Parsers, AudioFileListSkipsEmptyEntriesAndKeepsEachEntrysNumber)
{
    using namespace ZarvoLists;
    std::vector<uint8_t> payload (audioFileListSize, 0);
    // Offset of entry i; entries lie back to back at audioFileEntrySize bytes each.
    auto entry = [&] (size_t i) { return i * audioFileEntrySize; };

    put (payload, entry (0), "kick.wav");
    put (payload, entry (1) + 1, "hidden");             // byte 0 zero: empty, whatever follows
    put (payload, entry (2), "snare.wav");
    // A non-zero disabled byte makes the entry's enabled flag false.
    payload[entry (2) + audioFileDisabledByte] = 1;     // may not be chosen
    const std::string longest (45, 'x');
    // A 45-character name, the longest in this test, is read whole.
    put (payload, entry (999), longest);
    put (payload, entry (999) + 46, "\x01\x02\x03");   // bytes 46-48 are not part of anything

    std::vector<AudioFileEntry> files;
    parseAudioFileList (payload.data(), payload.size(), files);

    // Empty entries are dropped but each kept entry carries its original position: 0, 2 and 999.
    EXPECT_EQ (files, (std::vector<AudioFileEntry> { { "kick.wav", true, 0 },
                                                     { "snare.wav", false, 2 },
                                                     { longest, true, 999 } }));
}

TEST (Parsers, ActiveAudioFileListEntriesAreAlwaysEnabled)
{
    using namespace ZarvoLists;
    std::vector<uint8_t> payload (activeAudioFileListSize, 0);
    put (payload, 0, "loop1");
    // A full 16-character name; the bytes after it are ignored, and active entries are enabled
    // whatever follows.
    put (payload, 5 * activeAudioFileEntrySize, "0123456789abcdef");
    put (payload, 5 * activeAudioFileEntrySize + 16, "\x01\x01\x01\x01");   // not read

    std::vector<AudioFileEntry> files;
    parseActiveAudioFileList (payload.data(), payload.size(), files);

    EXPECT_EQ (files, (std::vector<AudioFileEntry> { { "loop1", true, 0 },
                                                     { "0123456789abcdef", true, 5 } }));
}

TEST (Parsers, AShortPayloadReadsAsIfZeroPadded)
{
    // Only the first 20 bytes exist: the parsers must not read past them.
    const std::string bytes = "ABCDEFGHIJKLMNOPQRST";
    // 20 bytes: the first name takes 16, the second the remaining 4, and every later one is empty;
    // the audio list reads all 20 as the first entry's name.
    const std::vector<uint8_t> payload (bytes.begin(), bytes.end());

    std::vector<std::string> names;
    parsePatternNames (payload.data(), payload.size(), names);
    ASSERT_EQ (names.size(), 384u);
    EXPECT_EQ (names[0], "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (names[1], "QRST");
    EXPECT_EQ (names[2], "");

    std::vector<AudioFileEntry> files;
    parseAudioFileList (payload.data(), payload.size(), files);
    EXPECT_EQ (files, (std::vector<AudioFileEntry> { { bytes, true, 0 } }));

    files.clear();
    // A null payload with length 0 must give no entries.
    parseActiveAudioFileList (nullptr, 0, files);
    EXPECT_TRUE (files.empty());
}
