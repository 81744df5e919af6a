// The upload and command routines of the device object. The calls return at once; the
// exchanges run on the link thread.
#include "DebugTrace.h"
#include "Zarvo.h"

bool Zarvo::sendDataPattern (DataPart part, std::function<void (bool)> onDone)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || isBusy())
        return false;
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return false;
    return postExchange ({}, true, [this, part, index, onDone = std::move (onDone)] {
        uploadPart (sendDataPatternReq, (int) part, true, index, onDone);
    });
}

bool Zarvo::sendRhythmPattern (std::function<void (bool)> onDone)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || isBusy())
        return false;
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return false;
    return postExchange ({}, true, [this, index, onDone = std::move (onDone)] {
        uploadPart (sendRhythmPatternReq, (int) DataPart::PatternSettings, false, index, onDone);
    });
}

void Zarvo::uploadPart (ZarvoSendDataMessage& message, int announcePart, bool dataPart, uint16_t index,
                        const std::function<void (bool)>& onDone)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return;
    // A record that was never downloaded is fetched first; without it the upload is refused.
    try
    {
        if (! requestPattern (index, false))
            return;
    }
    catch (const std::exception&)
    {
        return;
    }

    if (! announce (announcePart, -1))
    {
        if (onDone)
            reportAfterExchange (onDone, false);
        return;
    }

    {
        // What goes up is the record as it is now, taken whole under the lock.
        std::lock_guard<std::recursive_mutex> store (storeMutex);
        auto& record = patternStore[index];
        if (dataPart)
        {
            debugTrace ("Writing %s for pattern %d: %s", "data", (int) index, "record");
            message.setPayload (bytesOf (record.data), (uint32_t) sizeof (_DATA_PATTERN_BODY));
        }
        else
        {
            message.setPayload (bytesOf (record.rhythm), (uint32_t) sizeof (_RHYTHM_PATTERN_VER2));
        }
    }
    const bool ok = awaitUpload (message, message.startUpload (index));
    if (onDone)
        reportAfterExchange (onDone, ok);
}

bool Zarvo::awaitUpload (ZarvoRespondenceMessage& message, const juce::MidiMessage& request)
{
    const bool replied = sendAndWait (message, request);
    const bool ok = replied && message.succeeded();
    endExchange ({ &message });
    if (! replied)
        addError ("Error waiting for data to send!");
    else if (! ok)
        addError ("Error: data did not send correctly!");   // ended by the device with a failure status
    return ok;
}

bool Zarvo::setOscillator (int part, int value, bool refresh)
{
    if (! isOutputOpen() || isBusy())
        return false;
    if (part == (int) DataPart::Oscillator)
    {
        auto lock = lockStore();
        if (selectedInstrumentEntry() == nullptr)
            return false;
    }
    return postExchange ({}, true, [this, part, value, refresh] {
        if (announce (part, value) && refresh)
            refreshAfterSoundChange();
    });
}

bool Zarvo::announce (int part, int value)
{
    if (! isOutputOpen())
        return false;

    int instrument;
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        auto* entry = selectedInstrumentEntry();
        if ((value & 0x8000) != 0 && entry != nullptr)
            value = entry->soundNumber.get();
        if (part == (int) DataPart::Oscillator)
        {
            if (entry == nullptr)
                return false;
            part = entry->soundNumber.get() >= PatternLimits::firstUserAudioSound ? 1 : 0;
        }
        instrument = selectedInstrument();
    }

    const bool ok = sendAndWait (setOscillatorMessage, setOscillatorMessage.build (part, instrument, value))
                    && setOscillatorMessage.succeeded();
    endExchange ({ &setOscillatorMessage });
    return ok;
}

void Zarvo::refreshAfterSoundChange()
{
    updateCurrentPatternData();
    requestActiveAudioFileList();
    sendChangeMessage();
}

void Zarvo::sendDataPatternLater (DataPart part)
{
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return;
    postExchange ("later data " + std::to_string ((int) part), true, [this, part, index] {
        if (waitWhileBusy())
            uploadPart (sendDataPatternReq, (int) part, true, index, {});
    });
}

void Zarvo::sendRhythmPatternLater()
{
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return;
    postExchange ("later rhythm", true, [this, index] {
        if (waitWhileBusy())
            uploadPart (sendRhythmPatternReq, (int) DataPart::PatternSettings, false, index, {});
    });
}

void Zarvo::sendInsertEffectDataLater()
{
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return;
    postExchange ("later insert effect", true, [this, index] {
        if (waitWhileBusy())
            uploadPart (sendDataPatternReq, (int) DataPart::InsertEffect, true, index, [this] (bool ok) { onDataSent (ok); });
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
void Zarvo::sendNote (uint8_t note, uint8_t instrument, uint8_t velocity)
{
    if (! isOutputOpen())
        return;
    // A note-off must arrive, or the note keeps sounding.
    link.sendShort (ZarvoSendNote (note, instrument, velocity).build(), velocity == 0, isBusy());
}

void Zarvo::sendTransport (uint8_t value)
{
    if (! isOutputOpen())
        return;
    // A stop must arrive, or the sequencer keeps running.
    link.sendShort (ZarvoTransport (value).build(), value == 1, isBusy());
}

void Zarvo::sendStepNote (uint8_t note, uint8_t instrument, uint8_t velocity, uint16_t start)
{
    if (! isOutputOpen() || isBusy())
        return;
    const uint16_t index = currentPattern;
    if (index >= patternCount)
        return;
    postExchange ({}, true, [this, index, message = ZarvoSendStepNote (note, instrument, velocity, start).build()] {
        stepNoteExchange (message, index);
    });
}

void Zarvo::stepNoteExchange (const juce::MidiMessage& stepNote, uint16_t index)
{
    // The device answers with the current pattern's rhythm part, which this download takes.
    rhythmPatternReq.startRequest (index);
    const auto outcome = fetch (rhythmPatternReq, stepNote);
    if (outcome != Outcome::whole)
    {
        addError (outcome == Outcome::noReply ? "Error receiving Rhythm Pattern response!"
                                              : "Error receiving correct Rhythm Pattern response!");
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        rhythmPatternReq.readPayload (bytesOf (patternStore[index].rhythm), (uint32_t) sizeof (_RHYTHM_PATTERN_VER2));
    }
    tellPatternDataChanged();
}

void Zarvo::selectInstrument (uint8_t index)
{
    const auto pattern = currentPattern.load();
    if (pattern >= patternCount || index >= PatternLimits::instrumentCount)
        return;   // 7D to 7F would be read as autosave modes
    if (isOutputOpen() && ! isBusy())
    {
        pendingAction = PendingAction::InstrumentSelected;
        postExchange ({}, false, [this, message = ZarvoSelectInstrument (index).build()] {
            commandExchange (message, PendingAction::InstrumentSelected);
        });
    }
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    patternStore[pattern].data.selectedInstrument = index;
}

void Zarvo::sendEditMode (uint8_t value)
{
    if (isOutputOpen() && ! isBusy())
        postExchange ({}, false, [this, message = ZarvoSelectInstrument (value).build()] {
            commandExchange (message, PendingAction::None);
        });
}

void Zarvo::sendEditCommand (const std::vector<uint8_t>& command, int patternIndex)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return;
    PendingAction action;
    if (patternIndex < 0)
        action = PendingAction::InstrumentEdited;
    else if ((patternIndex & 0xFFFF) == currentPattern.load())
        action = PendingAction::CurrentPatternEdited;
    else
        action = PendingAction::OtherPatternEdited;
    pendingAction = action;
    postExchange ({}, true, [this, action, message = ZarvoEditCommand (command).build()] {
        if (waitWhileBusy())
            return commandExchange (message, action);
        auto owed = action;
        pendingAction.compare_exchange_strong (owed, PendingAction::None);
    });
}

void Zarvo::commandExchange (const juce::MidiMessage& command, PendingAction followUp)
{
    // The command's own reply is waited for here, so it cannot answer the next exchange. The
    // follow-up runs whatever came of it: it only fetches what the device now holds.
    commandReply.build();
    sendAndWait (commandReply, command);
    endExchange ({ &commandReply });
    runFollowUp (followUp);
    pendingAction.compare_exchange_strong (followUp, PendingAction::None);
}

void Zarvo::sendRingSettings()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || ! ringSettingsLoaded || isBusy())
        return;
    // The block as it is now: the overlay goes on editing it while the upload waits its turn.
    std::array<uint8_t, ZarvoRingSettings::blockSize> block;
    {
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        block = ringSettingsMessage.ringSettingsBlock;
    }
    postExchange ({}, true, [this, block] { ringSettingsUpload (block); });
}

void Zarvo::ringSettingsUpload (const std::array<uint8_t, ZarvoRingSettings::blockSize>& block)
{
    awaitUpload (sendRingSettingsMessage, sendRingSettingsMessage.buildUpload (block.data()));
}

uint8_t* Zarvo::ringSettingsData()
{
    if (connectionState != ConnectionState::Connected || ! ringSettingsLoaded)
        return nullptr;
    return ringSettingsMessage.ringSettingsBlock.data();
}
