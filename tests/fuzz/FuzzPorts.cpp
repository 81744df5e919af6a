/*
 * Wraps the bus's ports so that the fuzzer sees both directions. Each output is wrapped so its
 * messages pass the output observer before going out. Each input is wrapped so its messages pass
 * through onIncoming, which handles markers, drops what isLost selects, and hands the rest to the
 * input observer and then the device object. Markers get negative time stamps from makeMarker, and
 * onIncoming records the highest one seen. Waiters in waitForMarker wake when their marker passes
 * or when an input closes.
 */
#include "FuzzPorts.h"

#include <chrono>

class FuzzPorts::TappedOutput : public MidiOutputPort
{
public:
    TappedOutput (FuzzPorts& p, std::unique_ptr<MidiOutputPort> o) : ports (p), inner (std::move (o)) {}

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        if (ports.outputObserver)
            ports.outputObserver (message);
        inner->sendMessageNow (message);
    }

private:
    FuzzPorts& ports;
    std::unique_ptr<MidiOutputPort> inner;
};

// Sits between the bus's input and the device object. The inner port goes first when this one
// is deleted, so no callback runs into a tap that is gone.
class FuzzPorts::TappedInput : public MidiInputPort, private juce::MidiInputCallback
{
public:
    TappedInput (FuzzPorts& p, juce::MidiInputCallback& d) : ports (p), device (d) {}
    ~TappedInput() override
    {
        inner.reset();
        ports.onInputClosed();
    }

    void open (VirtualMidiBus& bus, const juce::String& identifier) { inner = bus.openInput (identifier, this); }
    bool isOpen() const { return inner != nullptr; }

    void start() override { inner->start(); }
    void stop() override { inner->stop(); }

private:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        ports.onIncoming (device, message);
    }

    FuzzPorts& ports;
    juce::MidiInputCallback& device;
    std::unique_ptr<MidiInputPort> inner;
};

FuzzPorts::FuzzPorts (std::shared_ptr<VirtualMidiBus> b) : bus (std::move (b)) {}

std::unique_ptr<MidiOutputPort> FuzzPorts::openOutput (const juce::String& identifier)
{
    auto inner = bus->openOutput (identifier);
    if (inner == nullptr)
        return nullptr;
    return std::make_unique<TappedOutput> (*this, std::move (inner));
}

std::unique_ptr<MidiInputPort> FuzzPorts::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    if (callback == nullptr)
        return nullptr;
    auto input = std::make_unique<TappedInput> (*this, *callback);
    input->open (*bus, identifier);
    // The TappedInput destroyed here still runs onInputClosed, so even a refused open raises
    // inputsClosed and ends waits for markers made before it.
    if (! input->isOpen())
        return nullptr;
    return input;
}

FuzzPorts::Marker FuzzPorts::makeMarker()
{
    std::lock_guard<std::mutex> lock (markerMutex);
    juce::MidiMessage message (0xFE, 0.0);   // active sensing, never seen by the device object
    // The first marker gets -1.0, the third -3.0. Real messages carry no negative stamp, so
    // onIncoming can tell markers apart, and negating the stamp gives back the number.
    message.setTimeStamp ((double) -(++nextMarker));
    return { message, inputsClosed };
}

bool FuzzPorts::waitForMarker (const Marker& marker, int timeoutMs)
{
    const auto number = (int64_t) -marker.message.getTimeStamp();
    std::unique_lock<std::mutex> lock (markerMutex);
    // Markers travel in order, so a later marker already seen (lastMarker 5 for number 3) shows
    // this one has passed too.
    return markerSeen.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                [&] { return lastMarker >= number || inputsClosed != marker.inputsClosedBefore; });
}

void FuzzPorts::onInputClosed()
{
    {
        std::lock_guard<std::mutex> lock (markerMutex);
        ++inputsClosed;
    }
    markerSeen.notify_all();
}

void FuzzPorts::onIncoming (juce::MidiInputCallback& device, const juce::MidiMessage& message)
{
    if (message.getTimeStamp() < 0.0)
    {
        {
            std::lock_guard<std::mutex> lock (markerMutex);
            // The max keeps lastMarker from moving back, even when several inputs report markers.
            lastMarker = std::max (lastMarker, (int64_t) -message.getTimeStamp());
        }
        markerSeen.notify_all();
        return;
    }
    // A dropped message reaches neither observer nor device and is not counted as delivered.
    if (isLost && isLost (message))
    {
        ++droppedCount;
        return;
    }
    if (inputObserver)
        inputObserver (message);
    device.handleIncomingMidiMessage (nullptr, message);
    // Counted once handled: what the device object sent while handling it is queued by now.
    ++deliveredCount;
}
