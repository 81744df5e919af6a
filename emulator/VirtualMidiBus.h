#pragma once

#include "MidiPorts.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class VirtualMidiInput;

// In-process MIDI ports for tests and the emulated application.
//
// A peer (the emulated device) registers ports under names: an output endpoint is where the
// editor's sends arrive (the peer's receiver is called on the sender's thread), an input
// endpoint is where the peer's messages come from. Every editor input opened on it delivers
// them on a thread of its own, never inside the peer's send, and only while started. Ports
// are listed in registration order, each registration under an identifier of its own, as a
// system gives a device plugged in again new ports; removing an endpoint makes the ports opened
// on it dead.
class VirtualMidiBus : public MidiPorts
{
public:
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    VirtualMidiBus();
    ~VirtualMidiBus() override;

    int addOutputEndpoint (const juce::String& name, Receiver receiver);
    int addInputEndpoint (const juce::String& name);
    void removeEndpoint (int id);

    // From the peer to every editor input opened on the input endpoint.
    void sendFromPeer (int inputEndpointId, const juce::MidiMessage& message);

    // Every message the editor sent on any output port opened on this bus since keepWireLog, in
    // order, whether or not a peer was still there to take it. Kept only when asked for: a long
    // session would keep every upload.
    void keepWireLog();
    std::vector<juce::MidiMessage> wireLog() const;
    int countOnWire (const std::vector<uint8_t>& sysexBody) const;
    // Forgets what the wire log holds; a long run keeps it from growing without end.
    void clearWireLog();

    // Messages taken by editor inputs so far, and those of them handled or dropped: the two are
    // equal when nothing is on its way to the editor.
    uint64_t messagesPushed() const noexcept { return pushed.load(); }
    uint64_t messagesHandled() const noexcept { return handled.load(); }

    juce::Array<juce::MidiDeviceInfo> getOutputs() override;
    juce::Array<juce::MidiDeviceInfo> getInputs() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;

    struct Endpoint;

private:
    friend class VirtualMidiInput;
    friend class VirtualMidiOutput;
    void detachInput (VirtualMidiInput* input);

    void recordOnWire (const juce::MidiMessage& message);

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Endpoint>> outputs, inputs;
    mutable std::mutex wireMutex;
    std::vector<juce::MidiMessage> wire;
    bool keepingWire = false;
    std::atomic<uint64_t> pushed { 0 }, handled { 0 };
    int nextId = 1;
};
