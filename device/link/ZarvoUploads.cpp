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

bool Zarvo::sendInsertEffectData()
{
    return sendDataPattern (DataPart::InsertEffect, [this] (bool ok) { onDataSent (ok); });
}

bool Zarvo::noteEdit (const void* field, size_t width)
{
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    const auto* at = static_cast<const uint8_t*> (field);
    const auto* first = bytesOf (patternStore[0]);
    const auto* last = bytesOf (patternStore[patternCount - 1]) + sizeof (PatternRecord);
    if (at < first || at >= last)
        return false;
    const auto index = (uint16_t) ((size_t) (at - first) / sizeof (PatternRecord));
    auto& record = patternStore[index];
    const auto offset = (size_t) (at - bytesOf (record));
    if (offset < sizeof (_DATA_PATTERN_BODY))
        return dataModels[index].edit (bytesOf (record.data), offset, width);
    return rhythmModels[index].edit (bytesOf (record.rhythm), offset - sizeof (_DATA_PATTERN_BODY), width);
}

bool Zarvo::noteSettingsEdit (size_t offset, size_t width)
{
    // The caller holds the block's lock, as it does to write the block.
    return settingsModel.edit (ringSettingsMessage.ringSettingsBlock.data(), offset, width);
}

std::vector<std::string> Zarvo::describePendingEdits() const
{
    std::vector<std::string> lines;
    auto describe = [] (const std::string& what, const EditedPart& model) {
        std::string line = what;
        for (const auto& e : model.edits())
            line += " " + std::to_string (e.field.offset)
                    + (e.field.width > 1 ? "-" + std::to_string (e.field.offset + e.field.width - 1) : std::string());
        return line;
    };
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        for (int i = 0; i < patternCount; ++i)
        {
            if (dataModels[(size_t) i].hasEdits())
                lines.push_back (describe ("pattern " + std::to_string (i + 1) + ", data part bytes", dataModels[(size_t) i]));
            if (rhythmModels[(size_t) i].hasEdits())
                lines.push_back (describe ("pattern " + std::to_string (i + 1) + ", rhythm part bytes", rhythmModels[(size_t) i]));
        }
    }
    std::lock_guard<std::mutex> lock (ringSettingsMessage.blockMutex);
    if (settingsModel.hasEdits())
        lines.push_back (describe ("pad and MIDI settings, bytes", settingsModel));
    return lines;
}

bool Zarvo::queueUpload (Part part, int announcePart, std::function<void (bool)> onDone)
{
    // The record the window edited, though a report may have made another pattern current since.
    const int handedOut = recordHandedOut.load();
    const int index = handedOut >= 0 ? handedOut : (int) currentPattern.load();
    if (index >= patternCount)
        return false;

    const UploadKey key { (int) part, (int) index, announcePart };
    {
        // One waiting already takes whatever the record holds when it runs: join it.
        std::lock_guard<std::mutex> lock (uploadsMutex);
        auto& wish = uploadWishes[key];
        wish.triesThatFailed = 0;
        if (onDone)
            wish.callbacks.push_back (std::move (onDone));
        if (wish.posted)
            return true;
    }
    // Without a connection it waits for the next one.
    if (connectionState == ConnectionState::Connected || connectionState == ConnectionState::Connecting)
        postUpload (key);
    return true;
}

bool Zarvo::postUpload (const UploadKey& key)
{
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        auto wish = uploadWishes.find (key);
        if (wish == uploadWishes.end() || wish->second.posted)
            return false;
        wish->second.posted = true;
    }
    if (postExchange ({}, true, [this, key] { runUpload (key); }, [this, key] { uploadDropped (key); }))
        return true;
    uploadDropped (key);
    return false;
}

bool Zarvo::postWaitingUploads (bool again)
{
    if (! isOutputOpen())
        return false;
    std::vector<UploadKey> waiting;
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        for (auto& [key, wish] : uploadWishes)
        {
            if (wish.posted || (again && wish.triesThatFailed >= 3))
                continue;
            if (! again)
                wish.triesThatFailed = 0;
            waiting.push_back (key);
        }
    }
    bool posted = false;
    for (auto& key : waiting)
        posted = postUpload (key) || posted;
    if (! again)
        settingsTriesThatFailed = 0;
    if (ringSettingsLoaded && settingsTriesThatFailed < 3 && settingsEditsWait())
        posted = ringSettingsUploadLater() || posted;
    return posted;
}

bool Zarvo::settingsEditsWait() const
{
    std::lock_guard<std::mutex> lock (ringSettingsMessage.blockMutex);
    return settingsModel.hasEdits();
}

bool Zarvo::hasUploadWishes() const
{
    std::lock_guard<std::mutex> lock (uploadsMutex);
    return ! uploadWishes.empty();
}

void Zarvo::uploadDropped (const UploadKey& key)
{
    // Its connection ended before it ran: it waits for the next one; whoever asked hears that
    // it did not go out with this one.
    std::vector<std::function<void (bool)>> callbacks;
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        auto wish = uploadWishes.find (key);
        if (wish == uploadWishes.end())
            return;
        wish->second.posted = false;
        callbacks = std::move (wish->second.callbacks);
        wish->second.callbacks.clear();
    }
    for (auto& onDone : callbacks)
        onDone (false);
}

Zarvo::UploadWish Zarvo::takeQueuedUpload (const UploadKey& key)
{
    // From now on a new call queues an upload of its own: this one may have taken the record
    // before that call's edit.
    std::lock_guard<std::mutex> lock (uploadsMutex);
    auto waiting = uploadWishes.find (key);
    if (waiting == uploadWishes.end())
        return {};
    auto wish = std::move (waiting->second);
    uploadWishes.erase (waiting);
    return wish;
}

void Zarvo::runUpload (const UploadKey& key)
{
    const auto part = (Part) std::get<0> (key);
    const auto index = (uint16_t) std::get<1> (key);
    const int announcePart = std::get<2> (key);

    // A record not known in this connection, or in doubt, is fetched first (the user's edits go
    // back over what it brings), and the announce acts on the device's current pattern, which
    // must be this one: bringing the device there may fetch the record again.
    // Ready once this job's connection has been made, though the scan may not have been told
    // yet: the connection posts the uploads that waited for it before its result reaches the
    // scan, and a job of an attempt that failed is dropped unrun.
    bool ready = isOutputOpen() && connectMessage.succeeded();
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

    const auto taken = takeQueuedUpload (key);
    const auto& callbacks = taken.callbacks;
    auto answer = [&] (bool ok) {
        for (auto& onDone : callbacks)
            reportAfterExchange (onDone, ok);
    };

    auto& message = part == Part::data ? (ZarvoSendDataMessage&) sendDataPatternReq : (ZarvoSendDataMessage&) sendRhythmPatternReq;
    EditedPart::Upload upload;
    {
        // What goes up is the record as it is now, taken whole under the lock.
        std::lock_guard<std::recursive_mutex> store (storeMutex);
        upload = modelOf (index, part).startUpload (partOf (patternStore[index], part));
    }

    auto reply = Answer::noReply;
    if (ready && announced == Answer::replied && setOscillatorMessage.succeeded())
    {
        debugTrace ("Writing %s for pattern %d: %s", part == Part::data ? "data" : "rhythm", (int) index, "record");
        reply = exchange (message, [&] {
            message.setPayload (upload.bytes.data(), (uint32_t) upload.bytes.size());
            return message.startUpload (index);
        });
    }
    const bool ok = reply == Answer::replied && message.succeeded();
    // The announce or the upload ended with a failure status: the device refused the edits.
    const bool refused = ready && announced == Answer::replied && (! setOscillatorMessage.succeeded() || reply == Answer::replied);

    if (ok)
    {
        bool selectionWrittenOver;
        {
            std::lock_guard<std::recursive_mutex> store (storeMutex);
            modelOf (index, part).uploadTaken (upload);
            // The device's user selected an instrument while the upload was out: the upload's
            // bytes, taken before, may have put the older selection back on the device. The
            // later choice wins and goes out again.
            selectionWrittenOver = part == Part::data
                                   && patternStore[index].data.selectedInstrument
                                          != upload.bytes[offsetof (_DATA_PATTERN_BODY, selectedInstrument)];
        }
        if (selectionWrittenOver)
            postExchange ("select in " + std::to_string (index), false, [this, index] { selectionExchange (index); });
    }
    else if (refused)
    {
        std::vector<EditedPart::Field> ended;
        {
            // The edits it carried end: their fields show what the device holds. Edits made
            // since stay, to go out with their own upload.
            std::lock_guard<std::recursive_mutex> store (storeMutex);
            ended = modelOf (index, part).uploadRefused (upload, partOf (patternStore[index], part));
        }
        for (const auto& f : ended)
            record ("Edit not taken by the device: pattern " + std::to_string (index + 1) + ", "
                    + (part == Part::data ? "data" : "rhythm") + " part bytes " + std::to_string (f.offset) + "-"
                    + std::to_string (f.offset + f.width - 1));
        record ("Error: data did not send correctly!");
        // And what the device holds now is fetched, so that the screen shows nothing it lacks.
        if (part == Part::data)
            updatePatternData (index);
        else if (fetchPart (Part::rhythm, index) == Outcome::whole)
            rhythmPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::rhythm, bytes); });
        else
            doubt (index);
        tellPatternDataChanged();
        sendChangeMessage();
    }
    else
    {
        if (ready)
            record ("Error waiting for data to send!");
        bool editsWait;
        {
            // The device may hold it or not: its edits stay, and go out again over a fresh
            // download once the device answers again, or with the next connection.
            std::lock_guard<std::recursive_mutex> store (storeMutex);
            auto& model = modelOf (index, part);
            if (ready)
                model.uploadUnanswered();
            editsWait = model.hasEdits();
        }
        if (editsWait)
        {
            std::lock_guard<std::mutex> lock (uploadsMutex);
            // Unless the user asked again meanwhile, which starts the count afresh.
            if (auto [wish, added] = uploadWishes.try_emplace (key); added)
                wish->second.triesThatFailed = taken.triesThatFailed + 1;
        }
    }
    answer (ok);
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

    return actOn (index, [&] {
               return exchange (setOscillatorMessage, [&] { return setOscillatorMessage.build (part, instrument, value); });
           }).value_or (Answer::noReply);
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
    // The note goes into the device's current pattern, which must be the one it was entered in;
    // the device answers with the pattern's rhythm part, which this download takes.
    uint32_t doubtsBefore;
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        doubtsBefore = doubts[index];
    }
    const auto answer = actOn (index, [&] {
        return exchange (rhythmPatternReq, [&] {
            rhythmPatternReq.startRequest (index);
            return stepNote;
        });
    });
    if (! answer)
        return;
    {
        // The device's user switched patterns as the note went out: which pattern took it, and
        // whose part came back, is not known. Both are fetched again before they are used.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        if (doubts[index] != doubtsBefore)
            return;
    }
    if (*answer != Answer::replied || ! rhythmPatternReq.transferSucceeded())
    {
        record (*answer != Answer::replied ? "Error receiving Rhythm Pattern response!"
                                             : "Error receiving correct Rhythm Pattern response!");
        // The device may have taken the note: the copy is fetched before any upload of it.
        doubt (index);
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
    // Selections in a row go out as one: the last one stored.
    postSelection (pattern);
}

void Zarvo::postSelection (uint16_t pattern)
{
    postExchange ("select in " + std::to_string (pattern), false, [this, pattern] { selectionExchange (pattern); },
                  [this, pattern] {
                      // Dropped with its connection. The selection still owed (made since in
                      // the next connection, it joined this job) goes out in a job of its own
                      // while a connection stands; without one it is no longer owed, and the
                      // next connection's fetch shows the device's.
                      bool stillOwed;
                      {
                          std::lock_guard<std::recursive_mutex> lock (storeMutex);
                          auto owed = selectionsOwed.find (pattern);
                          stillOwed = owed != selectionsOwed.end() && isOutputOpen();
                          if (owed != selectionsOwed.end() && ! stillOwed)
                              selectionsOwed.erase (owed);
                      }
                      if (stillOwed)
                          postSelection (pattern);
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
    const auto message = ZarvoSelectInstrument (selection).build();
    // A report that crosses it leaves the record in doubt: the pattern the device's user
    // switched to may have taken it.
    const auto answer = actOn (index, [&] {
                            return exchange (commandReply, [&] { commandReply.build(); return message; });
                        }).value_or (Answer::noReply);
    const bool taken = answer == Answer::replied && commandReply.succeeded();
    const bool refused = answer == Answer::replied && ! taken;
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        auto& copy = patternStore[index].data.selectedInstrument;
        // A selection the window made while this one was out goes next, in its own exchange: the
        // copy keeps it whatever came of this one.
        const auto owed = selectionsOwed.find (index);
        const bool settled = owed == selectionsOwed.end() || owed->second == selection;
        if (settled && owed != selectionsOwed.end())
            selectionsOwed.erase (owed);
        // Taken: the copy shows it. Refused: the copy shows what the device has. Unanswered: the
        // device may have taken it or not, so the record is fetched again before it is used.
        auto& model = modelOf (index, Part::data);
        const auto* image = model.confirmed();
        const auto at = offsetof (_DATA_PATTERN_BODY, selectedInstrument);
        if (taken)
        {
            model.deviceWrote (at, &selection, 1);
            if (settled)
                copy = selection;
        }
        else if (refused && settled && copy == selection && image != nullptr)
            copy = image[at];
        else if (! refused)
            doubt (index);
    }
    if (! taken)
    {
        record (refused ? "Error: instrument selection not taken: " + commandReply.respondenceText()
                        : std::string ("Error: instrument selection not answered!"));
        sendChangeMessage();
    }
    runFollowUp (FollowUp::InstrumentSelected, index);
}

void Zarvo::sendEditMode (uint8_t value)
{
    if (value < 0x7D || value > 0x7F)
        return;   // anything else is an instrument, or nothing
    const auto index = currentPattern.load();
    if (isOutputOpen() && index < patternCount)
        postExchange ({}, false, [this, index, message = ZarvoSelectInstrument (value).build()] {
            commandExchange (message, FollowUp::None, index);
        });
}

void Zarvo::sendEditCommand (const std::vector<uint8_t>& command, int patternIndex)
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return;
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return;
    FollowUp action;
    if (patternIndex < 0)
        action = FollowUp::InstrumentEdited;
    else if ((patternIndex & 0xFFFF) == index)
        action = FollowUp::CurrentPatternEdited;
    else
        action = FollowUp::OtherPatternEdited;
    postExchange ({}, true, [this, action, index, message = ZarvoEditCommand (command).build()] {
        commandExchange (message, action, index);
    });
}

void Zarvo::commandExchange (const juce::MidiMessage& command, FollowUp followUp, uint16_t index)
{
    // An instrument command acts on the device's current pattern: the one it was made in. The
    // command's own reply is waited for here, so it cannot answer the next exchange. The
    // follow-up runs whatever came of it: it only fetches what the device now holds.
    actOn (index, [&] { return exchange (commandReply, [&] { commandReply.build(); return command; }); });
    runFollowUp (followUp, index);
}

void Zarvo::sendRingSettings()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected || ! ringSettingsLoaded)
        return;
    settingsTriesThatFailed = 0;
    ringSettingsUploadLater();
}

bool Zarvo::ringSettingsUploadLater()
{
    // One waiting takes the block as it is when it runs: the overlay goes on editing meanwhile.
    return postExchange ("settings upload", true, [this] { ringSettingsUpload(); });
}

bool Zarvo::isSettingsBlockInDoubt() const
{
    std::lock_guard<std::mutex> lock (ringSettingsMessage.blockMutex);
    return ringSettingsLoaded && ! settingsModel.isKnown();
}

void Zarvo::ringSettingsUpload()
{
    // Not known in this connection (an earlier upload went unanswered): fetched first, and the
    // user's choices go back over what it brings.
    if (isSettingsBlockInDoubt())
    {
        try
        {
            requestRingSettings();
        }
        catch (const std::exception&)
        {
            ++settingsTriesThatFailed;
            return;   // recorded; the choices go out once the device answers again
        }
    }
    EditedPart::Upload upload;
    {
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        upload = settingsModel.startUpload (ringSettingsMessage.ringSettingsBlock.data());
    }
    const auto reply = exchange (sendRingSettingsMessage, [&] { return sendRingSettingsMessage.buildUpload (upload.bytes.data()); });
    if (reply == Answer::replied && sendRingSettingsMessage.succeeded())
    {
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        settingsModel.uploadTaken (upload);
        return;
    }
    record (reply != Answer::replied ? "Error waiting for data to send!" : "Error: data did not send correctly!");
    if (reply != Answer::replied)
    {
        // Unanswered, the upload may have reached the device or not: the choices stay, to go out
        // again over a fresh download once the device answers again.
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        settingsModel.uploadUnanswered();
        ++settingsTriesThatFailed;
        return;
    }
    {
        // Refused: what it carried goes back to what the device holds; choices made after it
        // stay, with their own upload queued.
        std::lock_guard<std::mutex> blockLock (ringSettingsMessage.blockMutex);
        settingsModel.uploadRefused (upload, ringSettingsMessage.ringSettingsBlock.data());
    }
    // The overlay shows what the device holds, with the choices that still wait to go out.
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
