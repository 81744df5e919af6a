// The upload and command routines of the device object.
#include "DebugTrace.h"
#include "Zarvo.h"

#include <thread>

bool Zarvo::startUpload (ZarvoSendDataMessage& message, int announcePart, bool dataPart, std::function<void (bool)> onDone)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return false;
    // Downloads the current pattern first when its record is still empty.
    const int index = resolvePatternIndex (currentPattern.load());
    if (index < 0)
        return false;

    std::lock_guard<std::recursive_mutex> lock (sendStartMutex);
    if (isBusy())
        return false;
    if (! setOscillator (announcePart, -1, false))
    {
        if (onDone)
            onDone (false);
        return false;
    }

    {
        std::lock_guard<std::mutex> store (storeMutex);
        auto& record = patternStore[(size_t) index];
        if (dataPart)
        {
            debugTrace ("Writing %s for pattern %d: %s", "data", index, "record");
            message.setPayload (bytesOf (record.data), (uint32_t) sizeof (_DATA_PATTERN_BODY));
        }
        else
        {
            message.setPayload (bytesOf (record.rhythm), (uint32_t) sizeof (_RHYTHM_PATTERN_VER2));
        }
    }
    sendToDevice (message.startUpload ((uint16_t) index));
    if (onDone)
        startWorker ([this, &message, onDone = std::move (onDone)] { sendWaitWorker (message, onDone); });
    return true;
}

bool Zarvo::sendDataPattern (DataPart part, std::function<void (bool)> onDone)
{
    return startUpload (sendDataPatternReq, (int) part, true, std::move (onDone));
}

bool Zarvo::sendRhythmPattern (std::function<void (bool)> onDone)
{
    return startUpload (sendRhythmPatternReq, (int) DataPart::PatternSettings, false, std::move (onDone));
}

void Zarvo::sendWaitWorker (ZarvoSendDataMessage& message, std::function<void (bool)> onDone)
{
    if (! message.waitForResponse())
    {
        addError ("Error waiting for data to send!");
        onDone (false);
    }
    else if (! message.succeeded())
    {
        // Ended by the device with a failure status, or not done.
        addError ("Error: data did not send correctly!");
        onDone (false);
    }
    else
    {
        onDone (true);
    }
}

bool Zarvo::setOscillator (int part, int value, bool refresh)
{
    std::lock_guard<std::recursive_mutex> lock (sendStartMutex);
    if (! isOutputOpen() || isBusy())
        return false;

    auto* entry = selectedInstrumentEntry();
    if ((value & 0x8000) != 0 && entry != nullptr)
        value = entry->soundNumber.get();
    if (part == (int) DataPart::Oscillator)
    {
        if (entry == nullptr)
            return false;
        part = entry->soundNumber.get() >= PatternLimits::firstUserAudioSound ? 1 : 0;
    }

    sendToDevice (setOscillatorMessage.build (part, selectedInstrument(), value));
    if (! setOscillatorMessage.waitForResponse() || ! setOscillatorMessage.succeeded())
        return false;

    if (refresh)
        startWorker ([this] { oscillatorRefreshWorker(); });
    return true;
}

void Zarvo::oscillatorRefreshWorker()
{
    updateCurrentPatternData();
    requestActiveAudioFileList();
    sendChangeMessage();
}

void Zarvo::sendDataPatternLater (DataPart part)
{
    startWorker ([this, part] {
        if (waitWhileBusy())
            sendDataPattern (part);
    });
}

void Zarvo::sendRhythmPatternLater()
{
    startWorker ([this] {
        if (waitWhileBusy())
            sendRhythmPattern();
    });
}

void Zarvo::sendInsertEffectDataLater()
{
    startWorker ([this] {
        if (waitWhileBusy())
            sendDataPattern (DataPart::InsertEffect, [this] (bool ok) { onDataSent (ok); });
    });
}

bool Zarvo::sendInsertEffectData()
{
    return sendDataPattern (DataPart::InsertEffect, [this] (bool ok) { onDataSent (ok); });
}

void Zarvo::onDataSent (bool ok)
{
    if (! ok)
        return;
    try
    {
        requestEffects();
        sendChangeMessage();
    }
    catch (const std::exception&)
    {
    }
}

//==============================================================================
void Zarvo::sendWhenFree (const juce::MidiMessage& message)
{
    if (! isBusy())
    {
        sendToDevice (message);
        return;
    }
    startWorker ([this, message] {
        // Give the device every chance to become free; send regardless in the end.
        const int polls = 2 * (timings.busyPollCount + timings.replyTimeoutMs / std::max (1, timings.busyPollMs));
        for (int i = 0; i < polls && isBusy() && isOutputOpen() && ! stopping; ++i)
            pollSleep (timings.busyPollMs);
        if (! stopping)
            sendToDevice (message);
    });
}

void Zarvo::sendNote (uint8_t note, uint8_t instrument, uint8_t velocity)
{
    if (! isOutputOpen())
        return;
    const auto message = ZarvoSendNote (note, instrument, velocity).build();
    if (velocity == 0)
        sendWhenFree (message);
    else if (! isBusy())
        sendToDevice (message);
}

void Zarvo::sendTransport (uint8_t value)
{
    if (! isOutputOpen())
        return;
    const auto message = ZarvoTransport (value).build();
    if (value == 1)
        sendWhenFree (message);
    else if (! isBusy())
        sendToDevice (message);
}

void Zarvo::sendStepNote (uint8_t note, uint8_t instrument, uint8_t velocity, uint16_t start)
{
    std::lock_guard<std::recursive_mutex> lock (sendStartMutex);
    if (! isOutputOpen() || isBusy())
        return;
    // The device answers with the current pattern's rhythm part, which this download takes.
    const uint16_t index = currentPattern;
    armDownload (rhythmPatternReq, [&] { return rhythmPatternReq.startRequest (index); });
    sendToDevice (ZarvoSendStepNote (note, instrument, velocity, start).build());
}

void Zarvo::selectInstrument (uint8_t index)
{
    const auto pattern = currentPattern.load();
    if (pattern >= patternCount)
        return;
    if (isOutputOpen() && ! isBusy())
    {
        pendingAction = PendingAction::InstrumentSelected;
        sendToDevice (ZarvoSelectInstrument (index).build());
    }
    if (index < PatternLimits::instrumentCount)
    {
        std::lock_guard<std::mutex> lock (storeMutex);
        patternStore[pattern].data.selectedInstrument = index;
    }
}

void Zarvo::sendEditMode (uint8_t value)
{
    if (isOutputOpen() && ! isBusy())
        sendToDevice (ZarvoSelectInstrument (value).build());
}

void Zarvo::sendEditCommand (const std::vector<uint8_t>& command, int patternIndex)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || ! waitWhileBusy())
        return;
    if (patternIndex < 0)
        pendingAction = PendingAction::InstrumentEdited;
    else if ((patternIndex & 0xFFFF) == currentPattern.load())
        pendingAction = PendingAction::CurrentPatternEdited;
    else
        pendingAction = PendingAction::OtherPatternEdited;
    sendToDevice (ZarvoEditCommand (command).build());
}

void Zarvo::sendRingSettings()
{
    std::lock_guard<std::recursive_mutex> lock (sendStartMutex);
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || ! ringSettingsLoaded || isBusy())
        return;
    std::array<uint8_t, ZarvoRingSettings::blockSize> block;
    {
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        block = ringSettingsMessage.ringSettingsBlock;
    }
    sendToDevice (sendRingSettingsMessage.buildUpload (block.data()));
}

uint8_t* Zarvo::ringSettingsData()
{
    if (connectionState != ConnectionState::Connected || ! ringSettingsLoaded)
        return nullptr;
    return ringSettingsMessage.ringSettingsBlock.data();
}
