#pragma once

#include "ZarvoSysex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What the device object may accept, worked out from what went past its ports, in the order it
// went past. Fed on the port threads under the caller's lock.
//
// A download is armed by its request (a pattern request names the pattern and the part; a step
// note arms the rhythm part of the pattern the harness made it for). A transfer counts as whole
// when its chunks follow each other from offset 0, each carrying the length it claims, and the
// end marker comes when they reach the block's size; a chunk sent again (below the offset
// expected) is passed over, a busy reply starts the transfer over, another failure status or a
// chunk further on ends it. Before its first chunk, a chunk further on or an end marker is the
// rest of an earlier answer, and is passed over. Only a whole transfer may change what the
// object holds, and only the block of the pattern it was armed for.
//
// Seen from outside, a request is armed just before it goes out, and a chunk may arrive in
// between: a chunk at offset 0 may start a transfer at any time, and one under way when a
// request goes out may go on for it. The model follows each of these runs (a few at most, the
// request's own always) and accepts what any of them makes whole.
class FuzzModel
{
public:
    enum class Block { none, rhythm, data, names, audioList, activeAudioList };

    struct Transfer
    {
        Block block = Block::none;
        int pattern = -1;
        bool stepNote = false;   // a rhythm part brought by a step note, not by a pattern load
        // A rhythm part whose request the data part's of the same pattern followed: the first
        // half of a pattern load, which changes the record only together with the second.
        bool firstOfLoad = false;
        uint64_t request = 0;    // the number of the request that armed it, in order
        std::vector<uint8_t> payload;
    };

    struct Upload
    {
        int part = 0;
        int pattern = 0;
        uint32_t sent = 0;       // bytes the object sent in chunks
        enum class Outcome { open, done, doneEarly, failed } outcome = Outcome::open;
        int status = 0;          // the failure status that ended it
    };

    // stepNotePattern: the pattern a step note that goes out now was made for.
    void outgoing (const SysexBody& body, int stepNotePattern);
    void incoming (const SysexBody& body);

    const std::vector<Transfer>& transfers() const noexcept { return whole; }
    const std::vector<Upload>& uploads() const noexcept { return sentUploads; }
    // Every first chunk delivered that carries its length (its bytes), the last few: a request
    // armed again may take one sent before it went out, in place of its transfer's own.
    const std::vector<std::vector<uint8_t>>& firstChunks() const noexcept { return first; }
    // The patterns that a request, an upload or a step note of the object named.
    const std::vector<int>& namedPatterns() const noexcept { return named; }
    // Every settings block delivered whole (191 bytes).
    const std::vector<std::vector<uint8_t>>& settingsBlocks() const noexcept { return settings; }

    // Forgets what was seen; a transfer that runs on stays armed.
    void clear();

    static uint32_t sizeOf (Block block);

private:
    void arm (Block block, int pattern, bool stepNote);

    struct Run
    {
        std::vector<uint8_t> payload;
        uint32_t expected = 0;
        uint64_t request = 0;   // the request armed when it started
        bool armed = false;     // started by the request going out (or going out again)
    };
    // byRequest: the run the request itself starts, never pushed out by first chunks.
    void startRun (bool byRequest);
    uint32_t blockSize() const;
    static constexpr size_t runLimit = 6;

    Transfer armed;
    std::vector<Run> runs;
    uint64_t requests = 0;
    std::vector<Transfer> whole;
    std::vector<Upload> sentUploads;
    std::vector<int> named;
    std::vector<std::vector<uint8_t>> first;
    static constexpr size_t firstChunkLimit = 32;
    std::vector<std::vector<uint8_t>> settings;
};
