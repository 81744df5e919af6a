// The download routines of the device object, and how what they bring meets the copy.
#include "DebugTrace.h"
#include "Zarvo.h"
#include "ZarvoParsers.h"

#include <algorithm>
#include <cstdio>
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
uint8_t* Zarvo::partOf (PatternRecord& record, Part part)
{
    return part == Part::data ? bytesOf (record.data) : bytesOf (record.rhythm);
}

size_t Zarvo::sizeOf (Part part) { return part == Part::data ? sizeof (_DATA_PATTERN_BODY) : sizeof (_RHYTHM_PATTERN_VER2); }

void Zarvo::noteCopyWhenAsked (uint16_t index, Part part)
{
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    const auto* copy = partOf (patternStore[index], part);
    copyWhenAsked[(int) part].assign (copy, copy + sizeOf (part));
}

Zarvo::Outcome Zarvo::fetchPart (Part part, uint16_t index, bool firstAttempt)
{
    ZarvoDataMessage& message = part == Part::data ? (ZarvoDataMessage&) dataPatternReq : (ZarvoDataMessage&) rhythmPatternReq;
    if (firstAttempt)
        noteCopyWhenAsked (index, part);
    // Asking for a pattern makes it the device's current one.
    beginCurrentSensitive (index);
    const auto answer = exchange (message, [&] { return message.startRequest (index); });
    endCurrentSensitive();
    if (answer != Answer::replied)
    {
        // Unanswered, the request may have moved the device or not (a busy device does not).
        std::lock_guard<std::mutex> lock (currentMutex);
        if (deviceCurrent == (int) index)
            deviceCurrent = -1;
        return Outcome::noReply;
    }
    return message.transferSucceeded() ? Outcome::whole : Outcome::incorrect;
}

void Zarvo::takeFromDevice (uint16_t index, Part part, const uint8_t* deviceBytes)
{
    // What the window edited while the download ran, and what it edited before with the upload
    // still queued, is on its way to the device: it stays. Every other byte becomes what the
    // device holds.
    const bool uploadQueued = uploadWaits (index, part);
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    auto* copy = partOf (patternStore[index], part);
    auto* image = partOf (deviceImage[index], part);
    const auto& asked = copyWhenAsked[(int) part];
    const auto n = sizeOf (part);
    const bool knowAsked = asked.size() == n;
    const bool editedMeanwhile = knowAsked && std::memcmp (copy, asked.data(), n) != 0;
    const bool editsOnTheirWay = uploadQueued && std::memcmp (copy, image, n) != 0;
    if (! editedMeanwhile && ! editsOnTheirWay)
        std::memcpy (copy, deviceBytes, n);
    else
        for (size_t i = 0; i < n; ++i)
            if (! (knowAsked && copy[i] != asked[i]) && ! (uploadQueued && copy[i] != image[i]))
                copy[i] = deviceBytes[i];
    std::memcpy (image, deviceBytes, n);
    if (part == Part::data)
        if (const auto owed = selectionsOwed.find (index); owed != selectionsOwed.end())
            patternStore[index].data.selectedInstrument = owed->second;
}

void Zarvo::confirmSent (uint16_t index, Part part, const uint8_t* sentBytes)
{
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    std::memcpy (partOf (deviceImage[index], part), sentBytes, sizeOf (part));
}

bool Zarvo::isPatternLoaded (int index) const
{
    if (index < 0 || index >= patternCount)
        return false;
    // A record cleared to zero counts as never loaded, whatever brought it there.
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    return loaded[(size_t) index] != 0 && doubtful[(size_t) index] == 0 && isPatternRecordLoaded (patternStore[(size_t) index]);
}

int Zarvo::deviceCurrentPattern() const
{
    std::lock_guard<std::mutex> lock (currentMutex);
    return deviceCurrent;
}

bool Zarvo::downloadPattern (uint16_t index)
{
    bool wasDoubtful;
    {
        // In doubt no more once this comes whole, unless something crosses it on the wire.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        wasDoubtful = std::exchange (doubtful[index], 0) != 0;
    }
    // A download that does not come whole leaves the doubt as it was.
    const auto keepDoubt = [&] {
        if (wasDoubtful)
        {
            std::lock_guard<std::recursive_mutex> lock (storeMutex);
            doubtful[index] = 1;
        }
        return false;
    };
    auto download = [&] (Part part, const char* noReplyText, const char* incorrectText)
    {
        for (int attempt = 1;; ++attempt)
        {
            if (stopping)
                return false;
            const auto outcome = fetchPart (part, index, attempt == 1);
            if (outcome == Outcome::whole)
                return true;
            if (stopping || session.load() > jobSession + 1)
                return false;
            // The third failure decides the text; ports that closed meanwhile decide it at once.
            if (attempt == 3 || ! isOutputOpen())
                failWith (outcome == Outcome::noReply ? noReplyText : incorrectText);
        }
    };

    try
    {
        if (! download (Part::rhythm, "Error receiving Rhythm Pattern response!", "Error receiving correct Rhythm Pattern response!")
            || ! download (Part::data, "Error receiving Data Pattern response!", "Error receiving correct Data Pattern response!"))
            return keepDoubt();
    }
    catch (...)
    {
        keepDoubt();
        throw;
    }

    // Both parts whole and for this very pattern: only now does the record change.
    rhythmPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::rhythm, bytes); });
    dataPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::data, bytes); });
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        loaded[index] = 1;
    }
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
    const auto outcome = fetchPart (Part::data, index);
    if (outcome != Outcome::whole)
    {
        record (outcome == Outcome::noReply ? "Error receiving Data Pattern response!"
                                              : "Error receiving correct Data Pattern response!");
        // The device may hold what the copy does not: fetched again before any upload of it.
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        doubtful[index] = 1;
        return false;
    }
    dataPatternReq.withPayload ([&] (const uint8_t* bytes, uint32_t) { takeFromDevice (index, Part::data, bytes); });
    debugTrace ("Updated data for pattern %d: %s", (int) index, "record");
    return true;
}

PatternRecord* Zarvo::updateCurrentPatternData()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return nullptr;
    if (! link.isLinkThread())
        return onLinkThread<PatternRecord*> ([this] { return updateCurrentPatternData(); }, nullptr);
    const uint16_t index = currentPattern;
    if (index >= patternCount || ! updatePatternData (index))
        return nullptr;
    return &patternStore[index];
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
            if (deviceCurrent == (int) want)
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
    // Asked only of a device that answers: one that stopped answering is not asked at every job.
    if (! settingsDoubtful || ! lastExchangeAnswered || stopping || session.load() != jobSession)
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

void Zarvo::beginCurrentSensitive (int movesTo)
{
    std::lock_guard<std::mutex> lock (currentMutex);
    const int from = deviceCurrent;
    if (movesTo >= 0)
        deviceCurrent = movesTo;
    markSensitiveOut (false, from);
}

void Zarvo::markSensitiveOut (bool acts, int from)
{
    currentSensitiveOut = true;
    actingOut = acts;
    reportCrossed = false;
    crossingReport = -1;
    sensitiveFrom = from;
    sensitiveTo = deviceCurrent;
}

bool Zarvo::endCurrentSensitive()
{
    std::lock_guard<std::mutex> lock (currentMutex);
    currentSensitiveOut = false;
    unansweredMayAct = ! lastExchangeAnswered;
    unansweredActed = unansweredMayAct && (actingOut || unansweredActed);
    return std::exchange (reportCrossed, false);
}

bool Zarvo::beginActingOn (uint16_t index)
{
    // Bounded: a device whose own user keeps switching could otherwise hold the link here.
    for (int round = 0; round < 3; ++round)
    {
        if (! bringDeviceTo (index))
            return false;
        std::lock_guard<std::mutex> lock (currentMutex);
        if (deviceCurrent == (int) index)
        {
            markSensitiveOut (true, deviceCurrent);
            return true;
        }
    }
    return false;
}

bool Zarvo::bringDeviceTo (uint16_t index)
{
    {
        std::lock_guard<std::mutex> lock (currentMutex);
        if (deviceCurrent == (int) index)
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
        if (requestPattern (index, true))
            sendChangeMessage();
    }
    catch (const std::exception&)
    {
        // The text is in the error list; the record is as it was.
    }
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

    std::array<uint8_t, ZarvoRingSettings::blockSize> before;
    {
        std::lock_guard<std::mutex> lock (ringSettingsMessage.blockMutex);
        before = ringSettingsMessage.ringSettingsBlock;
    }
    const auto answer = exchange (ringSettingsMessage, [this] { return ringSettingsMessage.build(); });
    if (answer != Answer::replied)
        failWith ("Error receiving Ring Settings!");
    if (! ringSettingsMessage.isDone())
        failWith ("Error receiving correct Ring settings response!");
    {
        // The device's block everywhere but where the user chose meanwhile, or chose before
        // without the device confirming it yet (that upload is queued, and carries it).
        std::lock_guard<std::mutex> lock (ringSettingsMessage.blockMutex);
        auto& block = ringSettingsMessage.ringSettingsBlock;
        const auto& device = ringSettingsMessage.received;
        for (size_t i = 0; i < block.size(); ++i)
            if (block[i] == before[i] && before[i] == settingsImage[i])
                block[i] = device[i];
        settingsImage = device;
    }
    settingsDoubtful = false;
    ringSettingsLoaded = true;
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
                               const char* lineFormat)
{
    if (! isOutputOpen())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([&] { downloadAudioList (message, parse, list, lineFormat); });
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

    std::vector<AudioFileEntry> entries;
    {
        std::lock_guard<std::mutex> lock (listMutex);
        entries = list;
    }
    for (auto& e : entries)
        std::printf (lineFormat, e.index, e.name.c_str());
    std::fflush (stdout);
}

void Zarvo::requestAudioFileList()
{
    downloadAudioList (audioFileListMessage, parseAudioFileList, audioFiles, "AudioFile - %d: %s\n");
}

void Zarvo::requestActiveAudioFileList()
{
    downloadAudioList (activeAudioFileListMessage, parseActiveAudioFileList, activeAudioFiles, "ActiveAudioFile - %d: %s\n");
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
