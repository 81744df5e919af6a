#pragma once

#include "ZarvoClock.h"
#include "ZarvoOwnedThread.h"

#include <cstdint>
#include <functional>
#include <optional>

// The device object's one delivery thread: it hands the device's selection and transport
// reports to the listeners away from the MIDI input thread, and runs the delayed close after
// the device said goodbye. Reports that come in floods are merged: a new value replaces one
// not yet delivered, so a flood costs no more than one thread however long the listeners take.
//
// Threads: post calls from any thread (the MIDI input thread in practice); the callbacks run on
// the delivery thread, one at a time, and becameIdle after each round of them.
class ZarvoRelay : public ZarvoOwnedThread
{
public:
    ZarvoRelay (std::function<void (uint8_t)> deliverSelection, std::function<void (int)> deliverTransport,
                std::function<void()> becameIdle, ZarvoClock& clock);
    ~ZarvoRelay() override;

    void postSelection (uint8_t instrument);
    void postTransport (int value);
    // Runs fn once, delayMs from now (replacing one not yet run).
    void postDelayed (int delayMs, std::function<void()> fn);
    // Something waits for delivery or is being delivered.
    bool hasWork() const;

private:
    void run() override;
    void dropPending() override;

    const std::function<void (uint8_t)> deliverSelection;
    const std::function<void (int)> deliverTransport;
    const std::function<void()> becameIdle;
    ZarvoClock& clock;

    std::optional<uint8_t> selection;
    std::optional<int> transport;
    std::function<void()> delayed;
    int64_t delayedAtMs = 0;   // on the clock
    bool delivering = false;
};
