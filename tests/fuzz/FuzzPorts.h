#pragma once

#include "VirtualMidiBus.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The bus's ports with a tap on both directions, for the fuzzer.
//
// Every message that reaches the device object passes the input observer first, on the input
// port's thread; every message the object sends passes the output observer, on the sender's
// thread. A marker (a message whose time stamp is negative, made by makeMarker) travels the
// input in order with everything else but never reaches the device object: once it is seen,
// all that was queued before it has been handled.
class FuzzPorts : public MidiPorts
{
public:
    using Observer = std::function<void (const juce::MidiMessage&)>;

    explicit FuzzPorts (std::shared_ptr<VirtualMidiBus> bus);

    // Set both before the device object opens a port.
    void setInputObserver (Observer observer) { inputObserver = std::move (observer); }
    void setOutputObserver (Observer observer) { outputObserver = std::move (observer); }

    struct Marker
    {
        juce::MidiMessage message;
        uint64_t inputsClosedBefore = 0;
    };
    Marker makeMarker();
    // True once the marker went past the input, or an input closed since it was made (a closing
    // input drops what it still holds, the marker too); false after the timeout.
    bool waitForMarker (const Marker& marker, int timeoutMs);
    // Messages the device object has finished handling.
    uint64_t delivered() const noexcept { return deliveredCount.load(); }
    // Messages lost on the way (loseWhen).
    uint64_t dropped() const noexcept { return droppedCount.load(); }
    // A message for which this says so is lost on the way, where the object would take it. Set
    // once, before a port opens.
    void loseWhen (std::function<bool (const juce::MidiMessage&)> lost) { isLost = std::move (lost); }

    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return bus->getOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return bus->getInputs(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;

private:
    class TappedInput;
    class TappedOutput;
    void onIncoming (juce::MidiInputCallback& device, const juce::MidiMessage& message);
    void onInputClosed();

    std::shared_ptr<VirtualMidiBus> bus;
    Observer inputObserver, outputObserver;
    std::atomic<uint64_t> deliveredCount { 0 }, droppedCount { 0 };
    std::function<bool (const juce::MidiMessage&)> isLost;
    std::mutex markerMutex;
    std::condition_variable markerSeen;
    int64_t lastMarker = 0, nextMarker = 0;
    uint64_t inputsClosed = 0;
};
