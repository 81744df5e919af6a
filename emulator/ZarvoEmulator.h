#pragma once

#include "VirtualMidiBus.h"
#include "ZarvoEmulatorCore.h"

#include <mutex>

// The emulated device on a VirtualMidiBus: registers ports named "ZV-70" (output and input),
// answers the protocol through its core, and records everything it receives.
//
// Thread-safe: the editor's sends reach it on the sender's thread; tests call it from theirs.
// Replies travel to the editor on the input port's own thread.
class ZarvoEmulator
{
public:
    explicit ZarvoEmulator (VirtualMidiBus& bus, bool plugInNow = true);
    ~ZarvoEmulator();

    void plugIn();
    void unplug();
    bool isPluggedIn() const;

    // A silent device records what it receives and answers nothing.
    void setSilent (bool shouldBeSilent);
    void setConnectStatus (uint8_t status);

    // While held, replies are kept back; releasing sends them in order. Lets a test look at
    // the editor in the middle of an exchange.
    void holdReplies (bool hold);

    // The device says goodbye on its own.
    void reportDisconnect();
    // Sends any body to the editor, as the device would.
    void sendToEditor (const SysexBody& body);

    // Everything received, in order.
    std::vector<juce::MidiMessage> received() const;
    // How many received system-exclusive messages equal the body.
    int countReceived (const SysexBody& body) const;
    void clearReceived();

    bool isConnected() const;

private:
    void receive (const juce::MidiMessage& message);

    VirtualMidiBus& bus;
    mutable std::mutex mutex;
    ZarvoEmulatorCore core;
    std::vector<juce::MidiMessage> log;
    bool silent = false;
    bool holding = false;
    std::vector<SysexBody> heldReplies;
    int outputId = 0, inputId = 0;
};
