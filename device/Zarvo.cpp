#include "Zarvo.h"
#include "DebugTrace.h"
#include "JuceMidiPorts.h"

#include <stdexcept>
#include <thread>

namespace
{
std::shared_ptr<MidiPorts>& instancePorts()
{
    static std::shared_ptr<MidiPorts> ports;
    return ports;
}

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
      updateActiveAudioListMessage ([this] { startWorker ([this] { activeAudioListRefreshWorker(); }); }),
      recvTransportMessage (*this),
      patternStore (makePatternStore()),
      timings (t),
      ports (std::move (midiPorts))
{
    requestMessages = { &dataPatternReq, &rhythmPatternReq, &sendDataPatternReq, &sendRhythmPatternReq,
                        &sendRingSettingsMessage, &audioFileListMessage, &activeAudioFileListMessage,
                        &setOscillatorMessage };

    receiverMessages = { &positionMessage, &identityMessage, &connectMessage, &recvTransportMessage,
                         &setOscillatorMessage, &currentPatternMessage, &dataPatternReq, &requestEffectsMessage,
                         &rhythmPatternReq, &sendDataPatternReq, &sendRhythmPatternReq, &ringSettingsMessage,
                         &sendRingSettingsMessage, &patternNameListMessage, &audioFileListMessage,
                         &activeAudioFileListMessage, &disconnectRecvMessage, &selectInstrumentRecvMessage,
                         &updateActiveAudioListMessage };

    chunkedDownloads = { &dataPatternReq, &rhythmPatternReq, &patternNameListMessage, &audioFileListMessage,
                         &activeAudioFileListMessage };

    for (auto* m : receiverMessages)
        m->setReplyTimeout (timings.replyTimeoutMs);
    for (auto* m : chunkedDownloads)
        m->setOutput (this);
    requestEffectsMessage.setOutput (this);
    ringSettingsMessage.setOutput (this);
    sendDataPatternReq.setOutput (this);
    sendRhythmPatternReq.setOutput (this);

    patternNames.assign (patternCount, {});

    timerCallback();
}

Zarvo::~Zarvo()
{
    stopTimer();
    stopping.exchange (true);
    disconnect();
    // Workers end within their wait limits once stopping is set and the ports are closed.
    workers.waitForAll();
    stopTimer();
}

void Zarvo::startWorker (std::function<void()> fn) { workers.start (std::move (fn)); }

//==============================================================================
void Zarvo::timerCallback()
{
    stopTimer();

    if (connectionState == ConnectionState::DisconnectedByDevice)
        return;

    bool found = indexOfDevicePort (ports->getOutputNames()) >= 0;
    if (found)
        found = indexOfDevicePort (ports->getInputNames()) >= 0;

    if (found && connectionState != ConnectionState::Connected)
    {
        connectionState = ConnectionState::Connecting;
        sendChangeMessage();
        connect ([this] (bool ok) { onConnectResult (ok); });
        return;   // the attempt restarts the scan when it ends
    }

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
    disconnect();
    clearErrors();

    // A request left pending by an earlier session must not keep the new one busy.
    for (auto* m : requestMessages)
        m->disarm();

    {
        std::lock_guard<std::mutex> lock (portMutex);
        midiOutput = ports->openOutput (indexOfDevicePort (ports->getOutputNames()));
        midiInput = ports->openInput (indexOfDevicePort (ports->getInputNames()), this);
    }

    startWorker ([this, onDone = std::move (onDone)] { connectWorker (onDone); });
}

void Zarvo::failWith (const std::string& text)
{
    addError (text);
    throw std::runtime_error (text);
}

void Zarvo::connectWorker (std::function<void (bool)> onDone)
{
    try
    {
        bool haveOutput, haveInput;
        {
            std::lock_guard<std::mutex> lock (portMutex);
            haveOutput = midiOutput != nullptr;
            haveInput = midiInput != nullptr;
            if (haveOutput && haveInput)
                midiInput->start();
        }
        if (! haveOutput)
            failWith (std::string ("Error opening output MIDI port: ") + devicePortName);
        if (! haveInput)
            failWith (std::string ("Error opening input MIDI port: ") + devicePortName);

        sendToDevice (identityMessage.build());
        if (! identityMessage.waitForResponse())
            failWith ("Error receiving Identity response!");
        if (stopping)
            return;

        identityMessage.versionString();

        sendToDevice (connectMessage.build());
        if (! connectMessage.waitForResponse())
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
        if (! stopping)
            onDone (ok);
    }
    catch (const std::exception&)
    {
        disconnect();
        onDone (false);
    }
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
        // Senders hold this lock while they send, so once the pointers are out of the object
        // nobody is using them and they can close outside the lock.
        std::lock_guard<std::mutex> lock (portMutex);
        if (midiOutput != nullptr && sendDisconnectCommand && connectMessage.succeeded())
            midiOutput->sendMessageNow (ZarvoDisconnect().build());
        output = std::move (midiOutput);
        input = std::move (midiInput);
    }
    output.reset();
    if (input != nullptr)
        input->stop();
}

void Zarvo::disconnect() { closePorts (true); }

void Zarvo::disconnectWorker()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (timings.disconnectDelayMs));
    // The device ended the connection itself: no disconnect command.
    closePorts (false);
    connectionState = ConnectionState::DisconnectedByDevice;
    sendChangeMessage();
}

//==============================================================================
bool Zarvo::sendToDevice (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock (portMutex);
    if (midiOutput == nullptr)
        return false;
    midiOutput->sendMessageNow (message);
    return true;
}

bool Zarvo::isOutputOpen() const
{
    std::lock_guard<std::mutex> lock (portMutex);
    return midiOutput != nullptr;
}

bool Zarvo::isInputOpen() const
{
    std::lock_guard<std::mutex> lock (portMutex);
    return midiInput != nullptr;
}

