#pragma once

#include "VirtualMidiBus.h"
#include "ZarvoClock.h"
#include "ZarvoEmulatorCore.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

// The emulated device on a VirtualMidiBus: registers ports named "ZV-70" (output and input),
// answers the protocol through its core, and records everything it receives (or, in a long
// session, hands it on as it comes and keeps nothing).
//
// Thread-safe: the editor's sends reach it on the sender's thread; tests call it from theirs.
// One mutex serialises both. Replies travel to the editor on the input port's own thread, never
// inside the editor's send.
class ZarvoEmulator
{
public:
    explicit ZarvoEmulator (VirtualMidiBus& bus, bool plugInNow = true);
    ~ZarvoEmulator();

    void plugIn();
    void unplug();
    // Switched off and on again with this memory: no transfer under way, nothing held back, no
    // fault waiting, nothing received or logged, not connected; plugged in as before.
    void restart (const ZarvoEmulatorMemory& memory);
    bool isPluggedIn() const;
    // Pulled out and pushed back in at once, as a cable between two looks at the ports: the same
    // names on new ports. Replies held back are lost with the old line, and nothing is held back
    // any more.
    void replug();
    // The line goes dead (or comes back) with the ports still listed: nothing the editor sends
    // reaches the device, and nothing the device sends reaches the editor.
    void setLineDead (bool dead);

    // A silent device records what it receives and answers nothing.
    void setSilent (bool shouldBeSilent);
    void setConnectStatus (uint8_t status);

    // While held, replies are kept back; releasing sends them in order. Lets a test look at
    // the editor in the middle of an exchange.
    void holdReplies (bool hold);
    // Starts holding at the first received system-exclusive message whose body begins with
    // the prefix, before its own replies: the request that arms an exchange can go out while
    // the replies to the requests before it still flow.
    void holdRepliesFrom (const SysexBody& requestPrefix);
    bool isHolding() const;
    // Sends the first `count` replies held back, in order, and keeps holding the rest and what
    // follows: a test or fuzzer lets the device answer one step at a time.
    void releaseHeldReplies (size_t count);
    // Forgets the replies held back to requests that came in longer ago than the given time, as
    // a line that lost them would: the editor gave up on those requests, and a late reply that
    // says nothing of the request it answers could pass for the answer to a later one.
    void dropRepliesHeldLongerThan (std::chrono::milliseconds age);
    // From now on every reply carries, as its time stamp, the number of the last request the
    // device had taken when it answered (the device counts the requests it answers), so that a
    // line between can lose the replies that come too late:
    void stampReplies (bool stamp);
    // those that a newer request made stale on their way, and those that are no part of a
    // transfer of chunks and come more than `age` after their request.
    bool isLateReply (const juce::MidiMessage& reply, std::chrono::milliseconds age) const;
    // The clock those ages go by (the steady clock unless a test drives time). Set before use.
    void setClock (ZarvoClock& c) noexcept { clock = &c; }

    // Reports the device sends on its own (each also changes what the device holds, as the
    // core's report functions say).
    void reportPosition (uint16_t position);
    void reportCurrentPattern (uint16_t pattern);      // also the device's current pattern
    void reportInstrumentSelected (uint8_t instrument); // also the current pattern's byte 5207
    void reportTransport (uint8_t value);
    void reportDisconnect();                           // the device says goodbye on its own
    void reportActiveAudioListChanged();
    // Sends any body to the editor, as the device would.
    void sendToEditor (const SysexBody& body);
    // Sends a message as it stands, also one no well-behaved device sends (a lone F0).
    void sendMessageToEditor (const juce::MidiMessage& message);

    // Everything received, in order; empty while a writer takes the messages.
    std::vector<juce::MidiMessage> received() const;
    // From now on each received message goes to the writer as it arrives, under the device's
    // lock on the sender's thread, and is not kept; what was kept is forgotten. An empty writer
    // keeps them again.
    void writeReceivedTo (std::function<void (const juce::MidiMessage&)> writer);
    // How many received system-exclusive messages equal the body.
    int countReceived (const SysexBody& body) const;
    void clearReceived();

    bool isConnected() const;

    // Runs fn with the device's memory under the device's lock and returns what fn returns.
    // fn must not call back into this object.
    template <class Fn>
    auto withMemory (Fn&& fn)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return fn (core.memory());
    }
    template <class Fn>
    auto withMemory (Fn&& fn) const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return fn (core.memory());
    }

    // Scripted misbehaviour for the next requests with the fault's command byte.
    void injectFault (const ZarvoEmulatorFault& fault);
    void clearFaults();

    // What the device changed on its own side and the uploads it took (ZarvoEmulatorCore::Event).
    std::vector<ZarvoEmulatorCore::Event> events() const;
    uint64_t eventsSoFar() const;
    void clearEvents();

    // What the device was told that leaves no trace in its memory (announces, notes, transport,
    // autosave mode, the editor's last status, transfers completed).
    ZarvoEmulatorCore::Observations observations() const;

private:
    void sendLocked (const SysexBody& body, uint64_t request = 0);

    void receive (const juce::MidiMessage& message);

    VirtualMidiBus& bus;
    mutable std::mutex mutex;
    ZarvoEmulatorCore core;
    std::vector<juce::MidiMessage> log;
    std::function<void (const juce::MidiMessage&)> receivedWriter;
    bool silent = false;
    bool lineDead = false;
    bool holding = false;
    bool stamping = false;
    std::atomic<uint64_t> requests { 0 };
    ZarvoClock* clock = &ZarvoClock::steady();
    std::atomic<int64_t> latestRequestAtMs { 0 };   // of the request numbered `requests`
    std::optional<SysexBody> holdFrom;
    struct HeldReply
    {
        SysexBody body;
        int64_t requestTimeMs = 0;
        uint64_t request = 0;   // `requests` when it was made
    };
    std::vector<HeldReply> heldReplies;
    int outputId = 0, inputId = 0;
};
