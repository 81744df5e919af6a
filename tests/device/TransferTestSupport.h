#pragma once

#include "SevenBitPacking.h"
#include "Zarvo.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

inline juce::MidiMessage sysex (const SysexBody& body) { return ZarvoMessage::sysexOf (body); }

// Records what a message object sends back on its own.
struct RecordingOutput : ZarvoOutput
{
    bool sendToDevice (const juce::MidiMessage& m) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        sent.push_back (ZarvoMessage::bodyOf (m));
        return open;
    }
    bool isOutputOpen() const override { return open; }
    size_t count (const SysexBody& body)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return (size_t) std::count (sent.begin(), sent.end(), body);
    }

    bool open = true;
    std::mutex mutex;
    std::vector<SysexBody> sent;
};

// The head followed by `length` bytes of data, packed.
inline SysexBody withPacked (SysexBody head, const uint8_t* data, uint32_t length)
{
    const auto start = head.size();
    head.resize (start + packedSize (length));
    packSevenBit (head.data() + start, data, length);
    return head;
}

inline SysexBody withPacked (SysexBody head, const std::vector<uint8_t>& data)
{
    return withPacked (std::move (head), data.data(), (uint32_t) data.size());
}

// A download chunk carrying `length` bytes of data whose length field says `lengthField`.
inline SysexBody chunk (uint32_t offset, const uint8_t* data, uint32_t length, uint32_t lengthField)
{
    return withPacked (ZarvoSysex::command (ZarvoSysex::dataChunk, { (uint8_t) (offset & 0x7F), (uint8_t) ((offset >> 7) & 0x7F),
                                                                     (uint8_t) ((offset >> 14) & 0x7F), (uint8_t) (lengthField & 0x7F),
                                                                     (uint8_t) ((lengthField >> 7) & 0x7F) }),
                       data, length);
}

// Bytes that differ from position to position and from seed to seed.
inline std::vector<uint8_t> pattern (size_t size, int seed)
{
    std::vector<uint8_t> bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) ((i * 31 + (size_t) seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

using DataDownload = ZarvoPatternReq<_DATA_PATTERN_BODY, 1>;

// Lets another thread race a message being taken: starts `other` on a thread of its own, from
// inside a hook of the handler, and returns once `reached` holds or 300 ms have passed (a lock
// that serialises the two keeps it from holding). The caller joins the thread.
inline std::thread startRacing (std::function<void()> other, const std::function<bool()>& reached)
{
    std::thread racer (std::move (other));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
    while (! reached() && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    return racer;
}
