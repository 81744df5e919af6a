// The upload and command routines of the device object. The calls return at once; the
// exchanges run on the link thread, each on the pattern it was made for.
#include "DebugTrace.h"
#include "Zarvo.h"

#include <cstring>
#include <limits>

namespace
{
std::string describeCommand (const juce::MidiMessage& command)
{
    std::string hex;
    const auto* data = command.getSysExData();
    for (int i = 0; i < command.getSysExDataSize(); ++i)
    {
        static const char digits[] = "0123456789ABCDEF";
        hex += (i > 0 ? " " : "") + std::string { digits[data[i] >> 4], digits[data[i] & 15] };
    }
    return hex;
}
} // namespace

EditResult Zarvo::edit (PartRef part, size_t offset, const void* bytes, size_t width, DataPart announce)
{
    const auto result = copy.edit (part, offset, static_cast<const uint8_t*> (bytes), width, (int) announce);
    // Without a connection it waits for the next one, which posts what is due.
    if (result == EditResult::edited)
        postDue();
    return result;
}

EditResult Zarvo::editSettings (size_t offset, uint8_t value) { return edit (PartRef::settings(), offset, &value, 1); }

std::vector<std::string> Zarvo::describePendingEdits() const { return copy.describePending(); }

bool Zarvo::sendDataPattern (DataPart part, std::function<void (bool)> onDone)
{
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return false;
    return askUpload (PartRef::data (index), (int) part, std::move (onDone));
}

bool Zarvo::sendRhythmPattern (std::function<void (bool)> onDone)
{
    const auto index = currentPattern.load();
    if (index >= patternCount)
        return false;
    return askUpload (PartRef::rhythm (index), DeviceCopy::patternSettingsAnnounce, std::move (onDone));
}

bool Zarvo::askUpload (PartRef ref, int announce, std::function<void (bool)> onDone)
{
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        // The upload out now carries the part as it stands: the caller hears how it ends, and the
        // same bytes do not go out twice.
        if (copy.outCarriesEverything (ref, announce))
        {
            if (onDone)
                runningCallbacks.push_back (std::move (onDone));
            return true;
        }
        if (onDone)
            uploadCallbacks[{ ref, announce }].push_back (std::move (onDone));
    }
    copy.askUpload (ref, announce);
    postDue();
    return true;
}

bool Zarvo::postDue()
{
    // Ready once a connection attempt has opened the ports: the connection posts what waited for
    // it before its result reaches the scan, and a job of an attempt that failed is dropped.
    if (! isOutputOpen())
        return false;
    bool posted = false;
    for (const auto& part : copy.due())
    {
        // One job a part: it takes whatever the part holds when it runs.
        const auto key = "upload " + std::to_string ((int) part.part) + " " + std::to_string (part.pattern);
        posted = postExchange (key, true, [this, part] { runUpload (part); }, [this] { answerUnsentUploads(); }) || posted;
    }
    return posted;
}

std::vector<std::function<void (bool)>> Zarvo::takeUploadCallbacks (PartRef part, int announce)
{
    auto waiting = uploadCallbacks.find ({ part, announce });
    if (waiting == uploadCallbacks.end())
        return {};
    auto callbacks = std::move (waiting->second);
    uploadCallbacks.erase (waiting);
    return callbacks;
}

void Zarvo::answerUnsentUploads()
{
    // Their connection ended before they ran: they go out with the next one; whoever asked hears
    // that they did not go out with this one.
    std::map<std::pair<PartRef, int>, std::vector<std::function<void (bool)>>> callbacks;
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        callbacks.swap (uploadCallbacks);
    }
    for (auto& [key, list] : callbacks)
        for (auto& onDone : list)
            onDone (false);
}

void Zarvo::reportGivenUp (PartRef part)
{
    const auto fields = copy.pendingFields (part);
    if (! fields.empty())
        recordLoss ("Edit not answered by the device, kept for the next connection: " + DeviceCopy::describe (part, fields));
}

void Zarvo::runUpload (PartRef part)
{
    if (part.part == CopyPart::settings)
        return ringSettingsUpload();

    const auto announcePart = copy.nextAnnounce (part);
    if (! announcePart)
        return;   // went out with an earlier job, or its tries ran out
    const auto index = (uint16_t) part.pattern;
    const auto which = part.part == CopyPart::data ? Part::data : Part::rhythm;

    // A record not known in this connection, or in doubt, is fetched first (the user's edits go
    // back over what it brings), and the announce acts on the device's current pattern, which
    // must be this one: bringing the device there may fetch the record again. Ready once this
    // job's connection has been made, though the scan may not have been told yet.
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
    const auto announced = ready ? announce (*announcePart, -1, index) : Answer::noReply;

    // What goes up is the part as it is now, with every edit made so far; whoever asked for it
    // until now hears how it ended (a later ask gets an upload of its own).
    const auto out = copy.startUpload (part);
    if (! out)
        return;
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        for (auto& onDone : takeUploadCallbacks (part, out->announce))
            runningCallbacks.push_back (std::move (onDone));
    }

    auto& message = which == Part::data ? (ZarvoSendDataMessage&) sendDataPatternReq : (ZarvoSendDataMessage&) sendRhythmPatternReq;
    auto reply = Answer::noReply;
    if (ready && announced == Answer::replied && setOscillatorMessage.succeeded())
    {
        debugTrace ("Writing %s for pattern %d: %s", which == Part::data ? "data" : "rhythm", (int) index, "record");
        reply = exchange (message, [&] {
            message.setPayload (out->upload.bytes.data(), (uint32_t) out->upload.bytes.size());
            return message.startUpload (index);
        });
    }
    const bool ok = reply == Answer::replied && message.succeeded();
    // The announce or the upload ended with a failure status: the device refused the edits.
    const bool refused = ready && announced == Answer::replied && (! setOscillatorMessage.succeeded() || reply == Answer::replied);

    if (ok)
    {
        copy.uploadTaken (*out);
        // The device's user selected an instrument while the upload was out: the upload's
        // bytes, taken before, may have put the older selection back on the device. The later
        // choice wins and goes out again.
        const bool selectionWrittenOver = which == Part::data
                                          && patternRecord (index).data.selectedInstrument
                                                 != out->upload.bytes[offsetof (_DATA_PATTERN_BODY, selectedInstrument)];
        if (selectionWrittenOver)
            postExchange ("select in " + std::to_string (index), false, [this, index] { selectionExchange (index); });
        // The device keeps its own values of the insert-effect type the upload named.
        if (*announcePart == (int) DataPart::InsertEffect)
        {
            try
            {
                requestEffects();
                sendChangeMessage();
            }
            catch (const std::exception&)
            {
            }
        }
    }
    else if (refused)
    {
        // The edits it carried end: their fields show what the device holds. Edits made since
        // stay, to go out with their own upload.
        for (const auto& f : copy.uploadRefused (*out))
            recordLoss ("Edit not taken by the device: " + DeviceCopy::describe (part, { f }));
        record ("Error: data did not send correctly!");
        // The copy shows what the device holds, with the edits that still wait to go out.
        if (which == Part::data)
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
        // The device may hold it or not: its edits stay, and go out again over a fresh download
        // once the device answers again, or with the next connection.
        if (copy.uploadUnanswered (*out, ready))
            reportGivenUp (part);
        sendChangeMessage();
    }
    // After the copy took the ending: an ask from here on gets an upload of its own.
    std::vector<std::function<void (bool)>> callbacks;
    {
        std::lock_guard<std::mutex> lock (uploadsMutex);
        callbacks.swap (runningCallbacks);
    }
    for (auto& onDone : callbacks)
        reportAfterExchange (onDone, ok);
}

ZarvoMessage::Answer Zarvo::announce (int part, int value, uint16_t index, int chosenInstrument)
{
    if (! isOutputOpen() || index >= patternCount)
        return Answer::noReply;

    int instrument;
    {
        const auto record = patternRecord (index);
        const auto& data = record.data;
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
    const auto doubtsBefore = copy.doubts (index);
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
        if (copy.doubts (index) != doubtsBefore)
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
    // A pattern nobody has seen in this run has no instruments to choose from.
    if (! copy.hasBeenLoaded (PartRef::data (pattern)))
        return;
    const bool goesOut = isOutputOpen();
    copy.select (pattern, index, goesOut);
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
                      if (! copy.owedSelection (pattern))
                          return;
                      if (isOutputOpen())
                          postSelection (pattern);
                      else
                          copy.dropOwedSelection (pattern);
                  });
}

void Zarvo::selectionExchange (uint16_t index)
{
    // The window's last selection in this pattern, even where a report of the device's user or a
    // fetch has put another in the copy since.
    const auto owed = copy.owedSelection (index);
    const uint8_t selection = owed ? *owed : patternRecord (index).data.selectedInstrument;
    const auto message = ZarvoSelectInstrument (selection).build();
    // A report that crosses it leaves the record in doubt: the pattern the device's user
    // switched to may have taken it, or the user's own selection may have come after it.
    const auto doubtsBefore = copy.doubts (index);
    const auto answer = actOn (index, [&] {
                            return exchange (commandReply, [&] { commandReply.build(); return message; });
                        }).value_or (Answer::noReply);
    const bool taken = answer == Answer::replied && commandReply.succeeded();
    const bool refused = answer == Answer::replied && ! taken;
    // Answered, yet crossed: which selection the device ended on is not known here, and the
    // window shows this record. It is fetched now, so that at rest the two agree.
    const bool crossed = answer == Answer::replied && copy.doubts (index) != doubtsBefore;
    bool refusedUnknown = false;
    {
        auto lock = copy.lock();
        // A selection the window made while this one was out goes next, in its own exchange: the
        // copy keeps it whatever came of this one.
        const bool settled = copy.selectionSettled (index, selection);
        // Taken: the copy shows it, and the link knows the device holds it. Refused: the copy
        // shows what the device has. Unanswered: the device may have taken it or not, so the
        // record is fetched again before it is used.
        const auto at = offsetof (_DATA_PATTERN_BODY, selectedInstrument);
        const auto ref = PartRef::data (index);
        if (taken)
        {
            if (settled)
                copy.deviceWrote (ref, at, &selection, 1);
            else
                copy.deviceConfirmed (ref, at, &selection, 1);
        }
        else if (refused && settled && patternRecord (index).data.selectedInstrument == selection)
        {
            // The device's own selection goes back on screen: from what the link knows, or, where
            // it knows nothing of the record, from the record fetched below.
            if (const auto held = copy.confirmedByte (ref, at))
                copy.deviceWrote (ref, at, &*held, 1);
            else
                refusedUnknown = true;
        }
        else if (! refused)
            doubt (index);
    }
    if (! taken)
    {
        record (refused ? "Error: instrument selection not taken: " + commandReply.respondenceText()
                        : std::string ("Error: instrument selection not answered!"));
        sendChangeMessage();
    }
    if ((crossed || refusedUnknown) && ! copy.owedSelection (index))
    {
        try
        {
            if (downloadPattern (index))
                sendChangeMessage();
        }
        catch (const std::exception&)
        {
            // Recorded; the record stays in doubt and is fetched before its next use.
        }
    }
    runFollowUp (FollowUp::InstrumentSelected, index);
}

void Zarvo::sendEditMode (uint8_t value)
{
    if (value < 0x7D || value > 0x7F)
        return;   // anything else is an instrument, or nothing
    const auto index = currentPattern.load();
    if (isOutputOpen() && index < patternCount)
        postExchange ({}, false, [this, index, value] { editModeExchange (value, index); });
}

void Zarvo::editModeExchange (uint8_t value, uint16_t index)
{
    const auto message = ZarvoSelectInstrument (value).build();
    const auto answer = actOn (index, [&] { return exchange (commandReply, [&] { commandReply.build(); return message; }); })
                            .value_or (Answer::noReply);
    if (answer == Answer::replied && commandReply.succeeded())
    {
        // The device now saves (7E, 7D) or not (7F): the copy's autosave byte says so.
        const uint8_t autosave = value == 0x7F ? 0 : 1;
        copy.deviceWrote (PartRef::data (index), offsetof (_DATA_PATTERN_BODY, autosave), &autosave, 1);
    }
    else
    {
        recordLoss ("Autosave " + std::string (value == 0x7F ? "off" : value == 0x7E ? "on (changes saved)" : "on (changes discarded)")
                    + " not taken by the device: pattern " + std::to_string (index + 1) + ": "
                    + (answer == Answer::replied ? commandReply.respondenceText() : std::string ("no answer")));
    }
    // The window shows the autosave the device holds.
    sendChangeMessage();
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
    const auto answer = actOn (index, [&] { return exchange (commandReply, [&] { commandReply.build(); return command; }); })
                            .value_or (Answer::noReply);
    if (answer != Answer::replied || ! commandReply.succeeded())
        recordLoss (std::string (followUp == FollowUp::InstrumentEdited ? "Instrument" : "Pattern list")
                    + " command not taken by the device: pattern " + std::to_string (index + 1) + ", command "
                    + describeCommand (command) + ": "
                    + (answer == Answer::replied ? commandReply.respondenceText() : std::string ("no answer")));
    runFollowUp (followUp, index);
}

bool Zarvo::isSettingsBlockInDoubt() const
{
    return copy.hasBeenLoaded (PartRef::settings()) && ! copy.isKnown (PartRef::settings());
}

void Zarvo::ringSettingsUpload()
{
    const auto part = PartRef::settings();
    if (! copy.isDue (part))
        return;
    // Not known in this connection (an earlier upload went unanswered): fetched first, and the
    // user's choices go back over what it brings.
    bool ready = isOutputOpen() && connectMessage.succeeded();
    if (ready && ! copy.isKnown (part))
    {
        try
        {
            requestRingSettings();
        }
        catch (const std::exception&)
        {
            ready = false;   // recorded; the choices go out once the device answers again
        }
    }
    const auto out = copy.startUpload (part);
    if (! out)
        return;
    const auto reply = ready ? exchange (sendRingSettingsMessage, [&] { return sendRingSettingsMessage.buildUpload (out->upload.bytes.data()); })
                             : Answer::noReply;
    if (reply == Answer::replied && sendRingSettingsMessage.succeeded())
    {
        copy.uploadTaken (*out);
        return;
    }
    if (reply != Answer::replied)
    {
        // Unanswered, the upload may have reached the device or not: the choices stay, to go out
        // again over a fresh download once the device answers again.
        if (ready)
            record ("Error waiting for data to send!");
        if (copy.uploadUnanswered (*out, ready))
            reportGivenUp (part);
        return;
    }
    // Refused: what it carried goes back to what the device holds; choices made after it stay,
    // with their own upload due.
    for (const auto& f : copy.uploadRefused (*out))
        recordLoss ("Edit not taken by the device: " + DeviceCopy::describe (part, { f }) + ": "
                    + sendRingSettingsMessage.respondenceText());
    record ("Error: data did not send correctly!");
    // The overlay shows what the device holds, with the choices that still wait to go out.
    try
    {
        requestRingSettings();
    }
    catch (const std::exception&)
    {
        // Recorded.
    }
    sendChangeMessage();
}

std::optional<DeviceCopy::Settings> Zarvo::settingsBlock() const
{
    if (! copy.hasBeenLoaded (PartRef::settings()))
        return std::nullopt;
    return copy.settings();
}
