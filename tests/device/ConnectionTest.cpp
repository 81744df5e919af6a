/*
 * Checks how the device object finds its ports, connects, fails and tries again, and how a
 * connection ends: by vanishing ports, by the device's goodbye, by disconnect() or by the object's
 * destruction. Each test builds the object over the shared virtual bus with the emulator on it,
 * steers the emulator by holding or silencing its replies, unplugging it or injecting faults, and
 * then waits for connection states. The fixture turns on the bus's wire log first, so counts of
 * commands on the wire include everything the object sends from its start.
 */
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"

namespace
{
// Bodies the tests count on the wire and among the emulator's received messages.
const SysexBody identityRequest = ZarvoSysex::identityRequest;
const SysexBody disconnectCommand = ZarvoSysex::sysexDisconnect;
} // namespace

// These tests look at what went out on the wire.
struct Connection : EmulatedDeviceTest
{
    // Logging starts in the constructor, before any test body calls makeDevice, so no message of
    // the first attempt is missed.
    Connection() { bus->keepWireLog(); }
};

TEST_F (Connection, TheFirstUseStartsAnAttemptWhenTheDeviceIsAlreadyThere)
{
    // Held replies keep the attempt open, so the state read right after makeDevice shows whether
    // it started.
    device->holdReplies (true);
    makeDevice();
    EXPECT_EQ (zarvo->connectionState, ConnectionState::Connecting);
    device->holdReplies (false);
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
}

TEST_F (Connection, AScanThatFindsThePortsConnectsAndReportsEachStep)
{
    // With the device unplugged, scans find nothing for 100 ms: the state stays Idle and no change
    // is reported.
    device->unplug();
    makeDevice();
    ChangeRecorder changes (*zarvo);
    pumpFor (100);
    EXPECT_EQ (zarvo->connectionState, ConnectionState::Idle);
    EXPECT_TRUE (changes.states.empty());

    // Held replies stop the attempt at its first step, so Connecting is seen alone before
    // Connected follows.
    device->holdReplies (true);
    device->plugIn();
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.states.empty(); }));
    EXPECT_EQ (changes.states, (std::vector<ConnectionState> { ConnectionState::Connecting }));

    device->holdReplies (false);
    ASSERT_TRUE (pumpUntil ([&] { return changes.states.size() == 2; }));
    EXPECT_EQ (changes.states.back(), ConnectionState::Connected);
    EXPECT_TRUE (device->isConnected());
    EXPECT_TRUE (zarvo->isOutputOpen());
    EXPECT_TRUE (zarvo->isInputOpen());
    EXPECT_EQ (zarvo->getLastError(), "No errors");

    // Still there at later scans: nothing more happens.
    pumpFor (150);
    // Later scans see the device already connected and send no second identity request.
    EXPECT_EQ (changes.states.size(), 2u);
    EXPECT_EQ (device->countReceived (identityRequest), 1);
}

TEST_F (Connection, PortsThatAreNotExactlyTheDevicesCountAsNoDevice)
{
    // The fixture's emulator is removed. Each case then uses only its own bus, with ports named
    // close to the device's but not the same, and must neither connect nor send anything.
    device.reset();
    struct Case
    {
        const char* output;
        const char* input;   // nullptr: no input at all
    } cases[] = {
        { "zv-70", "zv-70" },       { "ZV-70 ", "ZV-70 " },   { " ZV-70", " ZV-70" },
        { "ZV-70 MIDI 1", "ZV-70 MIDI 1" }, { "ZV-70", nullptr }, { "ZV-70", "ZV-7" },
    };
    for (auto& c : cases)
    {
        auto caseBus = std::make_shared<VirtualMidiBus>();
        caseBus->keepWireLog();
        caseBus->addOutputEndpoint (c.output, [] (const juce::MidiMessage&) {});
        if (c.input != nullptr)
            caseBus->addInputEndpoint (c.input);

        Zarvo z (caseBus, fastTimings());
        pumpFor (100);
        EXPECT_EQ (z.connectionState, ConnectionState::Idle) << c.output;
        EXPECT_TRUE (caseBus->wireLog().empty()) << c.output;
    }
}

TEST_F (Connection, TheFirstOfSeveralDevicePortsIsUsed)
{
    // A second, silent emulator on the same bus; only the fixture's emulator gets the identity
    // request.
    auto second = std::make_unique<ZarvoEmulator> (*bus);
    second->setSilent (true);
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    EXPECT_EQ (device->countReceived (identityRequest), 1);
    EXPECT_EQ (second->countReceived (identityRequest), 0);
    // The object is destroyed while the second emulator, a local, still exists.
    zarvo.reset();
}

TEST_F (Connection, ASilentDeviceFailsAndIsTriedAgainWithAnEmptiedErrorList)
{
    device->setSilent (true);
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::ConnectFailed));
    // A failed attempt records one error and sends no disconnect, since nothing was connected.
    EXPECT_EQ (errors(), (std::vector<std::string> { "Error receiving Identity response!" }));
    EXPECT_FALSE (zarvo->isOutputOpen()) << "a failed attempt closes the ports";
    EXPECT_EQ (device->countReceived (disconnectCommand), 0);

    // The next scan tries again, and the error list still holds one entry, so each attempt starts
    // with it emptied.
    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (identityRequest) >= 2; }));
    ASSERT_TRUE (connectionReaches (ConnectionState::ConnectFailed));
    EXPECT_EQ (errors(), (std::vector<std::string> { "Error receiving Identity response!" }));

    // The device wakes up: the next attempt connects.
    device->setSilent (false);
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    EXPECT_TRUE (errors().empty());
}

TEST_F (Connection, AConnectReplyWithAFailureStatusFailsWithItsText)
{
    // The reply's failure status becomes the text of the one error below.
    device->setConnectStatus (6);
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::ConnectFailed));
    EXPECT_EQ (errors(), (std::vector<std::string> { "Error in Connect response: Error: Illegal address" }));
    EXPECT_EQ (bus->countOnWire (disconnectCommand), 0) << "no disconnect command without a successful connect";
}

TEST_F (Connection, FailedAttemptStaysFailedWhileThePortsAreAbsent)
{
    device->setSilent (true);
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::ConnectFailed));
    // With the ports gone, the failed state is kept rather than set to Idle.
    device->unplug();
    pumpFor (200);
    EXPECT_EQ (zarvo->connectionState, ConnectionState::ConnectFailed);
}

TEST_F (Connection, PortsVanishingWhileConnectedGiveIdleAndADisconnectCommand)
{
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ChangeRecorder changes (*zarvo);

    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    // Counted on the bus, not in the emulator, because the emulator is unplugged when the command
    // goes out.
    EXPECT_EQ (bus->countOnWire (disconnectCommand), 1);
    EXPECT_FALSE (zarvo->isOutputOpen());
    EXPECT_FALSE (zarvo->isInputOpen());
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.states.empty(); }));
    EXPECT_EQ (changes.states.back(), ConnectionState::Idle);

    // Plugged in again: a new connection.
    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
}

TEST_F (Connection, TheDevicesDisconnectionClosesThePortsLaterAndEndsTheScanForGood)
{
    auto timings = fastTimings();
    // A 300 ms delay leaves time to see the ports still open after the goodbye.
    timings.disconnectDelayMs = 300;
    makeDevice (timings);
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    // An error placed here so the clearing by the device's report can be seen.
    zarvo->addError ("an old error");
    // A loaded machine may have needed more than one attempt to get here.
    const auto disconnectsBefore = bus->countOnWire (disconnectCommand);
    const auto identitiesBefore = device->countReceived (identityRequest);

    device->reportDisconnect();
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->getLastError() == "No errors"; }, 1000)) << "the report clears the errors";
    EXPECT_TRUE (zarvo->isOutputOpen()) << "the ports stay open for a while";

    ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice));
    EXPECT_FALSE (zarvo->isOutputOpen());
    EXPECT_FALSE (zarvo->isInputOpen());
    EXPECT_EQ (bus->countOnWire (disconnectCommand), disconnectsBefore) << "the device ended it: no disconnect command";

    // Unplugging and plugging back in starts no new attempt: DisconnectedByDevice ends the scan.
    device->unplug();
    device->plugIn();
    pumpFor (300);
    EXPECT_EQ (zarvo->connectionState, ConnectionState::DisconnectedByDevice);
    EXPECT_EQ (device->countReceived (identityRequest), identitiesBefore) << "no new attempt";
}

TEST_F (Connection, ADisconnectionReportDuringAnAttemptStands)
{
    device->holdReplies (true);
    makeDevice();
    // The report comes while the attempt waits for held replies.
    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (identityRequest) == 1; }));
    device->reportDisconnect();
    ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice));
    device->holdReplies (false);
    pumpFor (400);   // the attempt ends (its ports are gone) and must not overwrite the state
    EXPECT_EQ (zarvo->connectionState, ConnectionState::DisconnectedByDevice);
}

TEST_F (Connection, DisconnectSendsTheCommandOnlyAfterASuccessfulConnect)
{
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    // disconnect sends the command once to an open output and leaves the state alone; the second
    // call finds the output closed.
    zarvo->disconnect();
    EXPECT_EQ (device->countReceived (disconnectCommand), 1);
    EXPECT_EQ (zarvo->connectionState, ConnectionState::Connected) << "disconnect leaves the state alone";

    zarvo->disconnect();   // no output open: nothing more
    EXPECT_EQ (bus->countOnWire (disconnectCommand), 1);
}

TEST_F (Connection, DestroyingTheDeviceObjectDuringAnAttemptWaitsForItQuietly)
{
    // The attempt is stuck in its first download when the object goes away.
    device->injectFault ({ ZarvoSysex::patternRequest, ZarvoEmulatorFault::Kind::staySilent, 0, -1 });
    device->unplug();
    auto timings = fastTimings();
    timings.scanIntervalMs = 60000;   // no attempt of its own: the test starts the one it watches
    makeDevice (timings);
    device->plugIn();
    std::atomic<int> results { 0 };
    // The callback counts results; the object is destroyed before the attempt can give one.
    zarvo->connect ([&] (bool) { ++results; });
    // Waits until the device has received that exact command once, the point where the attempt is
    // stuck.
    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (ZarvoSysex::command (0x00, { 0, 0, 0 })) == 1; }));
    const auto sentBefore = bus->wireLog().size();

    // Destroying the object waits for the attempt. No result comes afterwards, and the only
    // message it sends is the disconnect command.
    zarvo.reset();
    EXPECT_EQ (results, 0) << "the attempt ends without a result";
    pumpFor (200);
    EXPECT_EQ (results, 0);
    const auto wire = bus->wireLog();
    ASSERT_EQ (wire.size(), sentBefore + 1) << "nothing but the goodbye of a session that had connected";
    EXPECT_EQ (ZarvoMessage::bodyOf (wire.back()), disconnectCommand);
}

TEST_F (Connection, AnAttemptReplacedByANewerOneLeavesTheNewerOnesPortsAlone)
{
    // The first attempt is stuck in its first download when the second one starts.
    device->injectFault ({ ZarvoSysex::patternRequest, ZarvoEmulatorFault::Kind::staySilent, 0, 1 });
    device->unplug();
    auto timings = fastTimings();
    timings.scanIntervalMs = 60000;   // no attempt of its own: the test starts the ones it watches
    timings.replyTimeoutMs = 5000;    // the second attempt has one try, on however busy a machine
    makeDevice (timings);
    device->plugIn();
    std::atomic<int> first { -1 }, second { -1 };
    zarvo->connect ([&] (bool ok) { first = ok ? 1 : 0; });
    ASSERT_TRUE (pumpUntil ([&] { return device->countReceived (ZarvoSysex::command (0x00, { 0, 0, 0 })) == 1; }));

    // A second connect while the first is stuck: the first ends with false, the second with true,
    // and the ports left open are the second's.
    zarvo->connect ([&] (bool ok) { second = ok ? 1 : 0; });
    ASSERT_TRUE (pumpUntil ([&] { return first != -1 && second != -1; }, 30000));
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1) << (errors().empty() ? std::string() : errors().back());
    EXPECT_TRUE (zarvo->isOutputOpen());
    EXPECT_TRUE (zarvo->isInputOpen());
    EXPECT_TRUE (device->isConnected());
}

TEST_F (Connection, MidiClockNeverReachesAReceiverButOtherRealtimeMessagesAreOffered)
{
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));

    struct CountingReceiver : ZarvoMessage
    {
        // Built with an empty argument; it only counts the messages offered to it and claims none.
        CountingReceiver() : ZarvoMessage ({}) {}
        bool handleMessage (const juce::MidiMessage&) override
        {
            ++offered;
            return false;
        }
        std::atomic<int> offered { 0 };
    } receiver;
    // Put first in the receiver list, so it sees a message before any other receiver can take it.
    ZarvoTestSeam (*zarvo).receiverMessages().insert (ZarvoTestSeam (*zarvo).receiverMessages().begin(), &receiver);

    // A MIDI clock message is not offered; 0xFE, active sensing in MIDI, is offered once.
    zarvo->handleIncomingMidiMessage (nullptr, juce::MidiMessage::midiClock());
    EXPECT_EQ (receiver.offered, 0);
    zarvo->handleIncomingMidiMessage (nullptr, juce::MidiMessage (0xFE));
    EXPECT_EQ (receiver.offered, 1);
    // Removed before it goes out of scope, so the list keeps no pointer to it.
    ZarvoTestSeam (*zarvo).receiverMessages().erase (ZarvoTestSeam (*zarvo).receiverMessages().begin());
}
