#pragma once

#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "ZarvoEmulator.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>

// Timings short enough for tests, in the same proportions as the program's.
inline ZarvoTimings fastTimings()
{
    ZarvoTimings t;
    t.scanIntervalMs = 40;
    t.replyTimeoutMs = 150;
    t.busyPollMs = 2;
    t.busyPollCount = 30;
    t.disconnectDelayMs = 80;
    t.sliderThrottleMs = 20;
    return t;
}

// The same, for tests where the device answers everything: a reply wait that a loaded machine's
// pauses do not run out, so that only a reply that never comes ends an exchange.
inline ZarvoTimings answeringTimings()
{
    auto t = fastTimings();
    t.replyTimeoutMs = 3000;
    return t;
}

// Runs the message loop (timers, change messages) until the condition holds or time runs out.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

inline void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Records the connection state seen at each change message.
struct ChangeRecorder : juce::ChangeListener
{
    explicit ChangeRecorder (Zarvo& z) : zarvo (z) { zarvo.addChangeListener (this); }
    ~ChangeRecorder() override { zarvo.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { states.push_back (zarvo.connectionState.load()); }

    Zarvo& zarvo;
    std::vector<ConnectionState> states;
};

// A fresh emulated device and bus per test; the device object is made by the test.
class EmulatedDeviceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        zarvo.reset();
        device.reset();
    }

    void makeDevice (ZarvoTimings timings = fastTimings()) { zarvo = std::make_unique<Zarvo> (bus, timings); }

    bool connectionReaches (ConnectionState state, int timeoutMs = 3000)
    {
        return pumpUntil ([&] { return zarvo->connectionState == state; }, timeoutMs);
    }

    // Runs the message loop until the link has nothing queued or on the wire and every message
    // posted so far, with those they post in turn, has run: what the test does next starts from
    // rest, however slow the machine.
    bool atRest (int timeoutMs = 3000)
    {
        for (int round = 0; round < 2; ++round)
        {
            auto reached = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([reached] { *reached = true; });
            if (! pumpUntil ([&] { return reached->load() && zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }, timeoutMs))
                return false;
        }
        return true;
    }

    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        zarvo->getErrors (out);
        return out;
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    std::unique_ptr<ZarvoEmulator> device = std::make_unique<ZarvoEmulator> (*bus);
    std::unique_ptr<Zarvo> zarvo;
};

inline std::vector<uint8_t> recordBytes (const PatternRecord& r) { return std::vector<uint8_t> (bytesOf (r), bytesOf (r) + sizeof (r)); }

// The device object connected to the emulated device, its first downloads done.
class ConnectedDeviceTest : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        makeDevice();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    }

    // Drops the connected device object and connects a new one with these timings, returning
    // once its first downloads are done. Call it inside ASSERT_NO_FATAL_FAILURE.
    void reconnectWith (ZarvoTimings timings)
    {
        zarvo.reset();
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (EmulatedDeviceTest::atRest());
    }

    std::vector<uint8_t> deviceRecord (int index)
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return recordBytes (m.patterns[(size_t) index]); });
    }

    // A copy: the device object may be writing the record on another thread.
    std::vector<uint8_t> storeRecord (int index) { return recordBytes (zarvo->patternRecord (index)); }
};
