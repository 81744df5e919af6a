#pragma once

#include "ZarvoDataMessage.h"
#include "ZarvoSendDataMessage.h"

#include <array>
#include <string>

// Downloads part N of one pattern (0 the rhythm part, 1 the data part) into a payload the size
// of record type T.
template <typename T, int N>
class ZarvoPatternReq : public ZarvoDataMessage
{
public:
    ZarvoPatternReq() : ZarvoDataMessage (ZarvoSysex::command (ZarvoSysex::patternRequest, { (uint8_t) N, 0, 0 }))
    {
        name = "PatternReq-" + std::to_string (N);
    }

    uint8_t* payload() override { return data.data(); }
    uint32_t payloadSize() const override { return (uint32_t) sizeof (T); }

private:
    std::array<uint8_t, sizeof (T)> data {};
};

// Uploads part N of one pattern from a payload the size of record type T.
template <typename T, int N>
class ZarvoSendPatternReq : public ZarvoSendDataMessage
{
public:
    ZarvoSendPatternReq() : ZarvoSendDataMessage (ZarvoSysex::command (ZarvoSysex::patternUpload, { (uint8_t) N, 0, 0 }))
    {
        name = "SendPattern-" + std::to_string (N);
    }

    uint8_t* payload() override { return data.data(); }
    uint32_t payloadSize() const override { return (uint32_t) sizeof (T); }

private:
    std::array<uint8_t, sizeof (T)> data {};
};
