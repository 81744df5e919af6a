#pragma once

#include "ZarvoDataMessage.h"
#include "ZarvoSendDataMessage.h"
#include "ZarvoListener.h"

#include <array>
#include <atomic>
#include <string>

// Downloads part N of one pattern (0 the rhythm part, 1 the data part) into a payload the size
// of record type T. The rhythm part's completion tells its owner, which copies it into the
// record of the pattern it was requested for.
template <typename T, int N>
class ZarvoPatternReq : public ZarvoDataMessage
{
public:
    explicit ZarvoPatternReq (ZarvoListener* ownerToTell)
        : ZarvoDataMessage (ZarvoSysex::command (ZarvoSysex::patternRequest, { (uint8_t) N, 0, 0 })), owner (ownerToTell)
    {
        name = "PatternReq-" + std::to_string (N);
    }

    uint8_t* payload() override { return data.data(); }
    uint32_t payloadSize() const override { return (uint32_t) sizeof (T); }

    juce::MidiMessage startRequest (uint16_t patternIndex)
    {
        requestedPattern = patternIndex;
        return ZarvoDataMessage::startRequest (patternIndex);
    }

    // The pattern of the last startRequest.
    uint16_t getRequestedPattern() const noexcept { return requestedPattern.load(); }

    void complete() override
    {
        ZarvoDataMessage::complete();
        if constexpr (N == 0)
            if (owner != nullptr)
                owner->patternDataChanged();
    }

private:
    ZarvoListener* owner;
    std::atomic<uint16_t> requestedPattern { 0 };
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
