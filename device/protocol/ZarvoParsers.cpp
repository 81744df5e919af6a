/*
 * Reads the device's fixed-size list downloads into names and audio file entries. entryAt copies
 * one entry into a zeroed array, so a short or null payload gives zero bytes rather than reads
 * past its end. parseFileList skips slots whose first byte is zero and decodes each name with
 * decodeDeviceName; the public parsers only pick sizes and how the enabled flag is read.
 */
#include "ZarvoParsers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Copies entry `index` of a list of fixed-size entries; bytes beyond the payload read as zero.
template <size_t EntrySize>
std::array<uint8_t, EntrySize> entryAt (const uint8_t* payload, size_t payloadSize, size_t index)
{
    std::array<uint8_t, EntrySize> entry {};
    const size_t start = index * EntrySize;

    // Entry 2 of 49-byte entries starts at 98; with a 100-byte payload only min(49, 2) = 2 bytes
    // are copied and the other 47 stay zero. A start at or past the end copies nothing.
    if (payload != nullptr && start < payloadSize)
        std::memcpy (entry.data(), payload + start, std::min (EntrySize, payloadSize - start));

    return entry;
}

template <size_t EntrySize, size_t NameLength, typename IsEnabled>
void parseFileList (const uint8_t* payload, size_t payloadSize, size_t count,
                    std::vector<AudioFileEntry>& entries, IsEnabled isEnabled)
{
    static_assert (NameLength <= EntrySize);

    for (size_t i = 0; i < count; ++i)
    {
        const auto entry = entryAt<EntrySize> (payload, payloadSize, i);

        // The skipped slot still counts, so the stored number i stays the slot index, not the
        // position in entries.
        if (entry[0] == 0)
            continue;

        entries.push_back ({ decodeDeviceName (entry.data(), NameLength), isEnabled (entry), (int) i });
    }
}
} // namespace

std::string decodeDeviceName (const uint8_t* bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == 0)
        --length;

    std::string name;
    name.reserve (length);

    for (size_t i = 0; i < length; ++i)
    {
        const uint8_t b = bytes[i];

        if (b < 0x80)
        {
            name.push_back ((char) b);
        }
        else
        {
            // Latin-1 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            name.push_back ((char) (0xc0 | (b >> 6)));
            name.push_back ((char) (0x80 | (b & 0x3f)));
        }
    }

    return name;
}

void parsePatternNames (const uint8_t* payload, size_t payloadSize, std::vector<std::string>& names)
{
    using namespace ZarvoLists;

    for (size_t i = 0; i < patternNameCount; ++i)
    {
        const auto entry = entryAt<patternNameLength> (payload, payloadSize, i);
        // Empty slots give empty names too, so exactly patternNameCount names are appended and
        // index i stays pattern i.
        names.push_back (decodeDeviceName (entry.data(), entry.size()));
    }
}

void parseAudioFileList (const uint8_t* payload, size_t payloadSize, std::vector<AudioFileEntry>& entries)
{
    using namespace ZarvoLists;

    parseFileList<audioFileEntrySize, audioFileNameLength> (
        payload, payloadSize, audioFileCount, entries,
        [] (const auto& entry) { return entry[audioFileDisabledByte] == 0; });
}

void parseActiveAudioFileList (const uint8_t* payload, size_t payloadSize, std::vector<AudioFileEntry>& entries)
{
    using namespace ZarvoLists;

    parseFileList<activeAudioFileEntrySize, activeAudioFileNameLength> (
        payload, payloadSize, activeAudioFileCount, entries,
        [] (const auto&) { return true; });
}
