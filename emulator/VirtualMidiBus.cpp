/*
 * An in-memory MIDI bus that stands in for the system's ports. An output endpoint holds a receiver
 * function, and each send on an output port opened on it calls that function directly on the
 * sender's thread. An input endpoint keeps a list of the input ports opened on it; sendFromPeer
 * pushes into each one, and each port's own thread passes its queue to the callback. The bus mutex
 * guards the endpoint lists and each endpoint's open inputs. When the wire log is on, it records
 * every send on any output port.
 */
#include "VirtualMidiBus.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

// Ports hold the endpoint through a shared pointer, so it outlives its removal from the bus; alive
// then turns false and sends stop reaching the receiver.
struct VirtualMidiBus::Endpoint
{
    int id = 0;
    juce::String name;
    Receiver receiver;                          // output endpoints
    std::vector<VirtualMidiInput*> openInputs;  // input endpoints, guarded by the bus mutex
    std::atomic<bool> alive { true };
    std::mutex receiverMutex;                   // one editor send at a time reaches the peer
};

//==============================================================================
class VirtualMidiOutput : public MidiOutputPort
{
public:
    VirtualMidiOutput (VirtualMidiBus& b, std::shared_ptr<VirtualMidiBus::Endpoint> e) : bus (b), endpoint (std::move (e)) {}

    // The message goes into the wire log even when the endpoint is gone. Holding receiverMutex for
    // the call lets removeEndpoint wait until this call is over.
    void sendMessageNow (const juce::MidiMessage& message) override
    {
        bus.recordOnWire (message);
        if (! endpoint->alive)
            return;
        std::lock_guard<std::mutex> lock (endpoint->receiverMutex);
        if (endpoint->receiver)
            endpoint->receiver (message);
    }

private:
    VirtualMidiBus& bus;
    std::shared_ptr<VirtualMidiBus::Endpoint> endpoint;
};

//==============================================================================
class VirtualMidiInput : public MidiInputPort
{
public:
    // The thread runs from construction, but nothing reaches it before start(), because push drops
    // messages while the port is not started.
    VirtualMidiInput (VirtualMidiBus& b, juce::MidiInputCallback* cb) : bus (b), callback (cb)
    {
        thread = std::thread ([this] { run(); });
    }

    // Detaching first keeps sendFromPeer from pushing into a port that is going away. stop()
    // empties the queue and waits for a callback in progress; only then is the thread told to quit
    // and joined.
    ~VirtualMidiInput() override
    {
        bus.detachInput (this);
        stop();
        {
            std::lock_guard<std::mutex> lock (queueMutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
        // Anything still queued is counted as handled, so each pushed message is counted once.
        bus.handled += queue.size();
    }

    void start() override
    {
        std::lock_guard<std::mutex> lock (queueMutex);
        started = true;
    }

    // Bumping generation lets run() drop a message it had already popped before this stop.
    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock (queueMutex);
            started = false;
            ++generation;
            bus.handled += queue.size();
            queue.clear();
        }
        // Wait for a callback in progress, unless it is the callback itself that stops us.
        if (std::this_thread::get_id() != thread.get_id())
            std::lock_guard<std::mutex> waitForCallback (callbackMutex);
    }

    void push (const juce::MidiMessage& message)
    {
        {
            std::lock_guard<std::mutex> lock (queueMutex);
            if (! started)
                return;   // a port that is not started drops what arrives, as hardware does
            queue.push_back (message);
            ++bus.pushed;
        }
        wake.notify_all();
    }

private:
    // Lock order: callbackMutex before queueMutex, never the other way round. The callback sends
    // (and the peer's answers are pushed here) while callbackMutex is held.
    void run()
    {
        // A message is popped under queueMutex, and then callbackMutex is taken before delivery.
        // Taking callbackMutex while queueMutex is held would invert the lock order, because
        // stop() and push() run under callbackMutex from inside the callback.
        for (;;)
        {
            juce::MidiMessage message;
            uint64_t poppedIn = 0;
            {
                std::unique_lock<std::mutex> lock (queueMutex);
                wake.wait (lock, [this] { return quit || ! queue.empty(); });
                if (quit)
                    return;
                message = queue.front();
                queue.pop_front();
                poppedIn = generation;
            }
            std::lock_guard<std::mutex> inCallback (callbackMutex);
            bool deliver = false;
            {
                // A stop() since the pop drops the message, as it drops the queue.
                std::lock_guard<std::mutex> lock (queueMutex);
                deliver = started && ! quit && generation == poppedIn;
            }
            if (deliver && callback != nullptr)
                callback->handleIncomingMidiMessage (nullptr, message);
            // Counted whether the message was delivered or dropped.
            ++bus.handled;
        }
    }

    VirtualMidiBus& bus;
    juce::MidiInputCallback* callback;
    std::mutex queueMutex, callbackMutex;
    std::condition_variable wake;
    std::deque<juce::MidiMessage> queue;
    bool started = false, quit = false;
    uint64_t generation = 0;   // counts stops
    std::thread thread;
};

//==============================================================================
VirtualMidiBus::VirtualMidiBus() = default;

// Marks every endpoint dead, so output ports still holding one no longer call its receiver.
VirtualMidiBus::~VirtualMidiBus()
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& e : inputs)
        e->alive = false;
    for (auto& e : outputs)
        e->alive = false;
}

int VirtualMidiBus::addOutputEndpoint (const juce::String& name, Receiver receiver)
{
    auto e = std::make_shared<Endpoint>();
    e->name = name;
    e->receiver = std::move (receiver);
    std::lock_guard<std::mutex> lock (mutex);
    e->id = nextId++;
    outputs.push_back (e);
    return e->id;
}

int VirtualMidiBus::addInputEndpoint (const juce::String& name)
{
    auto e = std::make_shared<Endpoint>();
    e->name = name;
    std::lock_guard<std::mutex> lock (mutex);
    e->id = nextId++;
    inputs.push_back (e);
    return e->id;
}

// Looks for the id in both lists. Clearing openInputs means later peer sends reach none of the
// ports opened on it, though those ports stay open.
void VirtualMidiBus::removeEndpoint (int id)
{
    std::shared_ptr<Endpoint> removed;
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto* list : { &outputs, &inputs })
        {
            auto it = std::find_if (list->begin(), list->end(), [id] (auto& e) { return e->id == id; });
            if (it != list->end())
            {
                removed = *it;
                removed->alive = false;
                removed->openInputs.clear();
                list->erase (it);
            }
        }
    }
    if (removed != nullptr)
    {
        // Wait for a send in progress, so the peer's receiver is not called afterwards.
        std::lock_guard<std::mutex> lock (removed->receiverMutex);
        removed->receiver = nullptr;
    }
}

// The bus mutex is held while pushing, so a port's destructor, in detachInput, waits until this
// loop is done with it; push takes only the port's queueMutex.
void VirtualMidiBus::sendFromPeer (int inputEndpointId, const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& e : inputs)
        if (e->id == inputEndpointId)
            for (auto* input : e->openInputs)
                input->push (message);
}

namespace
{
// Input and output ids come from the same counter, so an identifier such as "virtual-3" for id 3
// names exactly one endpoint.
juce::String identifierOf (const VirtualMidiBus::Endpoint& e) { return "virtual-" + juce::String (e.id); }
} // namespace

juce::Array<juce::MidiDeviceInfo> VirtualMidiBus::getOutputs()
{
    std::lock_guard<std::mutex> lock (mutex);
    juce::Array<juce::MidiDeviceInfo> ports;
    for (auto& e : outputs)
        ports.add ({ e->name, identifierOf (*e) });
    return ports;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiBus::getInputs()
{
    std::lock_guard<std::mutex> lock (mutex);
    juce::Array<juce::MidiDeviceInfo> ports;
    for (auto& e : inputs)
        ports.add ({ e->name, identifierOf (*e) });
    return ports;
}

std::unique_ptr<MidiOutputPort> VirtualMidiBus::openOutput (const juce::String& identifier)
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& e : outputs)
        if (identifierOf (*e) == identifier)
            return std::make_unique<VirtualMidiOutput> (*this, e);
    return nullptr;
}

// The port and its thread are made outside the bus mutex. If the endpoint was removed meanwhile,
// the port is still returned but never attached, so it receives nothing.
std::unique_ptr<MidiInputPort> VirtualMidiBus::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    std::shared_ptr<Endpoint> endpoint;
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto& e : inputs)
            if (identifierOf (*e) == identifier)
                endpoint = e;
        if (endpoint == nullptr)
            return nullptr;
    }
    auto input = std::make_unique<VirtualMidiInput> (*this, callback);
    std::lock_guard<std::mutex> lock (mutex);
    if (endpoint->alive)
        endpoint->openInputs.push_back (input.get());
    return input;
}

// The port is removed from every input endpoint, because it does not record which one it was
// opened on.
void VirtualMidiBus::detachInput (VirtualMidiInput* input)
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& e : inputs)
        e->openInputs.erase (std::remove (e->openInputs.begin(), e->openInputs.end(), input), e->openInputs.end());
}

void VirtualMidiBus::recordOnWire (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock (wireMutex);
    if (keepingWire)
        wire.push_back (message);
}

void VirtualMidiBus::keepWireLog()
{
    std::lock_guard<std::mutex> lock (wireMutex);
    keepingWire = true;
}

void VirtualMidiBus::clearWireLog()
{
    std::lock_guard<std::mutex> lock (wireMutex);
    wire.clear();
}

std::vector<juce::MidiMessage> VirtualMidiBus::wireLog() const
{
    std::lock_guard<std::mutex> lock (wireMutex);
    return wire;
}

// Counts logged sysex messages whose data, as JUCE returns it without the F0 and F7 framing bytes,
// matches the body in both length and bytes. A body of 3 bytes matches only 3-byte sysex messages
// with exactly those bytes.
int VirtualMidiBus::countOnWire (const std::vector<uint8_t>& sysexBody) const
{
    std::lock_guard<std::mutex> lock (wireMutex);
    int n = 0;
    for (auto& m : wire)
        if (m.isSysEx() && (size_t) m.getSysExDataSize() == sysexBody.size()
            && std::equal (sysexBody.begin(), sysexBody.end(), m.getSysExData()))
            ++n;
    return n;
}
