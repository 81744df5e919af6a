#include "FuzzModel.h"
#include "SevenBitPacking.h"
#include "ZarvoParsers.h"
#include "ZarvoRingSettings.h"

#include <algorithm>

namespace
{
bool isCommand (const SysexBody& body, uint8_t command)
{
    return body.size() >= 5 && body[0] == manufacturerId && body[1] == 0x00 && body[2] == 0x70
           && body[3] == 0x63 && body[4] == command;
}

bool isReply (const SysexBody& body)
{
    return body.size() >= 5 && body[0] == manufacturerId && body[1] == 0x00 && body[2] == 0x70
           && body[3] == 0x00;
}
} // namespace

uint32_t FuzzModel::sizeOf (Block block)
{
    switch (block)
    {
        case Block::rhythm: return 9236;
        case Block::data: return 5440;
        case Block::names: return (uint32_t) ZarvoLists::patternNameListSize;
        case Block::audioList: return (uint32_t) ZarvoLists::audioFileListSize;
        case Block::activeAudioList: return (uint32_t) ZarvoLists::activeAudioFileListSize;
        case Block::none: break;
    }
    return 0;
}

void FuzzModel::startRun (bool byRequest)
{
    if (runs.size() == runLimit)
    {
        // The oldest run that no request started gives way.
        auto oldest = std::find_if (runs.begin(), runs.end(), [] (const Run& r) { return ! r.armed; });
        runs.erase (oldest != runs.end() ? oldest : runs.begin());
    }
    runs.push_back ({ std::vector<uint8_t> (blockSize(), 0), 0, armed.request, byRequest });
}

void FuzzModel::arm (Block block, int pattern, bool stepNote)
{
    if (block == Block::data && ! whole.empty())
    {
        auto& last = whole.back();
        if (last.block == Block::rhythm && ! last.stepNote && last.pattern == pattern && last.request == armed.request)
            last.firstOfLoad = true;
    }
    // Only a run started since the last request may go on for the new one: the tap sees a chunk
    // before the object handles it, and the object may handle it after the new request went out.
    // It gives way before the new request's own.
    const auto previous = armed.request;
    runs.erase (std::remove_if (runs.begin(), runs.end(), [&] (const Run& r) { return r.request != previous; }), runs.end());
    for (auto& r : runs)
        r.armed = false;

    armed.block = block;
    armed.pattern = pattern;
    armed.stepNote = stepNote;
    armed.request = ++requests;
    if (pattern >= 0)
        named.push_back (pattern);
    const auto size = blockSize();
    runs.erase (std::remove_if (runs.begin(), runs.end(), [&] (const Run& r) { return r.expected > size; }), runs.end());
    for (auto& r : runs)
        r.payload.resize (size, 0);
    if (block != Block::none)
        startRun (true);
}

uint32_t FuzzModel::blockSize() const
{
    // While no download is armed, a chunk may still be one of the next download's, taken by a
    // request armed but not yet seen going out: it is bounded by the largest block.
    return armed.block == Block::none ? sizeOf (Block::audioList) : sizeOf (armed.block);
}

void FuzzModel::clear()
{
    whole.clear();
    sentUploads.clear();
    named.clear();
    first.clear();
    settings.clear();
}

void FuzzModel::outgoing (const SysexBody& body, int stepNotePattern)
{
    using namespace ZarvoSysex;
    if (body.size() < 5 || body[0] != manufacturerId)
        return;

    if (isCommand (body, dataChunk))
    {
        // An upload's chunk.
        if (! sentUploads.empty() && body.size() >= 10)
        {
            const auto end = body[5] + 128u * body[6] + 16384u * body[7] + body[8] + 128u * body[9];
            sentUploads.back().sent = std::max (sentUploads.back().sent, end);
        }
        return;
    }
    if (isReply (body) || isCommand (body, dataEnd) || isCommand (body, note) || isCommand (body, transport))
        return;   // acknowledgements, an upload's end, and what goes out beside the exchanges

    if (isCommand (body, patternRequest) && body.size() >= 8)
        arm (body[5] == 0 ? Block::rhythm : Block::data, body[6] + 128 * body[7], false);
    else if (isCommand (body, stepNote))
        arm (Block::rhythm, stepNotePattern, true);
    else if (isCommand (body, patternListRequest))
        arm (Block::names, -1, false);
    else if (isCommand (body, audioFileListRequest))
        arm (Block::audioList, -1, false);
    else if (isCommand (body, activeAudioFileListRequest))
        arm (Block::activeAudioList, -1, false);
    else
        arm (Block::none, -1, false);   // any other exchange: no download is armed

    if (isCommand (body, patternUpload) && body.size() >= 8)
    {
        Upload u;
        u.part = body[5];
        u.pattern = body[6] + 128 * body[7];
        sentUploads.push_back (u);
        named.push_back (u.pattern);
    }
}

void FuzzModel::incoming (const SysexBody& body)
{
    using namespace ZarvoSysex;
    auto* upload = sentUploads.empty() || sentUploads.back().outcome != Upload::Outcome::open ? nullptr : &sentUploads.back();

    if (isReply (body))
    {
        if (body.size() != 5)
            return;   // a longer body is no generic reply
        const auto status = body[4];
        if (upload != nullptr && status != 0)
        {
            upload->outcome = Upload::Outcome::failed;
            upload->status = status;
        }
        if (armed.block != Block::none && status == statusBusy)
            startRun (true);   // the request goes out again
        else if (status != 0)
            runs.clear();
        return;
    }

    // The markers are exactly their five bytes.
    if (body == sysexUploadDone)
    {
        if (upload != nullptr)
        {
            const auto size = upload->part == 0 ? sizeOf (Block::rhythm) : sizeOf (Block::data);
            upload->outcome = upload->sent >= size ? Upload::Outcome::done : Upload::Outcome::doneEarly;
        }
        return;
    }

    if (isCommand (body, ringSettingsData) && body.size() >= 8)
    {
        std::vector<uint8_t> block (unpackedSize ((uint32_t) body.size() - 8));
        block.resize (unpackSevenBit (block.data(), body.data() + 8, (uint32_t) body.size() - 8));
        if (block.size() >= ZarvoRingSettings::blockSize)
        {
            block.resize (ZarvoRingSettings::blockSize);
            settings.push_back (std::move (block));
        }
        return;
    }

    if (isCommand (body, currentPattern) && body.size() == 7)
    {
        // A switch of the device's user, fed in the device's place: a selection fed after it
        // lands in that pattern, though the device never went there.
        named.push_back (body[5] + 128 * body[6]);
        return;
    }

    if (body == sysexDataEnd)
    {
        for (auto& r : runs)
        {
            if (armed.block != Block::none && r.expected == sizeOf (armed.block))
            {
                auto t = armed;
                t.payload = std::move (r.payload);
                whole.push_back (std::move (t));
            }
        }
        // A run that has taken nothing is still waiting: the marker closed an earlier answer.
        runs.erase (std::remove_if (runs.begin(), runs.end(), [] (const Run& r) { return r.expected != 0; }), runs.end());
        return;
    }

    if (! isCommand (body, dataChunk) || body.size() < 10)
        return;
    const auto offset = body[5] + 128u * body[6] + 16384u * body[7];
    const auto length = body[8] + 128u * body[9];
    const auto carried = unpackedSize ((uint32_t) body.size() - 10);
    if (offset == 0)
    {
        startRun (false);
        if (length > 0 && length <= carried && length <= blockSize())
        {
            if (first.size() == firstChunkLimit)
                first.erase (first.begin());
            first.emplace_back (length);
            unpackSevenBit (first.back().data(), body.data() + 10, packedSize (length));
        }
    }
    // A chunk repeated (one before the expected offset) is passed over, and so is one further on
    // before a run's first chunk (the rest of an earlier answer); one further on after it, or one
    // that does not carry its length or passes the block's end, ends the transfer.
    const bool fits = length <= carried && (uint64_t) offset + length <= blockSize();
    runs.erase (std::remove_if (runs.begin(), runs.end(),
                                [&] (const Run& r)
                                { return (offset > r.expected && r.expected != 0) || (offset == r.expected && ! fits); }),
                runs.end());
    for (auto& r : runs)
    {
        if (offset != r.expected)
            continue;
        unpackSevenBit (r.payload.data() + offset, body.data() + 10, packedSize (length));
        r.expected = offset + length;
    }
    // Runs that came to the same bytes go on as one.
    for (size_t i = 0; i < runs.size(); ++i)
        for (size_t j = runs.size(); j-- > i + 1;)
            if (runs[j].expected == runs[i].expected && runs[j].payload == runs[i].payload)
            {
                runs[i].armed = runs[i].armed || runs[j].armed;
                runs.erase (runs.begin() + (std::ptrdiff_t) j);
            }
}
