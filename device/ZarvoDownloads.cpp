// The download routines of the device object.
#include "DebugTrace.h"
#include "Zarvo.h"
#include "ZarvoParsers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

bool Zarvo::isBusy() const
{
    for (auto* m : requestMessages)
        if (m->isPending())
            return true;
    return false;
}

void Zarvo::pollSleep (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); }

bool Zarvo::waitWhileBusy()
{
    if (! isBusy())
        return true;
    // Found free within the first busyPollCount - 1 polls: true. Free only at the last poll,
    // or still busy after it: false.
    for (int sleeps = 1; sleeps <= timings.busyPollCount; ++sleeps)
    {
        pollSleep (timings.busyPollMs);
        if (! isBusy())
            return sleeps < timings.busyPollCount;
    }
    return false;
}

juce::MidiMessage Zarvo::armDownload (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm)
{
    std::lock_guard<std::mutex> lock (downloadMutex);

    // Another download still receiving its chunks is waited for; one that has heard nothing for
    // a reply timeout lost its device, and left armed it would take the chunks of this one.
    auto settleOthers = [&]
    {
        bool anotherRuns = false;
        for (auto* m : chunkedDownloads)
        {
            if (m == &message || ! m->isPending())
                continue;
            if (m->millisecondsSinceActivity() > timings.replyTimeoutMs)
                m->disarm();
            else
                anotherRuns = true;
        }
        return anotherRuns;
    };

    // Bounded all the same: a download that keeps chunks coming forever is no download.
    const int maxPolls = timings.busyPollCount + 10 * timings.replyTimeoutMs / std::max (1, timings.busyPollMs);
    for (int polls = 0; settleOthers() && polls < maxPolls; ++polls)
        pollSleep (timings.busyPollMs);
    for (auto* m : chunkedDownloads)
        if (m != &message && m->isPending())
            m->disarm();

    return arm();
}

bool Zarvo::sendDownloadRequest (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm)
{
    return sendToDevice (armDownload (message, arm));
}

void Zarvo::runDownload (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm,
                         const char* noReplyText, const char* incorrectText)
{
    sendDownloadRequest (message, arm);
    if (! message.waitForResponse())
        failWith (noReplyText);
    if (! message.transferSucceeded())
        failWith (incorrectText);
}

bool Zarvo::requestPattern (uint16_t index, bool forced)
{
    if (! isOutputOpen() || index >= patternCount)
        return false;

    if (! forced)
    {
        std::lock_guard<std::mutex> lock (storeMutex);
        if (isPatternRecordLoaded (patternStore[index]))
            return true;
    }

    auto download = [&] (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm,
                         const char* noReplyText, const char* incorrectText)
    {
        for (int attempt = 1;; ++attempt)
        {
            if (stopping)
                return false;
            sendDownloadRequest (message, arm);
            const bool replied = message.waitForResponse();
            if (replied && message.transferSucceeded())
                return true;
            if (attempt == 3)
                failWith (replied ? incorrectText : noReplyText);
        }
    };

    if (! download (rhythmPatternReq, [&] { return rhythmPatternReq.startRequest (index); },
                    "Error receiving Rhythm Pattern response!", "Error receiving correct Rhythm Pattern response!"))
        return false;
    if (! download (dataPatternReq, [&] { return dataPatternReq.startRequest (index); },
                    "Error receiving Data Pattern response!", "Error receiving correct Data Pattern response!"))
        return false;

    {
        std::lock_guard<std::mutex> lock (storeMutex);
        auto& record = patternStore[index];
        dataPatternReq.readPayload (bytesOf (record.data), (uint32_t) sizeof (_DATA_PATTERN_BODY));
        rhythmPatternReq.readPayload (bytesOf (record.rhythm), (uint32_t) sizeof (_RHYTHM_PATTERN_VER2));
    }
    debugTrace ("Received data for pattern %d: %s", (int) index, "record");
    return true;
}

PatternRecord* Zarvo::updateCurrentPatternData()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return nullptr;

    const uint16_t index = currentPattern;
    try
    {
        if (! waitWhileBusy())
            failWith ("Error sending Data Pattern data!");
        runDownload (dataPatternReq, [&] { return dataPatternReq.startRequest (index); },
                     "Error receiving Data Pattern response!", "Error receiving correct Data Pattern response!");
    }
    catch (const std::exception&)
    {
        return nullptr;
    }

    if (index >= patternCount)
        return nullptr;
    debugTrace ("Updated data for current pattern %d: %s", (int) index, "record");
    std::lock_guard<std::mutex> lock (storeMutex);
    dataPatternReq.readPayload (bytesOf (patternStore[index].data), (uint32_t) sizeof (_DATA_PATTERN_BODY));
    return &patternStore[index];
}

void Zarvo::requestPatternNames (bool notify)
{
    if (! isOutputOpen())
        return;
    if (! waitWhileBusy())
        failWith ("Error getting pattern list - timeout!");

    runDownload (patternNameListMessage, [&] { return patternNameListMessage.build(); },
                 "Error receiving Pattern Name List response!", "Error receiving correct Pattern Name List response!");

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
    if (! isOutputOpen() || isBusy())
        return;
    sendToDevice (ringSettingsMessage.build());
    if (! ringSettingsMessage.waitForResponse())
        failWith ("Error receiving Ring Settings!");
    if (! ringSettingsMessage.isDone())
        failWith ("Error receiving correct Ring settings response!");
    ringSettingsLoaded = true;
}

void Zarvo::requestEffects()
{
    if (! isOutputOpen() || isBusy())
        return;
    sendToDevice (requestEffectsMessage.build());
    if (! requestEffectsMessage.waitForResponse())
        failWith ("Error receiving Effects!");
    if (! requestEffectsMessage.transferSucceeded())
        failWith ("Error receiving correct Effects response!");

    std::lock_guard<std::mutex> lock (listMutex);
    requestEffectsMessage.readPayload (effectTypes.data(), (uint32_t) effectTypes.size());
}

void Zarvo::downloadAudioList (ZarvoDataMessage& message, AudioListParser parse, std::vector<AudioFileEntry>& list,
                               const char* lineFormat)
{
    if (! isOutputOpen())
        return;
    try
    {
        if (! waitWhileBusy())
            failWith ("Error sending Audio file list request data!");
        runDownload (message, [&] { return message.build(); }, "Error receiving Audio file list response!",
                     "Error receiving Audio file list response!");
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
    out.clear();
    try
    {
        bool loaded;
        {
            std::lock_guard<std::mutex> lock (listMutex);
            loaded = patternNamesLoaded;
        }
        if (! loaded)
            requestPatternNames (false);
    }
    catch (const std::exception&)
    {
        return false;
    }
    std::lock_guard<std::mutex> lock (listMutex);
    out = patternNames;
    return true;
}

bool Zarvo::setCurrentPattern (int index)
{
    if (! isOutputOpen() || isBusy() || index < 0 || index >= patternCount)
        return false;
    currentPattern = (uint16_t) index;
    startWorker ([this] { patternLoadWorker(); });
    return true;
}

void Zarvo::patternLoadWorker()
{
    try
    {
        requestPattern (currentPattern, true);
        sendChangeMessage();
    }
    catch (const std::exception&)
    {
    }
}

void Zarvo::activeAudioListRefreshWorker()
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
