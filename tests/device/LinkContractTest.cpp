// What the link promises whatever goes wrong around it, seen from outside: a listener that throws,
// a message cut short, a device that holds its reply, a shutdown or a goodbye in the middle of an
// exchange, ports that vanish. Each case is written against the public calls and the emulated
// device only.
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"

#include <condition_variable>
#include <thread>

namespace
{
SysexBody noteBody (uint8_t note, uint8_t velocity) { return ZarvoSysex::command (ZarvoSysex::note, { 1, note, velocity }); }
SysexBody transportBody (uint8_t value) { return ZarvoSysex::command (ZarvoSysex::transport, { value }); }
SysexBody positionBody (uint16_t p) { return ZarvoSysex::command (ZarvoSysex::position, { (uint8_t) (p & 0x7F), (uint8_t) (p >> 7) }); }
SysexBody currentPatternBody (uint16_t p) { return ZarvoSysex::command (ZarvoSysex::currentPattern, { (uint8_t) (p & 0x7F), (uint8_t) (p >> 7) }); }
const SysexBody dataUploadRequest = ZarvoSysex::command (ZarvoSysex::patternUpload, { 1 });

// What the listeners on the MIDI input thread were told, in order.
struct ReportLog : ZarvoListener
{
    void positionChanged (uint16_t position) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        positions.push_back (position);
    }
    void currentPatternChanged (uint16_t pattern) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        patterns.push_back (pattern);
    }
    bool sawPosition (uint16_t p)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::find (positions.begin(), positions.end(), p) != positions.end();
    }
    std::mutex mutex;
    std::vector<uint16_t> positions, patterns;
};

// The short messages (notes and transport) the device received, in order.
std::vector<SysexBody> shortMessagesReceived (const ZarvoEmulator& device)
{
    std::vector<SysexBody> out;
    for (auto& m : device.received())
    {
        const auto body = ZarvoMessage::bodyOf (m);
        if (body.size() > 4 && (body[4] == ZarvoSysex::note || body[4] == ZarvoSysex::transport))
            out.push_back (body);
    }
    return out;
}

class LinkContract : public ConnectedDeviceTest
{
protected:
    // Changes a byte of the current record's data part as a panel does; returns the record.
    std::vector<uint8_t> editCurrentRecord (size_t offset, uint8_t value)
    {
        const int pattern = zarvo->currentPattern;
        zarvo->edit (PartRef::data (pattern), offset, &value, 1, DataPart::Filter);
        return recordBytes (zarvo->patternRecord (pattern));
    }
    std::vector<uint8_t> deviceCurrentRecord() { return deviceRecord (zarvo->currentPattern); }
};
} // namespace

//==============================================================================
namespace
{
// Throws from the reports told on the MIDI input thread, as many times as asked.
struct ThrowingListener : ReportLog
{
    explicit ThrowingListener (bool standardException) : standard (standardException) {}
    void positionChanged (uint16_t position) override
    {
        ReportLog::positionChanged (position);
        throwWhileAsked();
    }
    void currentPatternChanged (uint16_t pattern) override
    {
        ReportLog::currentPatternChanged (pattern);
        throwWhileAsked();
    }
    void throwWhileAsked()
    {
        if (throwsLeft.fetch_sub (1) <= 0)
            return;
        if (standard)
            throw std::runtime_error ("listener failed");
        throw 42;
    }
    const bool standard;
    std::atomic<int> throwsLeft { 2 };
};
} // namespace

TEST_F (LinkContract, AListenerThatThrowsOnAReportLeavesLaterReportsAndExchangesWorking)
{
    for (bool standard : { true, false })
    {
        ThrowingListener listener (standard);
        zarvo->addListener (&listener);
        device->reportPosition (100);
        device->reportCurrentPattern (zarvo->currentPattern);
        ASSERT_TRUE (pumpUntil ([&] { return listener.throwsLeft <= 0; })) << standard;

        device->reportPosition (101);
        EXPECT_TRUE (pumpUntil ([&] { return listener.sawPosition (101); })) << standard << ": a later report arrives";

        const auto edited = editCurrentRecord (20, standard ? 0x11 : 0x22);
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
        EXPECT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy() && deviceCurrentRecord() == edited; })) << standard;
        zarvo->removeListener (&listener);
    }
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}

TEST_F (LinkContract, AReportCutShortWithoutItsEndByteIsTakenByNobody)
{
    // A cut message whose bytes, less the last, are a whole report: read as if its last byte were
    // the end, it would pass for that report.
    const std::pair<const char*, SysexBody> reports[] = {
        { "current pattern", currentPatternBody (7) },
        { "position", positionBody (300) },
    };
    ReportLog log;
    zarvo->addListener (&log);
    const auto patternBefore = zarvo->currentPattern.load();
    uint16_t marker = 1000;
    for (auto& [what, body] : reports)
    {
        for (uint8_t cutBy : { (uint8_t) 0x00, (uint8_t) 0x90 })
        {
            std::vector<uint8_t> raw { 0xF0 };
            raw.insert (raw.end(), body.begin(), body.end());
            raw.push_back (cutBy);
            device->sendMessageToEditor (juce::MidiMessage (raw.data(), (int) raw.size()));
            // Reports arrive in order on one thread: once the whole one behind it is told, the cut
            // one has been dealt with.
            ++marker;
            device->sendToEditor (positionBody (marker));
            ASSERT_TRUE (pumpUntil ([&] { return log.sawPosition (marker); })) << what;
            std::lock_guard<std::mutex> lock (log.mutex);
            EXPECT_EQ (log.positions, std::vector<uint16_t> { marker }) << what << " cut by " << (int) cutBy;
            EXPECT_TRUE (log.patterns.empty()) << what << " cut by " << (int) cutBy;
            log.positions.clear();
        }
    }
    EXPECT_EQ (zarvo->currentPattern, patternBefore);
    zarvo->removeListener (&log);
}

TEST_F (LinkContract, NoteOffsAndStopMadeWhileTheDeviceHoldsAReplyGoOutInOrderOnceTheExchangeEnds)
{
    // The device keeps back its answer to the upload's announce past the exchange's time-out.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::setOscillator));
    device->clearReceived();
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    ASSERT_TRUE (zarvo->isBusy());

    zarvo->sendNote (60, 1, 100);   // a note-on while busy is dropped
    zarvo->sendTransport (0);       // so is a play
    zarvo->sendTransport (1);       // a stop must arrive
    zarvo->sendNote (60, 1, 0);     // so must a note-off
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    zarvo->sendNote (62, 1, 100);   // free again: after those that waited

    ASSERT_TRUE (pumpUntil ([&] { return shortMessagesReceived (*device).size() >= 3; }));
    ASSERT_TRUE (zarvo->waitUntilIdle (3000));
    EXPECT_EQ (shortMessagesReceived (*device), (std::vector<SysexBody> { transportBody (1), noteBody (60, 0), noteBody (62, 100) }));
    device->holdReplies (false);
}

TEST_F (LinkContract, AShutdownDuringTheLastUploadLetsTheEditReachTheDeviceWithinItsBound)
{
    // A bound as the application's shutdown takes it, from timings long enough that the upload
    // is never given up on while a loaded machine is slow to run it.
    auto timings = fastTimings();
    timings.replyTimeoutMs = 2000;
    ASSERT_NO_FATAL_FAILURE (reconnectWith (timings));
    const int bound = timings.replyTimeoutMs + timings.busyPollCount * timings.busyPollMs;

    // The edit's own upload goes out at once: the device holds its answer from the start.
    device->clearReceived();
    device->holdRepliesFrom (dataUploadRequest);
    const auto edited = editCurrentRecord (30, 0x5A);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    ASSERT_NE (deviceCurrentRecord(), edited);

    std::atomic<bool> started { false }, atRest { false };
    std::thread shutdown ([&] {
        started = true;
        atRest = zarvo->finishAndDisconnect (bound).empty();
    });
    ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));
    std::this_thread::yield();
    device->holdReplies (false);
    shutdown.join();

    EXPECT_TRUE (atRest) << "the upload ended within the bound";
    EXPECT_EQ (deviceCurrentRecord(), edited);
    EXPECT_FALSE (zarvo->isOutputOpen());
    ASSERT_FALSE (device->received().empty());
    EXPECT_EQ (ZarvoMessage::bodyOf (device->received().back()), ZarvoSysex::sysexDisconnect) << "the goodbye follows the upload";
    EXPECT_EQ (device->countReceived (ZarvoSysex::sysexDisconnect), 1);
    EXPECT_EQ (zarvo->getLastError(), "No errors");
}

//==============================================================================
namespace
{
// Keeps the link thread inside a pattern load's tell-the-listeners step until let go.
struct LinkBlocker : ZarvoListener
{
    void patternDataChanged() override
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! armed)
            return;
        entered = true;
        changed.notify_all();
        changed.wait_for (lock, std::chrono::seconds (20), [this] { return released; });
    }
    void arm()
    {
        std::lock_guard<std::mutex> lock (mutex);
        armed = true;
    }
    bool hasEntered()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return entered;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        released = true;
        armed = false;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false, entered = false, released = false;
};
} // namespace

//==============================================================================
class LinkContractConnecting : public EmulatedDeviceTest
{
};

TEST_F (LinkContractConnecting, TheDevicesGoodbyeDuringAConnectAttemptEndsTheConnectionForGood)
{
    enum class When
    {
        connectReplyHeld,      // the attempt loses its ports while it waits
        connectReplyLetGo,     // the attempt may complete before the ports close
        firstDownloadTold,     // the attempt goes on, and fails, after the ports closed
    };
    for (When when : { When::connectReplyHeld, When::connectReplyLetGo, When::firstDownloadTold })
    {
        const int c = (int) when;
        device = std::make_unique<ZarvoEmulator> (*bus);
        device->holdRepliesFrom (ZarvoSysex::sysexConnect);
        makeDevice();
        ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); })) << c;
        EXPECT_EQ (zarvo->connectionState, ConnectionState::Connecting);

        LinkBlocker blocker;
        zarvo->addListener (&blocker);
        if (when == When::firstDownloadTold)
        {
            blocker.arm();
            device->holdReplies (false);
            ASSERT_TRUE (pumpUntil ([&] { return blocker.hasEntered(); })) << c;
        }

        device->reportDisconnect();
        if (when == When::connectReplyLetGo)
            device->holdReplies (false);
        ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice)) << c;
        blocker.release();
        ASSERT_TRUE (zarvo->waitUntilIdle (3000)) << c;
        zarvo->removeListener (&blocker);
        EXPECT_EQ (zarvo->connectionState, ConnectionState::DisconnectedByDevice) << c << ": the attempt's end changed it";

        // The ports are still listed; a scan now must not connect again.
        const int identityRequests = device->countReceived (ZarvoSysex::identityRequest);
        for (int scan = 0; scan < 3; ++scan)
            zarvo->timerCallback();
        EXPECT_EQ (zarvo->connectionState, ConnectionState::DisconnectedByDevice) << c;
        EXPECT_FALSE (zarvo->isOutputOpen()) << c;
        ASSERT_TRUE (zarvo->waitUntilIdle (3000));
        EXPECT_EQ (device->countReceived (ZarvoSysex::identityRequest), identityRequests) << c;

        device->holdReplies (false);
        zarvo.reset();
    }
}

TEST_F (LinkContract, AJobQueuedInOneConnectionNeverRunsInTheNext)
{
    LinkBlocker blocker;
    zarvo->addListener (&blocker);
    blocker.arm();
    ASSERT_TRUE (zarvo->setCurrentPattern (5));
    ASSERT_TRUE (pumpUntil ([&] { return blocker.hasEntered(); }));

    // Queued behind the load while the connection still stands.
    const auto editCommand = ZarvoSysex::command (ZarvoSysex::eraseInstrument, { 3, 0 });
    zarvo->sendEditCommand (editCommand, -1);
    zarvo->sendDataPattern (DataPart::Noise);
    zarvo->sendRhythmPattern();

    // The ports vanish and come back; the new connection's attempt is queued behind them.
    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    device->clearReceived();
    device->plugIn();
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->connectionState == ConnectionState::Connecting && zarvo->isOutputOpen(); }));

    blocker.release();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    ASSERT_TRUE (zarvo->waitUntilIdle (3000));
    zarvo->removeListener (&blocker);

    EXPECT_EQ (device->countReceived (editCommand), 0);
    // The uploads asked for are wishes, not jobs: they outlive their connection and go out again
    // with the next one, but only once it is made, never as the old connection's jobs.
    bool connected = false;
    for (auto& m : device->received())
    {
        const auto body = ZarvoMessage::bodyOf (m);
        connected = connected || body == ZarvoSysex::sysexConnect;
        const bool upload = body.size() > 4 && body[3] == 0x63
                            && (body[4] == ZarvoSysex::setOscillator || body[4] == ZarvoSysex::patternUpload);
        EXPECT_FALSE (upload && ! connected) << "an upload of the old connection reached the new one: " << m.getDescription();
    }
    // The first message of the new connection is its own identity request.
    ASSERT_FALSE (device->received().empty());
    EXPECT_EQ (ZarvoMessage::bodyOf (device->received().front()), ZarvoSysex::identityRequest);

    // The same upload asked for in the new connection is its own, not one joined to the old.
    std::atomic<int> answered { 0 };
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Noise, [&] (bool ok) { answered += ok ? 1 : 100; }));
    ASSERT_TRUE (pumpUntil ([&] { return answered.load() != 0; }));
    EXPECT_EQ (answered.load(), 1);
}

//==============================================================================
class LinkContractLongWaits : public EmulatedDeviceTest
{
protected:
    void connectWithLongWaits()
    {
        auto timings = fastTimings();
        timings.replyTimeoutMs = 60000;   // far beyond what the test waits for
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    }
};

TEST_F (LinkContractLongWaits, ClosingThePortsEndsTheWaitOfTheExchangeInFlightAtOnce)
{
    struct Exchange
    {
        const char* what;
        SysexBody heldFrom;
        std::function<void (Zarvo&)> start;   // returns at once
    };
    std::thread caller;
    const Exchange exchanges[] = {
        { "names download", ZarvoSysex::sysexPatternListRequest,
          [&] (Zarvo& z) {
              caller = std::thread ([&z] {
                  try
                  {
                      ZarvoTestSeam (z).requestPatternNames (false);
                  }
                  catch (const std::exception&)
                  {
                  }
              });
          } },
        { "announce", ZarvoSysex::command (ZarvoSysex::setOscillator), [] (Zarvo& z) { z.sendDataPattern (DataPart::Filter); } },
        { "upload", ZarvoSysex::command (ZarvoSysex::patternUpload, { 0 }), [] (Zarvo& z) { z.sendRhythmPattern(); } },
        { "step note", ZarvoSysex::command (ZarvoSysex::stepNote), [] (Zarvo& z) { z.sendStepNote (60, 1, 100, 0); } },
        { "selection", ZarvoSysex::command (ZarvoSysex::selectInstrument), [] (Zarvo& z) { z.selectInstrument (3); } },
    };
    for (bool byUnplugging : { false, true })
    {
        for (auto& exchange : exchanges)
        {
            const std::string what = std::string (exchange.what) + (byUnplugging ? ", unplugged" : ", disconnected");
            device = std::make_unique<ZarvoEmulator> (*bus);
            connectWithLongWaits();
            device->holdRepliesFrom (exchange.heldFrom);
            exchange.start (*zarvo);
            ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); })) << what;
            ASSERT_FALSE (zarvo->waitUntilIdle (0)) << what << ": the exchange waits for its reply";

            if (byUnplugging)
            {
                device->unplug();
                ASSERT_TRUE (connectionReaches (ConnectionState::Idle)) << what;
            }
            else
            {
                zarvo->disconnect();
            }
            EXPECT_TRUE (zarvo->waitUntilIdle (10000)) << what << ": still waiting for a reply that cannot come";
            if (caller.joinable())
                caller.join();

            device->holdReplies (false);
            zarvo.reset();
        }
    }
}
