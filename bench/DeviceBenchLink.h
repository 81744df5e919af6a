#pragma once

#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "ZarvoEmulator.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

// Polls the condition every millisecond; false when it still fails after timeoutMs.
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// The window's edits, each a real one (a new value each time): an instrument's output level in the
// current pattern, and a byte of the pad and MIDI settings block (a knob's MIDI channel).
inline EditResult editAsTheWindowDoes (Zarvo& z, DataPart announce = DataPart::Output)
{
    static std::atomic<uint16_t> value { 0 };
    const int pattern = z.resolvePatternIndex (-1);
    uint8_t bytes[2];
    setU16 (bytes, (uint16_t) (value++ % 128));
    const size_t at = DataPatternOffset::instruments + InstrumentEntryOffset::outputLevel;
    return z.edit (PartRef::data (pattern < 0 ? 0 : pattern), at, bytes, sizeof bytes, announce);
}

inline EditResult editSettingsAsTheWindowDoes (Zarvo& z)
{
    static std::atomic<uint8_t> value { 0 };
    return z.editSettings (112, (uint8_t) (value++ % 17));
}

// A device object connected to the emulated device at the program's timings but for the scan,
// which runs once. The calling thread is the message thread. The device object opens the bus
// itself unless other ports (wrapping the bus) are given.
struct BenchLink
{
    explicit BenchLink (std::shared_ptr<VirtualMidiBus> b = std::make_shared<VirtualMidiBus>(),
                        std::shared_ptr<MidiPorts> ports = nullptr)
        : bus (std::move (b)), device (*bus)
    {
        juce::MessageManager::getInstance();
        ZarvoTimings t;
        t.scanIntervalMs = 600000;
        // The audio list lines would flood the report.
        std::fflush (stdout);
        savedStdout = dup (1);
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, 1);
        close (devNull);
        zarvo = std::make_unique<Zarvo> (ports != nullptr ? ports : bus, t);
        connected = waitUntil ([this] { return zarvo->connectionState == ConnectionState::Connected && ! zarvo->isBusy(); }, 20000);
    }
    ~BenchLink()
    {
        device.holdReplies (false);
        device.clearFaults();
        zarvo.reset();
        std::fflush (stdout);
        dup2 (savedStdout, 1);
        close (savedStdout);
    }

    std::shared_ptr<VirtualMidiBus> bus;
    ZarvoEmulator device;
    std::unique_ptr<Zarvo> zarvo;
    bool connected = false;
    int savedStdout = -1;
};
