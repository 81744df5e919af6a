#pragma once

#include "MidiPorts.h"
#include "VirtualMidiBus.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The bus's ports, with every message the device object sends passing a hook first, on the
// sender's thread and with the wire held: a slow line, or one the test holds up.
class LinePorts : public MidiPorts
{
public:
    using Hook = std::function<void (const juce::MidiMessage&)>;
    LinePorts (std::shared_ptr<VirtualMidiBus> b, Hook beforeSend) : bus (std::move (b)), hook (std::move (beforeSend)) {}
    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return bus->getOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return bus->getInputs(); }
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        return bus->openInput (identifier, callback);
    }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        struct Output : MidiOutputPort
        {
            std::unique_ptr<MidiOutputPort> port;
            Hook hook;
            void sendMessageNow (const juce::MidiMessage& m) override
            {
                hook (m);
                port->sendMessageNow (m);
            }
        };
        auto port = bus->openOutput (identifier);
        if (port == nullptr)
            return nullptr;
        auto out = std::make_unique<Output>();
        out->port = std::move (port);
        out->hook = hook;
        return out;
    }

private:
    std::shared_ptr<VirtualMidiBus> bus;
    Hook hook;
};

// Holds up the first message sent that equals the one given, until opened: its sender keeps
// the wire meanwhile.
class WireGate
{
public:
    explicit WireGate (const juce::MidiMessage& m) : held (m.getRawData(), m.getRawData() + m.getRawDataSize()) {}

    void pass (const juce::MidiMessage& m)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (opened || std::vector<uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()) != held)
            return;
        holding = true;
        changed.notify_all();
        changed.wait (lock, [this] { return opened; });
    }
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (10), [this] { return holding; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock (mutex);
        opened = true;
        changed.notify_all();
    }

private:
    const std::vector<uint8_t> held;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, opened = false;
};
