#include "Zarvo.h"
#include "DebugTrace.h"
#include "JuceMidiPorts.h"

#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

namespace
{
std::shared_ptr<MidiPorts>& instancePorts()
{
    static std::shared_ptr<MidiPorts> ports;
    return ports;
}

// The device's port among those listed; an empty identifier when there is none. Whole name,
// exact, case-sensitive; the first listed wins.
juce::String devicePortIn (const juce::Array<juce::MidiDeviceInfo>& ports)
{
    for (const auto& p : ports)
        if (p.name == devicePortName)
            return p.identifier;
    return {};
}
} // namespace

void Zarvo::useInstancePorts (std::shared_ptr<MidiPorts> ports) { instancePorts() = std::move (ports); }

Zarvo& Zarvo::getInstance()
{
    static Zarvo instance (instancePorts() != nullptr ? instancePorts() : std::make_shared<JuceMidiPorts>());
    return instance;
}

Zarvo::Zarvo (std::shared_ptr<MidiPorts> midiPorts, ZarvoTimings t)
    : positionMessage (*this),
      disconnectRecvMessage (*this),
      currentPatternMessage (*this),
      selectInstrumentRecvMessage (*this),
      updateActiveAudioListMessage ([this] {
          postExchange ("audio lists", true, [this] { refreshAudioLists(); });
      }),
      recvTransportMessage (*this),
      timings (t),
      ports (std::move (midiPorts)),
      link ([this] (const juce::MidiMessage& m) { sendToDevice (m); },
            [this] (const juce::MidiMessage& m) { return trySendNow (m); },
            [this] { tellIdleWaiters(); }, timings.timeSource()),
      relay (
          [this] (uint8_t instrument) {
              callEach ([instrument] (ZarvoListener*& l) { l->instrumentSelected (instrument); return true; });
              sendChangeMessage();
          },
          [this] (int value) { callEach ([value] (ZarvoListener*& l) { l->transportChanged (value); return true; }); },
          [this] { tellIdleWaiters(); }, timings.timeSource())
{
    // Every message object once: whether it is offered incoming messages (in this order), whether
    // its pending flag makes the device busy, and whether it answers the device on its own.
    struct Entry
    {
        ZarvoMessage* message;
        bool receives, makesBusy, answersOnItsOwn;
    };
    const Entry table[] = {
        { &positionMessage, true, false, false },
        { &identityMessage, true, false, false },
        { &connectMessage, true, false, false },
        { &recvTransportMessage, true, false, false },
        { &setOscillatorMessage, true, true, false },
        { &currentPatternMessage, true, false, false },
        { &dataPatternReq, true, true, true },
        { &requestEffectsMessage, true, false, true },
        { &rhythmPatternReq, true, true, true },
        { &sendDataPatternReq, true, true, true },
        { &sendRhythmPatternReq, true, true, true },
        { &ringSettingsMessage, true, false, true },
        { &sendRingSettingsMessage, true, true, false },
        { &patternNameListMessage, true, false, true },
        { &audioFileListMessage, true, true, true },
        { &activeAudioFileListMessage, true, true, true },
        { &disconnectRecvMessage, true, false, false },
        { &selectInstrumentRecvMessage, true, false, false },
        { &updateActiveAudioListMessage, true, false, false },
        { &commandReply, false, false, false },   // answered through the dispatch's last step
    };
    for (auto& e : table)
    {
        if (e.receives)
            receiverMessages.push_back (e.message);
        if (e.makesBusy)
            requestMessages.push_back (e.message);
        if (e.answersOnItsOwn)
            e.message->setOutput (this);
        e.message->setReplyTimeout (timings.replyTimeoutMs);
        e.message->setClock (timings.timeSource());
    }

    patternNames.assign (patternCount, {});

    if (! relay.start())
        addError ("Error starting the device's delivery thread!");
    linkAvailable();

    timerCallback();
}

Zarvo::~Zarvo()
{
    stopTimer();
    stopping.exchange (true);
    disconnect();
    // The running exchange ends at once: stopping is set and the ports are closed.
    link.wakeUp();
    relay.stop();
    link.stop();
    stopTimer();
}

bool Zarvo::linkAvailable()
{
    if (link.start())
        return true;
    addError ("Error starting the device link thread!");
    return false;
}

ZarvoLink::Job Zarvo::linkJob (std::string key, bool makesBusy, std::function<void()> fn, JobEnd end, std::function<void()> whenDropped,
                               std::function<void()> afterwards)
{
    // Every exchange the link runs goes through here: it belongs to the connection it was queued
    // in (an exchange of an ended one sends nothing on the next), and after it the device is
    // brought back to the current pattern and what became due goes out.
    return { std::move (key), makesBusy,
             [this, queuedIn = session.load(), end, fn = std::move (fn), whenDropped = std::move (whenDropped),
              afterwards = std::move (afterwards)] {
                 if (end == JobEnd::droppedWithItsConnection && (session.load() != queuedIn || stopping))
                 {
                     if (whenDropped)
                         whenDropped();
                     return;
                 }
                 jobSession = queuedIn;
                 fn();
                 catchUp();
                 if (afterwards)
                     afterwards();
             } };
}

bool Zarvo::postExchange (std::string key, bool makesBusy, std::function<void()> fn, std::function<void()> whenDropped)
{
    return link.post (linkJob (std::move (key), makesBusy, std::move (fn), JobEnd::droppedWithItsConnection, std::move (whenDropped)));
}

void Zarvo::tellIdleWaiters()
{
    // Under the lock, so a waiter between its look and its sleep cannot miss it.
    std::lock_guard<std::mutex> lock (idleMutex);
    idleChanged.notify_all();
}

bool Zarvo::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (idleMutex);
    return idleChanged.wait_for (lock, std::chrono::milliseconds (std::max (0, timeoutMs)),
                                 [this] { return ! link.hasWork() && ! relay.hasWork(); });
}

std::vector<std::string> Zarvo::finishAndDisconnect (int boundMs)
{
    auto& clock = timings.timeSource();
    const auto end = clock.nowMs() + std::max (0, boundMs);
    // Whatever the device did last counts from now: it is the answers from here on that matter.
    lastHeardMs = clock.nowMs();
    const auto isIdle = [this] { return ! link.hasWork() && ! relay.hasWork(); };
    while (isOutputOpen())
    {
        const auto now = clock.nowMs();
        const auto heard = lastHeardMs.load();
        // One reply wait without a word from the device ends it: the device stopped answering.
        if (now >= end || now - heard > timings.replyTimeoutMs)
            break;
        bool idle;
        {
            std::unique_lock<std::mutex> lock (idleMutex);
            idle = clock.waitUntil (lock, idleChanged, std::min (end, heard + timings.replyTimeoutMs + 1), isIdle);
        }
        if (! idle)
            continue;
        if (! copy.hasPendingEdits())
            break;
        // What went unanswered while the device kept answering (busy for longer than one
        // exchange asks) goes out again; when nothing could, nothing more will happen.
        if (! postDue())
            break;
    }
    disconnect();
    return describePendingEdits();
}

template <typename Result>
Result Zarvo::onLinkThread (std::function<Result()> fn, Result whenNotRun)
{
    if (link.isLinkThread())
        return fn();
    auto done = std::make_shared<std::promise<Result>>();
    auto result = done->get_future();
    auto value = std::make_shared<std::optional<Result>>();
    auto error = std::make_shared<std::exception_ptr>();
    // Whatever it moved, the device is back on the current pattern before the caller hears.
    const auto run = [fn = std::move (fn), value, error] {
        try
        {
            *value = fn();
        }
        catch (...)
        {
            *error = std::current_exception();
        }
    };
    const auto answer = [done, value, error] {
        if (*error)
            done->set_exception (*error);
        else
            done->set_value (value->value());
    };
    if (! link.post (linkJob ({}, true, run, JobEnd::runsInAnyConnection, {}, answer)))
        return whenNotRun;
    try
    {
        return result.get();
    }
    catch (const std::future_error&)
    {
        return whenNotRun;   // dropped unrun: the link stopped
    }
}

void Zarvo::onLinkThread (std::function<void()> fn)
{
    onLinkThread<bool> ([fn = std::move (fn)] { fn(); return true; }, false);
}

template bool Zarvo::onLinkThread<bool> (std::function<bool()>, bool);

//==============================================================================
void Zarvo::timerCallback()
{
    stopTimer();
    {
        std::lock_guard<std::mutex> scan (scanMutex);
        if (connectionState == ConnectionState::DisconnectedByDevice)
            return;

        const auto output = devicePortIn (ports->getOutputs());
        const auto input = output.isEmpty() ? juce::String() : devicePortIn (ports->getInputs());
        const bool found = output.isNotEmpty() && input.isNotEmpty();

        if (connectionState == ConnectionState::Connected && (! found || portsReplaced (output, input)))
        {
            // Its ports vanished, or new ones took their names (the device was plugged in again
            // since the last look): the ones open lead nowhere now.
            connectionState = ConnectionState::Idle;
            disconnect();
            sendChangeMessage();
        }

        if (found && connectionState != ConnectionState::Connected)
        {
            connectionState = ConnectionState::Connecting;
            sendChangeMessage();
            connect ([this] (bool ok) { onConnectResult (ok); });
            return;   // the attempt restarts the scan when it ends
        }
    }
    startTimer (timings.scanIntervalMs);
}

bool Zarvo::portsReplaced (const juce::String& outputId, const juce::String& inputId)
{
    // Not the wire's lock: a scan must not wait for a message on its way out.
    std::lock_guard<std::mutex> lock (openIdsMutex);
    return (openOutputId.isNotEmpty() && openOutputId != outputId) || (openInputId.isNotEmpty() && openInputId != inputId);
}

void Zarvo::connect (std::function<void (bool)> onDone)
{
    disconnect();
    clearErrors();
    unansweredInARow = 0;
    const auto output = devicePortIn (ports->getOutputs());
    const auto input = devicePortIn (ports->getInputs());
    {
        std::lock_guard<std::mutex> wire (wireMutex);
        midiOutput = ports->openOutput (output);
        midiInput = ports->openInput (input, this);
        outputOpen = midiOutput != nullptr;
        inputOpen = midiInput != nullptr;
        // What the scan tells this device from one plugged in again by.
        std::lock_guard<std::mutex> ids (openIdsMutex);
        openOutputId = outputOpen ? output : juce::String();
        openInputId = inputOpen ? input : juce::String();
    }

    // Not through postExchange: the attempt always reports, so the scan resumes.
    const auto thisSession = session.load();
    if (! linkAvailable() || ! link.post ({ "connect", true, [this, onDone, thisSession] {
            jobSession = thisSession;
            connectWorker (onDone);
        } }))
    {
        disconnect();
        onDone (false);
    }
}

void Zarvo::record (const std::string& text)
{
    // A job that ran on into a later connection leaves that one's list alone; one whose ports
    // closed under it still says what did not get through.
    if (! link.isLinkThread() || session.load() <= jobSession + 1)
        addError (text);
}

void Zarvo::recordLoss (const std::string& text) { addLoss (text); }

void Zarvo::failWith (const std::string& text)
{
    record (text);
    throw std::runtime_error (text);
}

void Zarvo::connectWorker (const std::function<void (bool)>& onDone)
{
    if (stopping)
        return;
    try
    {
        bool haveOutput, haveInput;
        {
            std::lock_guard<std::mutex> wire (wireMutex);
            haveOutput = midiOutput != nullptr;
            haveInput = midiInput != nullptr;
            if (haveOutput && haveInput)
                midiInput->start();
        }
        if (! haveOutput)
            failWith (std::string ("Error opening output MIDI port: ") + devicePortName);
        if (! haveInput)
            failWith (std::string ("Error opening input MIDI port: ") + devicePortName);

        if (exchange (identityMessage, [this] { return identityMessage.build(); }) != Answer::replied)
            failWith ("Error receiving Identity response!");
        if (stopping)
            return;

        identityMessage.versionString();

        if (exchange (connectMessage, [this] { return connectMessage.build(); }) != Answer::replied)
            failWith ("Error receiving Connect response!");
        if (stopping)
            return;

        if (! connectMessage.succeeded())
            failWith ("Error in Connect response: " + connectMessage.respondenceText());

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
        if (stopping)
            return;
        // What the user edited while not connected, or what an earlier connection did not get
        // through, goes out now over what the device holds.
        copy.forgiveTries();
        postDue();
        followCurrentPattern();
        reportAfterExchange (onDone, ok);
    }
    catch (const std::exception&)
    {
        // An attempt cut short by the object going away reports nothing.
        if (stopping)
            return;
        // One that a newer attempt replaced leaves that attempt's ports alone: its own are
        // closed already.
        if (session.load() == jobSession)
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
    connectionState.compare_exchange_strong (expected, ok ? ConnectionState::Connected : ConnectionState::ConnectFailed);
    sendChangeMessage();
    startTimer (timings.scanIntervalMs);
}

void Zarvo::closePorts (bool sendDisconnectCommand)
{
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
    {
        // After the message on the wire; nothing goes out after the goodbye.
        std::lock_guard<std::mutex> wire (wireMutex);
        output = std::move (midiOutput);
        input = std::move (midiInput);
        outputOpen = false;
        inputOpen = false;
        {
            std::lock_guard<std::mutex> ids (openIdsMutex);
            openOutputId.clear();
            openInputId.clear();
        }
        if (output != nullptr && sendDisconnectCommand && connectMessage.succeeded())
            output->sendMessageNow (ZarvoDisconnect().build());
    }
    output.reset();
    if (input != nullptr)
        input->stop();
    // The exchange in flight has lost its ports: its wait, or its pause before asking again,
    // ends now rather than at its time-out.
    abandonExchange();
    link.wakeUp();
}

void Zarvo::disconnect()
{
    // The session ends before the ports close: a job that the link takes up from here on belongs
    // to the old one and is dropped, whichever thread is quicker, rather than run on no ports.
    const bool wasOpen = isOutputOpen();
    ++session;
    closePorts (true);
    forgetDevice();
    // An upload asked for in this connection that did not start goes out with the next one;
    // whoever asked hears that it did not go out with this one.
    if (wasOpen)
        answerUnsentUploads();
}

void Zarvo::forgetDevice()
{
    // What the link knows of the device lasts one connection; the user's edits stay.
    copy.forgetDevice();
    std::lock_guard<std::mutex> lock (currentMutex);
    position.connectionStarted();
}

void Zarvo::closeAfterGoodbye()
{
    // Not in the middle of a scan: the state and the ports change together.
    std::lock_guard<std::mutex> scan (scanMutex);
    // The device ended the connection itself: no disconnect command.
    const bool wasOpen = isOutputOpen();
    ++session;
    closePorts (false);
    forgetDevice();
    if (wasOpen)
        answerUnsentUploads();
    connectionState = ConnectionState::DisconnectedByDevice;
    sendChangeMessage();
}

//==============================================================================
Zarvo::Answer Zarvo::exchange (ZarvoMessage& message, const std::function<juce::MidiMessage()>& arm)
{
    for (int askedAgain = 0;; ++askedAgain)
    {
        // A job of a connection that has ended sends nothing on the next one.
        if (session.load() != jobSession)
            return Answer::abandoned;
        message.answerOnlyOnceSent();
        const auto request = arm();
        const auto answersBefore = answersHeard.load();
        // Not sent (the ports are gone): no reply will come, so none is waited for.
        const bool sent = sendRequest (message, request);
        const auto answer = sent ? message.awaitAnswer() : Answer::noReply;
        message.disarm();
        if (sent && answer != Answer::abandoned)
            countAnswer (answer == Answer::replied || answer == Answer::busy || answersHeard.load() != answersBefore);
        lastExchangeAnswered = answer == Answer::replied || answer == Answer::busy;
        lastExchangeReplied = answer == Answer::replied;
        if (lastExchangeAnswered)
        {
            // The device answers in order: whatever it was asked before, it has taken or dropped.
            std::lock_guard<std::mutex> lock (currentMutex);
            position.deviceAnswered();
        }
        if (answer != Answer::busy)
            return answer;
        // Busy: asked again after a pause, a bounded number of times, unless the ports close or
        // the object goes away meanwhile.
        if (askedAgain >= timings.busyAsksAgain())
            return Answer::noReply;
        const auto s = session.load();
        if (! link.pauseFor (timings.busyPollMs, [this, s] { return session.load() != s || stopping.load(); }))
            return Answer::abandoned;
        {
            // The device's user moved it while it was busy: a request that acts on its pattern is
            // not asked again there (actOn brings the device back first).
            std::lock_guard<std::mutex> lock (currentMutex);
            if (position.actingCrossed())
                return Answer::busy;
        }
    }
}

void Zarvo::countAnswer (bool answered)
{
    if (answered)
        unansweredInARow = 0;
    else if (++unansweredInARow >= timings.unansweredBeforeClosing)
        closeSilentConnection();
}

void Zarvo::closeSilentConnection()
{
    {
        std::lock_guard<std::mutex> scan (scanMutex);
        const auto state = connectionState.load();
        // Only the connection the exchange was made in, while it stands: one that the scan or the
        // device's goodbye has closed meanwhile stays as they left it.
        if (session.load() != jobSession || (state != ConnectionState::Connected && state != ConnectionState::Connecting))
            return;
        // The ports are listed, so the next scan tries again; an attempt under way hears it
        // failed (its result no longer changes the state).
        connectionState = ConnectionState::ConnectFailed;
        disconnect();
    }
    record ("The device stopped answering: the connection was closed.");
    sendChangeMessage();
}

void Zarvo::abandonExchange()
{
    // Receive-only messages keep listening; a request in flight ends.
    for (auto* m : receiverMessages)
        m->abandon();
    commandReply.abandon();
}

bool Zarvo::sendToDevice (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> wire (wireMutex);
    if (midiOutput == nullptr)
        return false;
    midiOutput->sendMessageNow (message);
    return true;
}

bool Zarvo::sendRequest (ZarvoMessage& message, const juce::MidiMessage& request)
{
    std::lock_guard<std::mutex> wire (wireMutex);
    if (midiOutput == nullptr)
        return false;
    // Marked as out only once the wire is ours: while the request waits for it (a chunk being
    // acknowledged, a note going out), an answer to an earlier request may still come in, and it
    // must not pass for this one's.
    message.requestGoesOut();
    midiOutput->sendMessageNow (request);
    return true;
}

bool Zarvo::trySendNow (const juce::MidiMessage& message)
{
    std::unique_lock<std::mutex> wire (wireMutex, std::try_to_lock);
    if (! wire.owns_lock())
        return false;
    if (midiOutput != nullptr)
        midiOutput->sendMessageNow (message);
    return true;
}

bool Zarvo::isOutputOpen() const { return outputOpen.load(); }

bool Zarvo::isInputOpen() const { return inputOpen.load(); }
