// The upload and command routines of the device object. The calls return at once; the
// exchanges run on the link thread, each on the pattern it was made for.
#include "DebugTrace.h"
#include "Zarvo.h"

#include <cstring>
#include <limits>

bool Zarvo::sendDataPattern (DataPart part, std::function<void (bool)> onDone)
{
    return queueUpload (Part::data, (int) part, std::move (onDone));
}

bool Zarvo::sendRhythmPattern (std::function<void (bool)> onDone)
{
    return queueUpload (Part::rhythm, (int) DataPart::PatternSettings, std::move (onDone));
}

void Zarvo::sendDataPatternLater (DataPart part) { sendDataPattern (part); }

void Zarvo::sendRhythmPatternLater() { sendRhythmPattern(); }

void Zarvo::sendInsertEffectDataLater() { sendInsertEffectData(); }

bool Zarvo::sendInsertEffectData()
{
    return sendDataPattern (DataPart::InsertEffect, [this] (bool ok) { onDataSent (ok); });
}

bool Zarvo::queueUpload (Part part, int announcePart, std::function<void (bool)> onDone)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return false;
    // The record the window edited, though a report may have made another pattern current since.
    const int handedOut = recordHandedOut.load();
    const int index = handedOut >= 0 ? handedOut : (int) currentPattern.load();
    if (index >= patternCount)
        return false;

    const UploadKey key { (int) part, (int) index, announcePart };
    {
        // One waiting already takes whatever the record holds when it runs: join it.
        std::lock_guard<std::mutex> lock (uploadsMutex);
        auto waiting = queuedUploads.find (key);
        if (waiting != queuedUploads.end())
        {
            if (onDone)
                waiting->second.push_back (std::move (onDone));
            return true;
        }
        auto& callbacks = queuedUploads[key];
        if (onDone)
            callbacks.push_back (std::move (onDone));
    }

    const bool posted = postExchange ({}, true, [this, key] { runUpload (key); }, [this, key] { takeQueuedUpload (key); });
    if (! posted)
        takeQueuedUpload (key);
    return posted;
}

std::vector<std::function<void (bool)>> Zarvo::takeQueuedUpload (const UploadKey& key)
{
    // From now on a new call queues an upload of its own: this one may have taken the record
    // before that call's edit.
    std::lock_guard<std::mutex> lock (uploadsMutex);
    auto waiting = queuedUploads.find (key);
    if (waiting == queuedUploads.end())
        return {};
    auto callbacks = std::move (waiting->second);
    queuedUploads.erase (waiting);
    return callbacks;
}

bool Zarvo::uploadWaits (uint16_t index, Part part)
{
    std::lock_guard<std::mutex> lock (uploadsMutex);
    auto next = queuedUploads.lower_bound ({ (int) part, (int) index, std::numeric_limits<int>::min() });
    return next != queuedUploads.end() && std::get<0> (next->first) == (int) part && std::get<1> (next->first) == (int) index;
}

void Zarvo::runUpload (const UploadKey& key)
{
    const auto part = (Part) std::get<0> (key);
    const auto index = (uint16_t) std::get<1> (key);
    const int announcePart = std::get<2> (key);

    // A record that was never downloaded, or is in doubt, is fetched first, and the announce acts
    // on the device's current pattern, which must be this one: bringing the device there may
    // fetch the record again. Until the upload takes the record, it counts as queued, and what
    // was edited in the record stays through those downloads.
    bool ready = isOutputOpen() && connectionState == ConnectionState::Connected;
    try
    {
        if (ready && (! requestPattern (index, false) || ! bringDeviceTo (index)))
        {
            record ("Error: data did not send correctly!");
            ready = false;
        }
    }
    catch (const std::exception&)
    {
        ready = false;   // the download's text is in the error list
    }
    const auto announced = ready ? announce (announcePart, -1, index) : Answer::noReply;

    const auto callbacks = takeQueuedUpload (key);
    auto answer = [&] (bool ok) {
        for (auto& onDone : callbacks)
            reportAfterExchange (onDone, ok);
    };
    if (! ready)
        return answer (false);

    auto& message = part == Part::data ? (ZarvoSendDataMessage&) sendDataPatternReq : (ZarvoSendDataMessage&) sendRhythmPatternReq;
    std::vector<uint8_t> sent (sizeOf (part));
    {
        // What goes up is the record as it is now, taken whole under the lock.
        std::lock_guard<std::recursive_mutex> store (storeMutex);
        std::memcpy (sent.data(), partOf (patternStore[index], part), sent.size());
    }

    bool ok = announced == Answer::replied && setOscillatorMessage.succeeded();
    if (! ok)
    {
        record (announced == Answer::replied ? "Error: data did not send correctly!" : "Error waiting for data to send!");
    }
    else
    {
        debugTrace ("Writing %s for pattern %d: %s", part == Part::data ? "data" : "rhythm", (int) index, "record");
        const auto reply = exchange (message, [&] {
            message.setPayload (sent.data(), (uint32_t) sent.size());
            return message.startUpload (index);
        });
        ok = reply == Answer::replied && message.succeeded();
        if (reply != Answer::replied)
            record ("Error waiting for data to send!");
        else if (! ok)
            record ("Error: data did not send correctly!");   // ended by the device with a failure status
    }

    if (ok)
        confirmSent (index, part, sent.data());
    else
        restoreAfterFailedUpload (index, part, sent);
    answer (ok);
}

void Zarvo::restoreAfterFailedUpload (uint16_t index, Part part, const std::vector<uint8_t>& sent)
{
    {
        // What the failed upload carried goes back to what the device held; bytes edited after it
        // was taken stay, with their own upload queued.
        std::lock_guard<std::recursive_mutex> store (storeMutex);
        auto* copy = partOf (patternStore[index], part);
        const auto* image = partOf (deviceImage[index], part);
        for (size_t i = 0; i < sent.size(); ++i)
            if (copy[i] == sent[i])
                copy[i] = image[i];
    }
    // And what the device holds now is fetched, so that the screen shows nothing it lacks.
    if (part == Part::data)
    {
        updatePatternData (index);
    }
    else
    {
        const auto outcome = fetchPart (Part::rhythm, index);
        if (outcome == Outcome::whole)
            rhythmPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::rhythm, bytes); });
        else
        {
            std::lock_guard<std::recursive_mutex> store (storeMutex);
            doubtful[index] = 1;
        }
    }
    tellPatternDataChanged();
    sendChangeMessage();
}

ZarvoMessage::Answer Zarvo::announce (int part, int value, uint16_t index, int chosenInstrument)
{
    if (! isOutputOpen() || index >= patternCount)
        return Answer::noReply;

    int instrument;
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        const auto& data = patternStore[index].data;
        auto selected = data.selectedInstrument < PatternLimits::instrumentCount ? data.selectedInstrument : (uint8_t) 0;
        if (chosenInstrument >= 0 && chosenInstrument < PatternLimits::instrumentCount)
            selected = (uint8_t) chosenInstrument;
        const auto sound = data.instruments[selected].soundNumber.get();
        if ((value & 0x8000) != 0)
            value = sound;
        if (part == (int) DataPart::Oscillator)
            part = sound >= PatternLimits::firstUserAudioSound ? 1 : 0;
        instrument = selected;
    }

    if (! beginActingOn (index))
        return Answer::noReply;
    const auto answer = exchange (setOscillatorMessage, [&] { return setOscillatorMessage.build (part, instrument, value); });
    if (endCurrentSensitive())
    {
        // It may have acted on the pattern the device's user switched to.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        doubtful[index] = 1;
    }
    return answer;
}

bool Zarvo::setOscillator (int part, int value, bool refresh)
{
    if (! isOutputOpen())
        return false;
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return false;
    // The instrument the user chose the sound for: the one selected now.
    const int instrument = selectedInstrument();
    return postExchange ({}, true, [this, part, value, refresh, index, instrument] {
        soundChoice (part, value, refresh, index, instrument);
    });
}

void Zarvo::soundChoice (int part, int value, bool refresh, uint16_t index, int instrument)
{
    if (! bringDeviceTo (index))
        return;
    const auto answer = announce (part, value, index, instrument);
    if (answer != Answer::replied)
        record ("Error waiting for data to send!");
    else if (! setOscillatorMessage.succeeded())
        record ("Error: data did not send correctly!");
    // Whatever came of it, the copy shows what the device now holds.
    if (refresh)
    {
        updatePatternData (index);
        requestActiveAudioFileList();
        sendChangeMessage();
    }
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
    if (! isOutputOpen())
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
    // The note goes into the device's current pattern, which must be the one it was entered in.
    if (! beginActingOn (index))
        return;
    // The device answers with the pattern's rhythm part, which this download takes.
    noteCopyWhenAsked (index, Part::rhythm);
    const auto answer = exchange (rhythmPatternReq, [&] {
        rhythmPatternReq.startRequest (index);
        return stepNote;
    });
    if (endCurrentSensitive())
    {
        // The device's user switched patterns as the note went out: which pattern took it, and
        // whose part came back, is not known. Both are fetched again before they are used.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        doubtful[index] = 1;
        return;
    }
    if (answer != Answer::replied || ! rhythmPatternReq.transferSucceeded())
    {
        record (answer != Answer::replied ? "Error receiving Rhythm Pattern response!"
                                            : "Error receiving correct Rhythm Pattern response!");
        // The device may have taken the note: the copy is fetched before any upload of it.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        doubtful[index] = 1;
        return;
    }
    rhythmPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::rhythm, bytes); });
    tellPatternDataChanged();
}

void Zarvo::selectInstrument (uint8_t index)
{
    const auto pattern = currentPattern.load();
    if (pattern >= patternCount || index >= PatternLimits::instrumentCount)
        return;   // 7D to 7F would be read as autosave modes
    const bool goesOut = isOutputOpen();
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        patternStore[pattern].data.selectedInstrument = index;
        if (goesOut)
            selectionsOwed[pattern] = index;
    }
    if (! goesOut)
        return;
    pendingAction = PendingAction::InstrumentSelected;
    // Selections in a row go out as one: the last one stored.
    postExchange ("select in " + std::to_string (pattern), false, [this, pattern] { selectionExchange (pattern); },
                  [this, pattern, index] {
                      // Dropped with its connection: nothing is owed any more, unless made since.
                      std::lock_guard<std::recursive_mutex> lock (storeMutex);
                      if (auto owed = selectionsOwed.find (pattern); owed != selectionsOwed.end() && owed->second == index)
                          selectionsOwed.erase (owed);
                  });
}

void Zarvo::selectionExchange (uint16_t index)
{
    uint8_t selection;
    {
        // The window's last selection in this pattern, even where a report of the device's user
        // or a fetch has put another in the copy since.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        const auto owed = selectionsOwed.find (index);
        selection = owed != selectionsOwed.end() ? owed->second : patternStore[index].data.selectedInstrument;
    }
    auto answer = Answer::noReply;
    bool crossed = false;
    if (beginActingOn (index))
    {
        const auto message = ZarvoSelectInstrument (selection).build();
        answer = exchange (commandReply, [&] { commandReply.build(); return message; });
        crossed = endCurrentSensitive();
    }
    const bool taken = answer == Answer::replied && commandReply.succeeded();
    const bool refused = answer == Answer::replied && ! taken;
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        auto& copy = patternStore[index].data.selectedInstrument;
        auto& image = deviceImage[index].data.selectedInstrument;
        // A selection the window made while this one was out goes next, in its own exchange: the
        // copy keeps it whatever came of this one.
        const auto owed = selectionsOwed.find (index);
        const bool settled = owed == selectionsOwed.end() || owed->second == selection;
        if (settled && owed != selectionsOwed.end())
            selectionsOwed.erase (owed);
        // Taken: the copy shows it. Refused: the copy shows what the device has. Unanswered: the
        // device may have taken it or not, so the record is fetched again before it is used.
        if (taken)
        {
            image = selection;
            if (settled)
                copy = selection;
        }
        else if (refused && settled && copy == selection)
            copy = image;
        else if (! refused)
            doubtful[index] = 1;
        // A report crossed it on the wire: the pattern the device's user switched to may have
        // taken it.
        if (crossed)
            doubtful[index] = 1;
    }
    if (! taken)
    {
        record (refused ? "Error: instrument selection not taken: " + commandReply.respondenceText()
                        : std::string ("Error: instrument selection not answered!"));
        sendChangeMessage();
    }
    runFollowUp (PendingAction::InstrumentSelected, index);
    auto owed = PendingAction::InstrumentSelected;
    pendingAction.compare_exchange_strong (owed, PendingAction::None);
}

void Zarvo::sendEditMode (uint8_t value)
{
    if (value < 0x7D || value > 0x7F)
        return;   // anything else is an instrument, or nothing
    const auto index = currentPattern.load();
    if (isOutputOpen() && index < patternCount)
        postExchange ({}, false, [this, index, message = ZarvoSelectInstrument (value).build()] {
            commandExchange (message, PendingAction::None, index);
        });
}

void Zarvo::sendEditCommand (const std::vector<uint8_t>& command, int patternIndex)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return;
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return;
    PendingAction action;
    if (patternIndex < 0)
        action = PendingAction::InstrumentEdited;
    else if ((patternIndex & 0xFFFF) == index)
        action = PendingAction::CurrentPatternEdited;
    else
        action = PendingAction::OtherPatternEdited;
    pendingAction = action;
    postExchange ({}, true, [this, action, index, message = ZarvoEditCommand (command).build()] {
        commandExchange (message, action, index);
    });
}

void Zarvo::commandExchange (const juce::MidiMessage& command, PendingAction followUp, uint16_t index)
{
    // An instrument command acts on the device's current pattern: the one it was made in.
    if (beginActingOn (index))
    {
        // The command's own reply is waited for here, so it cannot answer the next exchange. The
        // follow-up runs whatever came of it: it only fetches what the device now holds.
        exchange (commandReply, [&] { commandReply.build(); return command; });
        if (endCurrentSensitive())
        {
            // A report crossed it: the pattern the device's user switched to may have taken it.
            std::lock_guard<std::recursive_mutex> lock (storeMutex);
            doubtful[index] = 1;
        }
    }
    runFollowUp (followUp, index);
    pendingAction.compare_exchange_strong (followUp, PendingAction::None);
}

void Zarvo::sendRingSettings()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || ! ringSettingsLoaded)
        return;
    ++settingsEdits;
    // One waiting takes the block as it is when it runs: the overlay goes on editing meanwhile.
    postExchange ("settings upload", true, [this] { ringSettingsUpload(); });
}

void Zarvo::ringSettingsUpload()
{
    const auto editsBefore = settingsEdits.load();
    std::array<uint8_t, ZarvoRingSettings::blockSize> block;
    {
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        block = ringSettingsMessage.ringSettingsBlock;
    }
    const auto reply = exchange (sendRingSettingsMessage, [&] { return sendRingSettingsMessage.buildUpload (block.data()); });
    if (reply == Answer::replied && sendRingSettingsMessage.succeeded())
    {
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        settingsImage = block;
        settingsDoubtful = false;
        return;
    }
    record (reply != Answer::replied ? "Error waiting for data to send!" : "Error: data did not send correctly!");
    // Unanswered, the upload may have reached the device or not.
    if (reply != Answer::replied)
        settingsDoubtful = true;
    {
        // What the failed upload carried goes back to what the device held; choices made after it
        // stay, with their own upload queued.
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        auto& now = ringSettingsMessage.ringSettingsBlock;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] == block[i])
                now[i] = settingsImage[i];
    }

    // The overlay shows what the device holds, unless a later choice waits to go out: then that
    // upload carries the block as the user left it.
    if (settingsEdits.load() != editsBefore)
        return;
    try
    {
        requestRingSettings();
        sendChangeMessage();
    }
    catch (const std::exception&)
    {
        // Recorded.
    }
}

uint8_t* Zarvo::ringSettingsData()
{
    if (connectionState != ConnectionState::Connected || ! ringSettingsLoaded)
        return nullptr;
    return ringSettingsMessage.ringSettingsBlock.data();
}
