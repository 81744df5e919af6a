#pragma once

#include "DeviceState.h"
#include "ErrorReporter.h"
#include "MidiPorts.h"
#include "ThreadSafeBroadcaster.h"
#include "WorkerSet.h"
#include "ZarvoCommands.h"
#include "ZarvoConnect.h"
#include "ZarvoIdentity.h"
#include "ZarvoListener.h"
#include "ZarvoOutput.h"
#include "ZarvoReports.h"
#include "ZarvoRespondenceMessage.h"
#include "ZarvoTimings.h"

#include <juce_events/juce_events.h>
#include <functional>
#include <memory>
#include <mutex>

// The program's one link to the device: finds its ports by name, connects, keeps the copy of
// its data, and tells the user interface what changed.
//
// Threads: construction, the port scan (timerCallback), connect and the shutdown's disconnect
// run on the message thread; the connection and disconnection run on workers; incoming MIDI
// arrives on the port's input thread. connectionState and currentPattern may be read from any
// thread. Change messages arrive on the message thread; ZarvoListener calls as that interface
// documents.
class Zarvo : public juce::ChangeBroadcaster,
              public juce::Timer,
              public ErrorReporter,
              public juce::MidiInputCallback,
              public ZarvoListener,
              public ThreadSafeBroadcaster<ZarvoListener*>,
              public DeviceState,
              public ZarvoOutput
{
public:
    // The program's device object, on the ports given to useInstancePorts (JUCE's by default).
    // Made on first use; the first call, normally on the message thread, starts the port scan.
    static Zarvo& getInstance();
    // Must come before the first getInstance(): the emulated application plugs in its own ports.
    static void useInstancePorts (std::shared_ptr<MidiPorts> ports);

    // A device object of its own on the given ports, for tests.
    explicit Zarvo (std::shared_ptr<MidiPorts> ports, ZarvoTimings timings = {});
    ~Zarvo() override;

    // The port scan; run every scanIntervalMs on the message thread, and once by the constructor.
    void timerCallback() override;

    // Opens the ports and starts the connection worker, which calls onDone once with the result.
    void connect (std::function<void (bool)> onDone);
    void onConnectResult (bool ok);
    // Sends the disconnect command when the last connect succeeded and closes both ports.
    // connectionState keeps its value.
    void disconnect();

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // The device's disconnection report (MIDI input thread).
    void deviceDisconnected() override;

    // ZarvoOutput
    bool sendToDevice (const juce::MidiMessage& message) override;
    bool isOutputOpen() const override;
    bool isInputOpen() const;

    const ZarvoTimings& getTimings() const noexcept { return timings; }

    // Members 1 to 4 of the device's message table.
    ZarvoIdentity identityMessage;
    ZarvoConnect connectMessage;
    ZarvoDisconnectRecv disconnectRecvMessage;
    ZarvoRespondenceMessage respondenceListener { {}, false };

    // The messages whose pending flag makes the device busy.
    std::vector<ZarvoMessage*> requestMessages;
    // Offered every incoming message, in this order; the first that takes it ends the search.
    std::vector<ZarvoMessage*> receiverMessages;

private:
    void connectWorker (std::function<void (bool)> onDone);
    void disconnectWorker();
    bool firstDownloads();
    void failWith (const std::string& text);   // records the text and throws it
    void closePorts (bool sendDisconnectCommand);
    void startWorker (std::function<void()> fn);

    const ZarvoTimings timings;
    std::shared_ptr<MidiPorts> ports;

    mutable std::mutex portMutex;   // guards both ports; held while sending
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::unique_ptr<MidiInputPort> midiInput;

    WorkerSet workers;   // last member but one: waited for before the rest goes away

    JUCE_DECLARE_NON_COPYABLE (Zarvo)
};
