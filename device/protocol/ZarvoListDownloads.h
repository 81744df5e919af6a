#pragma once

#include "ZarvoDataMessage.h"

#include <array>

// The list downloads and the effect table: ZarvoDataMessages with a fixed payload each.

template <size_t Size>
class ZarvoFixedDownload : public ZarvoDataMessage
{
public:
    using ZarvoDataMessage::ZarvoDataMessage;
    uint8_t* payload() override { return data.data(); }
    uint32_t payloadSize() const override { return (uint32_t) Size; }

private:
    std::array<uint8_t, Size> data {};
};

// The 384 pattern names, 16 bytes each.
class ZarvoPatternNameList : public ZarvoFixedDownload<6144>
{
public:
    ZarvoPatternNameList() : ZarvoFixedDownload (ZarvoSysex::sysexPatternListRequest) { name = "PatternListReq"; }
};

// The audio files, 1000 entries of 49 bytes.
class ZarvoAudioFileList : public ZarvoFixedDownload<49000>
{
public:
    ZarvoAudioFileList() : ZarvoFixedDownload (ZarvoSysex::sysexAudioFileListRequest) { name = "AudioFileListReq"; }
};

// The active audio files, 1000 entries of 20 bytes.
class ZarvoActiveAudioFileList : public ZarvoFixedDownload<20000>
{
public:
    ZarvoActiveAudioFileList() : ZarvoFixedDownload (ZarvoSysex::sysexActiveAudioFileListRequest)
    {
        name = "ActiveAudioFileListReq";
    }
};

// The insert-effect types, 11 entries of 6 bytes, answered by one unacknowledged message
// manufacturerId 00 70 63 1F 00 lo hi <packed>.
class ZarvoRequestEffects : public ZarvoFixedDownload<66>
{
public:
    ZarvoRequestEffects() : ZarvoFixedDownload (ZarvoSysex::sysexRequestEffects)
    {
        name = "RequestEffects";
        chunkHeader = ZarvoSysex::sysexEffectsReply;
        dataStart = 8;
        acknowledgeChunks = false;
    }

    uint32_t chunkOffset (const SysexView&) const override { return 0; }
    uint32_t chunkLength (const SysexView& body) const override
    {
        return body.size < 8 ? 0u : (uint32_t) body.data[6] + 128u * body.data[7];
    }

    // The table's bytes live in the payload.
    uint8_t* effectTypeTable() { return payload(); }
};
