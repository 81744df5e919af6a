// The download routines of the device object, and how what they bring meets the copy.
#include "DebugTrace.h"
#include "Zarvo.h"
#include "ZarvoParsers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

bool Zarvo::requestArmed() const
{
    for (auto* m : requestMessages)
        if (m->isPending())
            return true;
    return false;
}

bool Zarvo::isBusy() const
{
    // The link thread asks about the wire only: what is queued comes after it.
    return requestArmed() || (! link.isLinkThread() && link.hasBusyWork());
}

void Zarvo::runDownload (ZarvoDataMessage& message, const char* noReplyText, const char* incorrectText)
{
    const auto answer = exchange (message, [&] { return message.build(); });
    if (answer != Answer::replied)
        failWith (noReplyText);
    if (! message.transferSucceeded())
        failWith (incorrectText);
}

//==============================================================================
PartRef Zarvo::refOf (uint16_t index, Part part) { return part == Part::data ? PartRef::data (index) : PartRef::rhythm (index); }

Zarvo::Answer Zarvo::askForPart (ZarvoDataMessage& message, uint16_t index)
{
    // Asking for a pattern makes it the device's current one.
    int wasOn;
    {
        std::lock_guard<std::mutex> lock (currentMutex);
        wasOn = position.current();
        position.moveOut (index);
    }
    const auto answer = exchange (message, [&] { return message.startRequest (index); });
    std::lock_guard<std::mutex> lock (currentMutex);
    position.exchangeEnded (lastExchangeAnswered);
    // Unanswered, the request may have moved the device or not (a busy device does not).
    if (answer != Answer::replied)
        position.moveUnanswered (index);
    // Refused before any of the pattern came: the device did not go there.
    else if (! message.transferSucceeded() && message.bytesReceived() == 0)
        position.moveRefused (index, wasOn);
    return answer;
}

Zarvo::Outcome Zarvo::fetchPart (Part part, uint16_t index)
{
    ZarvoDataMessage& message = part == Part::data ? (ZarvoDataMessage&) dataPatternReq : (ZarvoDataMessage&) rhythmPatternReq;
    if (askForPart (message, index) != Answer::replied)
        return Outcome::noReply;
    return message.transferSucceeded() ? Outcome::whole : Outcome::incorrect;
}

void Zarvo::takeFromDevice (uint16_t index, Part part, const uint8_t* deviceBytes)
{
    // The device's bytes, with the user's edits that it does not have yet over them.
    copy.fromDevice (refOf (index, part), deviceBytes);
}

void Zarvo::doubt (uint16_t index) { copy.doubt (index); }

bool Zarvo::isPatternLoaded (int index) const { return copy.isPatternLoaded (index); }

int Zarvo::deviceCurrentPattern() const
{
    std::lock_guard<std::mutex> lock (currentMutex);
    return position.current();
}

bool Zarvo::downloadPattern (uint16_t index)
{
    // In doubt no more once this comes whole, unless something crosses it on the wire.
    const auto doubtsBefore = copy.doubts (index);
    auto download = [&] (Part part, const char* noReplyText, const char* incorrectText)
    {
        for (int attempt = 1;; ++attempt)
        {
            if (stopping)
                return false;
            const auto outcome = fetchPart (part, index);
            if (outcome == Outcome::whole)
                return true;
            if (stopping || session.load() > jobSession + 1)
                return false;
            // The third failure decides the text; ports that closed meanwhile decide it at once.
            if (attempt == 3 || ! isOutputOpen())
                failWith (outcome == Outcome::noReply ? noReplyText : incorrectText);
        }
    };

    if (! download (Part::rhythm, "Error receiving Rhythm Pattern response!", "Error receiving correct Rhythm Pattern response!")
        || ! download (Part::data, "Error receiving Data Pattern response!", "Error receiving correct Data Pattern response!"))
        return false;

    // Both parts whole and for this very pattern: only now does the record change.
    rhythmPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::rhythm, bytes); });
    dataPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::data, bytes); });
    if (copy.doubts (index) != doubtsBefore)
        doubt (index);
    debugTrace ("Received data for pattern %d: %s", (int) index, "record");
    tellPatternDataChanged();
    return true;
}

bool Zarvo::requestPattern (uint16_t index, bool forced)
{
    if (! link.isLinkThread())
        return onLinkThread<bool> ([=] { return requestPattern (index, forced); }, false);

    if (! isOutputOpen() || index >= patternCount)
        return false;
    if (! forced && isPatternLoaded (index))
        return true;
    return downloadPattern (index);
}

void Zarvo::tellPatternDataChanged()
{
    callEach ([] (ZarvoListener*& l) { l->patternDataChanged(); return true; });
}

bool Zarvo::updatePatternData (uint16_t index)
{
    const auto doubtsBefore = copy.doubts (index);
    const auto outcome = fetchPart (Part::data, index);
    if (outcome != Outcome::whole)
    {
        record (outcome == Outcome::noReply ? "Error receiving Data Pattern response!"
                                              : "Error receiving correct Data Pattern response!");
        // The device may hold what the copy does not: fetched again before any upload of it.
        doubt (index);
        return false;
    }
    dataPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::data, bytes); });
    {
        // What crossed the fetch (a selection of the device's user) may not be in what it brought.
        if (copy.doubts (index) != doubtsBefore)
            doubt (index);
    }
    debugTrace ("Updated data for pattern %d: %s", (int) index, "record");
    return true;
}

bool Zarvo::updateCurrentPatternData()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return false;
    if (! link.isLinkThread())
        return onLinkThread<bool> ([this] { return updateCurrentPatternData(); }, false);
    const uint16_t index = currentPattern;
    return index < patternCount && updatePatternData (index);
}

//==============================================================================
void Zarvo::followCurrentPattern()
{
    // Bounded: a device whose own user keeps switching could otherwise hold the link here. And
    // only after an exchange the device answered: one that stopped answering is not asked again
    // after every job.
    for (int round = 0; round < 3; ++round)
    {
        if (stopping || session.load() != jobSession || ! isOutputOpen() || ! connectMessage.succeeded()
            || ! lastExchangeAnswered)
            return;
        const uint16_t want = currentPattern;
        if (want >= patternCount)
            return;
        {
            std::lock_guard<std::mutex> lock (currentMutex);
            if (position.current() == (int) want)
                return;
        }
        try
        {
            if (! downloadPattern (want))
                return;
        }
        catch (const std::exception&)
        {
            return;   // recorded; the next exchange tries again
        }
        sendChangeMessage();
    }
}

void Zarvo::catchUp()
{
    followCurrentPattern();
    // Only once the device replies again: one that stopped answering, or answers only busy, is
    // not asked again after every job.
    if (! lastExchangeReplied || stopping || session.load() != jobSession)
        return;
    postDue();
    if (! isSettingsBlockInDoubt())
        return;
    try
    {
        requestRingSettings();
        sendChangeMessage();
    }
    catch (const std::exception&)
    {
        // Recorded; asked again after the next exchange the device answers.
    }
}

std::optional<Zarvo::Answer> Zarvo::actOn (uint16_t index, const std::function<Answer()>& run)
{
    // Bounded: a device whose own user keeps switching could otherwise hold the link here.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        bool out = false;
        for (int round = 0; round < 3 && ! out; ++round)
        {
            if (! bringDeviceTo (index))
                return std::nullopt;
            // In one step with the check, as far as reports go: one that moved the device after it
            // was brought there sends it back first.
            std::lock_guard<std::mutex> lock (currentMutex);
            if (position.current() == (int) index)
            {
                position.actOut();
                out = true;
            }
        }
        if (! out)
            return std::nullopt;
        const auto answer = run();
        bool crossed;
        {
            std::lock_guard<std::mutex> lock (currentMutex);
            crossed = position.exchangeEnded (lastExchangeAnswered);
        }
        // The device's user switched patterns as it went out: it may have landed in either.
        if (crossed)
            doubt (index);
        // Busy, and moved by its user before it was asked again: asked again where it was meant for.
        if (! (crossed && answer == Answer::busy))
            return answer;
    }
    return Answer::noReply;
}

bool Zarvo::bringDeviceTo (uint16_t index)
{
    {
        std::lock_guard<std::mutex> lock (currentMutex);
        if (position.current() == (int) index)
            return true;
    }
    // Asking for the data part makes the pattern current there, and brings what it holds.
    return updatePatternData (index);
}

void Zarvo::loadPick (uint16_t index)
{
    // A later pick or report of the device's own pattern took its place: not loaded.
    if (currentPattern.load() != index)
        return;
    try
    {
        requestPattern (index, true);
    }
    catch (const std::exception&)
    {
        // The text is in the error list; the record is as it was.
    }
    // Whichever way the load ended, the window shows the pattern now current: from the copy
    // where it failed, since edits from here on go to that pattern.
    sendChangeMessage();
}

bool Zarvo::setCurrentPattern (int index)
{
    if (! isOutputOpen() || isBusy() || index < 0 || index >= patternCount)
        return false;
    {
        std::lock_guard<std::mutex> lock (currentMutex);
        currentPattern = (uint16_t) index;
    }
    postExchange ("pick " + std::to_string (index), true, [this, index] { loadPick ((uint16_t) index); });
    return true;
}

//==============================================================================
void Zarvo::requestPatternNames (bool notify)
{
    if (! isOutputOpen())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([this, notify] { requestPatternNames (notify); });

    try
    {
        runDownload (patternNameListMessage, "Error receiving Pattern Name List response!",
                     "Error receiving correct Pattern Name List response!");
    }
    catch (const std::runtime_error&)
    {
        // The names the list shows stay, but the next getPatternNames asks again.
        std::lock_guard<std::mutex> lock (listMutex);
        patternNamesLoaded = false;
        throw;
    }

    std::vector<std::string> names;
    patternNameListMessage.withPayload ([&] (const uint8_t* data, uint32_t size) { parsePatternNames (data, size, names); });
    {
        std::lock_guard<std::mutex> lock (listMutex);
        patternNames = names;
        patternNamesLoaded = true;
    }
    if (notify)
        callEach ([&names] (ZarvoListener*& l) { l->patternNamesChanged (&names); return true; });
}

void Zarvo::requestRingSettings()
{
    if (! isOutputOpen())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([this] { requestRingSettings(); });

    const auto answer = exchange (ringSettingsMessage, [this] { return ringSettingsMessage.build(); });
    if (answer != Answer::replied)
        failWith ("Error receiving Ring Settings!");
    if (! ringSettingsMessage.isDone())
        failWith ("Error receiving correct Ring settings response!");
    // The device's block, with the user's choices that it does not have yet over it.
    DeviceCopy::Settings received;
    {
        std::lock_guard<std::mutex> lock (ringSettingsMessage.blockMutex);
        received = ringSettingsMessage.received;
    }
    copy.fromDevice (PartRef::settings(), received.data());
}

void Zarvo::requestEffects()
{
    if (! isOutputOpen())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([this] { requestEffects(); });

    runDownload (requestEffectsMessage, "Error receiving Effects!", "Error receiving correct Effects response!");
    std::lock_guard<std::mutex> lock (listMutex);
    requestEffectsMessage.readPayload (effectTypes.data(), (uint32_t) effectTypes.size());
}

void Zarvo::downloadAudioList (ZarvoDataMessage& message, AudioListParser parse, std::vector<AudioFileEntry>& list,
                               const char* listName)
{
    if (! isOutputOpen())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([&] { downloadAudioList (message, parse, list, listName); });
    try
    {
        runDownload (message, "Error receiving Audio file list response!", "Error receiving Audio file list response!");
        std::vector<AudioFileEntry> entries;
        message.withPayload ([&] (const uint8_t* data, uint32_t size) { parse (data, size, entries); });
        std::lock_guard<std::mutex> lock (listMutex);
        list = std::move (entries);
    }
    catch (const std::exception&)
    {
        // Recorded; the list keeps what the last good download brought.
    }

    // To the trace, not to standard output: that holds the emulated program's message lines.
    if constexpr (debugTraceOn)
    {
        std::vector<AudioFileEntry> entries;
        {
            std::lock_guard<std::mutex> lock (listMutex);
            entries = list;
        }
        for (auto& e : entries)
            debugTrace ("%s - %d: %s", listName, e.index, e.name.c_str());
    }
}

void Zarvo::requestAudioFileList()
{
    downloadAudioList (audioFileListMessage, parseAudioFileList, audioFiles, "AudioFile");
}

void Zarvo::requestActiveAudioFileList()
{
    downloadAudioList (activeAudioFileListMessage, parseActiveAudioFileList, activeAudioFiles, "ActiveAudioFile");
}

bool Zarvo::getPatternNames (std::vector<std::string>& out)
{
    bool wanted;
    {
        // What the copy holds now: a download queued below may replace it before we return.
        std::lock_guard<std::mutex> lock (listMutex);
        wanted = ! patternNamesLoaded;
        out = patternNames;
    }
    if (wanted && isOutputOpen())
    {
        // The caller (the window) must not wait: the names come with patternNamesChanged.
        postExchange ("pattern names", true, [this] {
            try
            {
                requestPatternNames (true);
            }
            catch (const std::exception&)
            {
            }
        });
    }
    return true;
}

void Zarvo::refreshAudioLists()
{
    // The device's files changed: both lists come again (the sound list offers the full one), and
    // the change message lets the views show them.
    requestAudioFileList();
    requestActiveAudioFileList();
    sendChangeMessage();
}

void Zarvo::getAudioFiles (std::vector<AudioFileEntry>& out) const
{
    std::lock_guard<std::mutex> lock (listMutex);
    out = audioFiles;
}

void Zarvo::getActiveAudioFiles (std::vector<AudioFileEntry>& out) const
{
    std::lock_guard<std::mutex> lock (listMutex);
    out = activeAudioFiles;
}

std::array<uint8_t, 66> Zarvo::effectTypeTable() const
{
    std::lock_guard<std::mutex> lock (listMutex);
    return effectTypes;
}
