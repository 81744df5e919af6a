/*
 * Runs the device connection: a message-thread timer scans the port names, connect opens both
 * ports and queues connectWorker on the link thread, which does the identity and connect
 * handshakes and the first downloads, then reports through onConnectResult, which restarts the
 * scan. Work for the link thread goes through postExchange, which drops an exchange whose session
 * has ended, or onLinkThread, which also waits for its result. The session counter, the stopping
 * flag and the port pointers under portMutex are shared across threads; disconnect and
 * closeAfterGoodbye close the ports, wake any waiting exchange and bump the session.
 */
#include "Zarvo.h"
#include "DebugTrace.h"
#include "JuceMidiPorts.h"

#include <future>
#include <stdexcept>
#include <thread>

namespace
{
// Set by useInstancePorts; read only while getInstance builds its object.
std::shared_ptr<MidiPorts>& instancePorts()
{
    static std::shared_ptr<MidiPorts> ports;
    return ports;
}

// Returns -1 when no name matches.
int indexOfDevicePort (const juce::StringArray& names)
{
    // Whole name, exact, case-sensitive; the first listed wins.
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == devicePortName)
            return i;
    return -1;
}
} // namespace

void Zarvo::useInstancePorts (std::shared_ptr<MidiPorts> ports) { instancePorts() = std::move (ports); }

Zarvo& Zarvo::getInstance()
{
    // Built once on the first call; ports set by useInstancePorts after that are not used.
    static Zarvo instance (instancePorts() != nullptr ? instancePorts() : std::make_shared<JuceMidiPorts>());
    return instance;
}

Zarvo::Zarvo (std::shared_ptr<MidiPorts> midiPorts, ZarvoTimings t)
    : positionMessage (*this),
      disconnectRecvMessage (*this),
      currentPatternMessage (*this),
      dataPatternReq (this),
      rhythmPatternReq (this),
      selectInstrumentRecvMessage (*this),
      updateActiveAudioListMessage ([this] {
          // The device's report that the active audio list changed queues a refresh of both lists
          // as a busy-making exchange.
          postExchange ("audio lists", true, [this] { refreshAudioLists(); });
      }),
      recvTransportMessage (*this),
      patternStore (makePatternStore()),
      timings (t),
      ports (std::move (midiPorts)),
      link ([this] { return requestArmed(); }, [this] (const juce::MidiMessage& m) { sendToDevice (m); }, t.busyPollMs,
            2 * (t.busyPollCount + t.replyTimeoutMs / std::max (1, t.busyPollMs))),
      relay (
          [this] (uint8_t instrument) {
              // A selection report reaches every listener, then the window hears a change.
              callEach ([instrument] (ZarvoListener*& l) { l->instrumentSelected (instrument); return true; });
              sendChangeMessage();
          },
          [this] (int value) { callEach ([value] (ZarvoListener*& l) { l->transportChanged (value); return true; }); })
{
    // Disarmed at each connect so a request from an earlier session cannot hold the device busy.
    requestMessages = { &dataPatternReq, &rhythmPatternReq, &sendDataPatternReq, &sendRhythmPatternReq,
                        &sendRingSettingsMessage, &audioFileListMessage, &activeAudioFileListMessage,
                        &setOscillatorMessage };

    // Some messages appear in both lists: they are requests and also take their answers.
    receiverMessages = { &positionMessage, &identityMessage, &connectMessage, &recvTransportMessage,
                         &setOscillatorMessage, &currentPatternMessage, &dataPatternReq, &requestEffectsMessage,
                         &rhythmPatternReq, &sendDataPatternReq, &sendRhythmPatternReq, &ringSettingsMessage,
                         &sendRingSettingsMessage, &patternNameListMessage, &audioFileListMessage,
                         &activeAudioFileListMessage, &disconnectRecvMessage, &selectInstrumentRecvMessage,
                         &updateActiveAudioListMessage };

    // Every receiver and the command reply wait up to the same replyTimeoutMs.
    for (auto* m : receiverMessages)
        m->setReplyTimeout (timings.replyTimeoutMs);
    commandReply.setReplyTimeout (timings.replyTimeoutMs);
    // These messages send their acknowledgements and chunks through this object's sendToDevice,
    // under the port lock.
    for (ZarvoDataMessage* m : { (ZarvoDataMessage*) &dataPatternReq, (ZarvoDataMessage*) &rhythmPatternReq,
                                 (ZarvoDataMessage*) &patternNameListMessage, (ZarvoDataMessage*) &audioFileListMessage,
                                 (ZarvoDataMessage*) &activeAudioFileListMessage })
        m->setOutput (this);
    requestEffectsMessage.setOutput (this);
    ringSettingsMessage.setOutput (this);
    sendDataPatternReq.setOutput (this);
    sendRhythmPatternReq.setOutput (this);

    // Empty names until the first names download fills them.
    patternNames.assign (patternCount, {});

    // A failed relay is recorded but construction goes on; the link thread is still started.
    if (! relay.start())
        addError ("Error starting the device's delivery thread!");
    linkAvailable();

    // The first scan runs at once instead of after one interval, so a plugged-in device starts
    // connecting during construction.
    timerCallback();
}

Zarvo::~Zarvo()
{
    // The scan stops first so no new connect starts; stopping is set before the disconnect so
    // connectWorker and every wrapped exchange still queued return without running.
    stopTimer();
    stopping.exchange (true);
    disconnect();
    // The running exchange ends within its wait limits once stopping is set and the ports are closed.
    relay.stop();
    link.stop();
    // Again after the threads have joined: a connect attempt that failed during shutdown still
    // reports, and onConnectResult restarts the timer.
    stopTimer();
}

bool Zarvo::linkAvailable()
{
    // Also used to restart a link thread that failed to start before.
    if (link.start())
        return true;
    addError ("Error starting the device link thread!");
    return false;
}

bool Zarvo::postExchange (std::string key, bool makesBusy, std::function<void()> fn)
{
    // The session at queue time: if a disconnect bumps it, say from 3 to 4, before the exchange's
    // turn, the exchange is skipped.
    const auto queuedIn = session.load();
    return link.post ({ std::move (key), makesBusy, [this, queuedIn, fn = std::move (fn)] {
                           if (session.load() == queuedIn && ! stopping)
                               fn();
                       } });
}

template <typename Result>
Result Zarvo::onLinkThread (std::function<Result()> fn, Result whenNotRun)
{
    // Run in place: posting and waiting from the link thread would wait on itself forever.
    if (link.isLinkThread())
        return fn();
    // Shared so the posted task stays copyable and the promise outlives whichever side finishes
    // last.
    auto done = std::make_shared<std::promise<Result>>();
    auto result = done->get_future();
    if (! link.post ({ {}, true, [done, fn = std::move (fn)] {
            try
            {
                done->set_value (fn());
            }
            catch (...)
            {
                // Passed on so result.get rethrows it in the caller.
                done->set_exception (std::current_exception());
            }
        } }))
        return whenNotRun;
    try
    {
        // Blocks the caller until the link thread has run fn.
        return result.get();
    }
    catch (const std::future_error&)
    {
        // A task destroyed unrun leaves its promise unset, and get throws future_error.
        return whenNotRun;   // dropped unrun: the link stopped
    }
}

void Zarvo::onLinkThread (std::function<void()> fn)
{
    onLinkThread<bool> ([fn = std::move (fn)] { fn(); return true; }, false);
}

// The template is defined only here, so these two result types are the ones other files can use.
template bool Zarvo::onLinkThread<bool> (std::function<bool()>, bool);
template PatternRecord* Zarvo::onLinkThread<PatternRecord*> (std::function<PatternRecord*()>, PatternRecord*);

//==============================================================================
void Zarvo::timerCallback()
{
    // Stopped while a connection attempt is under way; restarted below or by onConnectResult.
    stopTimer();

    // After the device's goodbye the scan returns here without restarting the timer.
    if (connectionState == ConnectionState::DisconnectedByDevice)
        return;

    // The device counts as present only when both its output and its input are listed.
    bool found = indexOfDevicePort (ports->getOutputNames()) >= 0;
    if (found)
        found = indexOfDevicePort (ports->getInputNames()) >= 0;

    // Also from ConnectFailed or Idle, so a failed attempt is retried on each scan while the ports
    // stay listed.
    if (found && connectionState != ConnectionState::Connected)
    {
        connectionState = ConnectionState::Connecting;
        sendChangeMessage();
        connect ([this] (bool ok) { onConnectResult (ok); });
        return;   // the attempt restarts the scan when it ends
    }

    // The ports vanished while connected: close them and fall back to Idle.
    if (! found && connectionState == ConnectionState::Connected)
    {
        connectionState = ConnectionState::Idle;
        disconnect();
        sendChangeMessage();
    }

    startTimer (timings.scanIntervalMs);
}

void Zarvo::connect (std::function<void (bool)> onDone)
{
    // Closes any earlier ports and bumps the session, so exchanges queued for the old connection
    // are dropped.
    disconnect();
    clearErrors();

    // A request left pending by an earlier session must not keep the new one busy.
    for (auto* m : requestMessages)
        m->disarm();

    {
        std::lock_guard<std::mutex> lock (portMutex);
        // The names are looked up again; a port that could not be opened is reported as an error
        // by connectWorker.
        midiOutput = ports->openOutput (indexOfDevicePort (ports->getOutputNames()));
        midiInput = ports->openInput (indexOfDevicePort (ports->getInputNames()), this);
    }

    // Not through postExchange: the attempt always reports, so the scan resumes.
    if (! linkAvailable() || ! link.post ({ "connect", true, [this, onDone] { connectWorker (onDone); } }))
    {
        disconnect();
        // Here onDone runs at once on the calling thread.
        onDone (false);
    }
}

void Zarvo::failWith (const std::string& text)
{
    addError (text);
    // The throw unwinds to connectWorker's catch, which disconnects and reports failure.
    throw std::runtime_error (text);
}

void Zarvo::connectWorker (const std::function<void (bool)>& onDone)
{
    // Shutdown returns without reporting, so the scan is not restarted.
    if (stopping)
        return;
    try
    {
        bool haveOutput, haveInput;
        {
            std::lock_guard<std::mutex> lock (portMutex);
            haveOutput = midiOutput != nullptr;
            haveInput = midiInput != nullptr;
            // The input is started only when both ports opened, so no incoming message arrives for
            // a connection that will fail.
            if (haveOutput && haveInput)
                midiInput->start();
        }
        if (! haveOutput)
            failWith (std::string ("Error opening output MIDI port: ") + devicePortName);
        if (! haveInput)
            failWith (std::string ("Error opening input MIDI port: ") + devicePortName);

        if (! sendAndWait (identityMessage, identityMessage.build()))
            failWith ("Error receiving Identity response!");
        // Each step checks stopping so the destructor is not held up by the remaining downloads.
        if (stopping)
            return;

        identityMessage.versionString();

        if (! sendAndWait (connectMessage, connectMessage.build()))
            failWith ("Error receiving Connect response!");
        if (stopping)
            return;

        // A reply that arrived but refuses the connection fails the attempt with the device's own
        // text.
        if (! connectMessage.succeeded())
            failWith ("Error in Connect response: " + connectMessage.respondenceText());

        // The request routines run in place on this thread; those that throw end the attempt in
        // the catch below, and only the pattern load's result decides ok.
        const bool ok = requestPattern (currentPattern, true);
        if (stopping)
            return;
        requestPatternNames (false);
        if (stopping)
            return;
        requestRingSettings();
        if (stopping)
            return;
        requestAudioFileList();
        if (stopping)
            return;
        requestActiveAudioFileList();
        if (stopping)
            return;
        requestEffects();
        if (! stopping)
            reportAfterExchange (onDone, ok);
    }
    catch (const std::exception&)
    {
        // failWith already recorded the text; other exceptions end the attempt the same way.
        disconnect();
        reportAfterExchange (onDone, false);
    }
}

void Zarvo::reportAfterExchange (const std::function<void (bool)>& onDone, bool ok)
{
    // Once the exchange no longer counts as busy: what a caller does on hearing the result (the
    // window on "Connected", the next upload) must not find the device busy with this one.
    if (! link.post ({ {}, false, [onDone, ok] { onDone (ok); } }))
        onDone (ok);
}

void Zarvo::onConnectResult (bool ok)
{
    // A disconnection report that came in during the attempt stands.
    auto expected = ConnectionState::Connecting;
    // Only Connecting moves on: for example DisconnectedByDevice, set by closeAfterGoodbye
    // meanwhile, is left as it is.
    connectionState.compare_exchange_strong (expected, ok ? ConnectionState::Connected : ConnectionState::ConnectFailed);
    sendChangeMessage();
    // The timer restarts even after the goodbye; the next scan then returns early.
    startTimer (timings.scanIntervalMs);
}

void Zarvo::closePorts (bool sendDisconnectCommand)
{
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
    {
        // Senders hold this lock while they send, so once the pointers are out of the object
        // nobody is using them and they can close outside the lock.
        std::lock_guard<std::mutex> lock (portMutex);
        // Sent under the lock directly, only when the last connect handshake succeeded.
        if (midiOutput != nullptr && sendDisconnectCommand && connectMessage.succeeded())
            midiOutput->sendMessageNow (ZarvoDisconnect().build());
        output = std::move (midiOutput);
        input = std::move (midiInput);
    }
    // The output closes before the input stops, outside the lock.
    output.reset();
    if (input != nullptr)
        input->stop();
    // The exchange in flight has lost its ports: its wait ends now rather than at its time-out.
    abandonExchange();
}

void Zarvo::disconnect()
{
    closePorts (true);
    // Bumped after the ports are closed, so exchanges queued before this point are dropped.
    ++session;
}

bool Zarvo::finishAndDisconnect (int timeoutMs)
{
    const bool atRest = waitForWorkers (timeoutMs);
    // Disconnects even when the wait timed out; the result only says whether all had finished.
    disconnect();
    return atRest;
}

void Zarvo::closeAfterGoodbye()
{
    // The device ended the connection itself: no disconnect command.
    closePorts (false);
    ++session;
    // The next scan sees this state and stops scanning.
    connectionState = ConnectionState::DisconnectedByDevice;
    sendChangeMessage();
}

//==============================================================================
bool Zarvo::sendAndWait (ZarvoMessage& message, const juce::MidiMessage& request)
{
    // Not sent (the ports are gone): no reply will come, so none is waited for.
    return sendToDevice (request) && message.waitForResponse();
}

void Zarvo::abandonExchange()
{
    // Each of these messages may have an exchange waiting for its reply, the command reply
    // included.
    for (ZarvoMessage* m : { (ZarvoMessage*) &identityMessage, (ZarvoMessage*) &connectMessage,
                             (ZarvoMessage*) &patternNameListMessage, (ZarvoMessage*) &ringSettingsMessage,
                             (ZarvoMessage*) &sendRingSettingsMessage, (ZarvoMessage*) &audioFileListMessage,
                             (ZarvoMessage*) &activeAudioFileListMessage, (ZarvoMessage*) &dataPatternReq,
                             (ZarvoMessage*) &rhythmPatternReq, (ZarvoMessage*) &sendDataPatternReq,
                             (ZarvoMessage*) &sendRhythmPatternReq, (ZarvoMessage*) &requestEffectsMessage,
                             (ZarvoMessage*) &setOscillatorMessage, (ZarvoMessage*) &commandReply })
        m->abandon();
}

bool Zarvo::sendToDevice (const juce::MidiMessage& message)
{
    // Held for the whole send, so closePorts cannot free the port while it is in use.
    std::lock_guard<std::mutex> lock (portMutex);
    if (midiOutput == nullptr)
        return false;
    midiOutput->sendMessageNow (message);
    return true;
}

bool Zarvo::isOutputOpen() const
{
    // Only a snapshot: another thread may close the port right after.
    std::lock_guard<std::mutex> lock (portMutex);
    return midiOutput != nullptr;
}

bool Zarvo::isInputOpen() const
{
    std::lock_guard<std::mutex> lock (portMutex);
    return midiInput != nullptr;
}

