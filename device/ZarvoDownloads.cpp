// The download routines of the device object.
#include "DebugTrace.h"
#include "Zarvo.h"
#include "ZarvoParsers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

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

void Zarvo::endExchange (std::initializer_list<ZarvoMessage*> messages)
{
    for (auto* m : messages)
        if (m->isPending())
            m->disarm();
}

Zarvo::Outcome Zarvo::fetch (ZarvoDataMessage& message, const juce::MidiMessage& request)
{
    const bool replied = sendAndWait (message, request);
    const bool whole = replied && message.transferSucceeded();
    endExchange ({ &message });
    return whole ? Outcome::whole : (replied ? Outcome::incorrect : Outcome::noReply);
}

void Zarvo::runDownload (ZarvoDataMessage& message, const juce::MidiMessage& request, const char* noReplyText,
                         const char* incorrectText)
{
    const auto outcome = fetch (message, request);
    if (outcome != Outcome::whole)
        failWith (outcome == Outcome::noReply ? noReplyText : incorrectText);
}

bool Zarvo::requestPattern (uint16_t index, bool forced)
{
    if (! link.isLinkThread())
        return onLinkThread<bool> ([=] { return requestPattern (index, forced); }, false);

    if (! isOutputOpen() || index >= patternCount)
        return false;

    if (! forced)
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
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
            const auto outcome = fetch (message, arm());
            if (outcome == Outcome::whole)
                return true;
            // The third failure decides the text.
            if (attempt == 3)
                failWith (outcome == Outcome::noReply ? noReplyText : incorrectText);
        }
    };

    if (! download (rhythmPatternReq, [&] { return rhythmPatternReq.startRequest (index); },
                    "Error receiving Rhythm Pattern response!", "Error receiving correct Rhythm Pattern response!"))
        return false;
    if (! download (dataPatternReq, [&] { return dataPatternReq.startRequest (index); },
                    "Error receiving Data Pattern response!", "Error receiving correct Data Pattern response!"))
        return false;

    // Both parts whole and for this very pattern: only now does the record change.
    {
        std::lock_guard<std::recursive_mutex> lock (storeMutex);
        auto& record = patternStore[index];
        dataPatternReq.readPayload (bytesOf (record.data), (uint32_t) sizeof (_DATA_PATTERN_BODY));
        rhythmPatternReq.readPayload (bytesOf (record.rhythm), (uint32_t) sizeof (_RHYTHM_PATTERN_VER2));
    }
    debugTrace ("Received data for pattern %d: %s", (int) index, "record");
    tellPatternDataChanged();
    return true;
}

void Zarvo::tellPatternDataChanged()
{
    callEach ([] (ZarvoListener*& l) { l->patternDataChanged(); return true; });
}

PatternRecord* Zarvo::updateCurrentPatternData()
{
    if (! isOutputOpen() || connectionState != ConnectionState::Connected)
        return nullptr;
    if (! link.isLinkThread())
        return onLinkThread<PatternRecord*> ([this] { return updateCurrentPatternData(); }, nullptr);

    const uint16_t index = currentPattern;
    try
    {
        if (! waitWhileBusy())
            failWith ("Error sending Data Pattern data!");
        runDownload (dataPatternReq, dataPatternReq.startRequest (index), "Error receiving Data Pattern response!",
                     "Error receiving correct Data Pattern response!");
    }
    catch (const std::exception&)
    {
        return nullptr;
    }

    if (index >= patternCount)
        return nullptr;
    debugTrace ("Updated data for current pattern %d: %s", (int) index, "record");
    std::lock_guard<std::recursive_mutex> lock (storeMutex);
    dataPatternReq.readPayload (bytesOf (patternStore[index].data), (uint32_t) sizeof (_DATA_PATTERN_BODY));
    return &patternStore[index];
}

void Zarvo::requestPatternNames (bool notify)
{
    if (! isOutputOpen())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([this, notify] { requestPatternNames (notify); });

    if (! waitWhileBusy())
        failWith ("Error getting pattern list - timeout!");

    try
    {
        runDownload (patternNameListMessage, patternNameListMessage.build(), "Error receiving Pattern Name List response!",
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
    if (! isOutputOpen() || isBusy())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([this] { requestRingSettings(); });

    const bool replied = sendAndWait (ringSettingsMessage, ringSettingsMessage.build());
    const bool done = replied && ringSettingsMessage.isDone();
    endExchange ({ &ringSettingsMessage });
    if (! replied)
        failWith ("Error receiving Ring Settings!");
    if (! done)
        failWith ("Error receiving correct Ring settings response!");
    ringSettingsLoaded = true;
}

void Zarvo::requestEffects()
{
    if (! isOutputOpen() || isBusy())
        return;
    if (! link.isLinkThread())
        return onLinkThread ([this] { requestEffects(); });

    const bool replied = sendAndWait (requestEffectsMessage, requestEffectsMessage.build());
    const bool whole = replied && requestEffectsMessage.transferSucceeded();
    endExchange ({ &requestEffectsMessage });
    if (! replied)
        failWith ("Error receiving Effects!");
    if (! whole)
        failWith ("Error receiving correct Effects response!");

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
        if (! waitWhileBusy())
            failWith ("Error sending Audio file list request data!");
        runDownload (message, message.build(), "Error receiving Audio file list response!",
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
    bool loaded;
    {
        // What the copy holds now: a download queued below may replace it before we return.
        std::lock_guard<std::mutex> lock (listMutex);
        loaded = patternNamesLoaded;
        out = patternNames;
    }
    if (! loaded && link.isLinkThread())
    {
        try
        {
            requestPatternNames (false);
        }
        catch (const std::exception&)
        {
            return false;
        }
        std::lock_guard<std::mutex> lock (listMutex);
        out = patternNames;
    }
    else if (! loaded && isOutputOpen())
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

bool Zarvo::setCurrentPattern (int index)
{
    if (! isOutputOpen() || isBusy() || index < 0 || index >= patternCount)
        return false;
    currentPattern = (uint16_t) index;
    postExchange ("pick " + std::to_string (index), true, [this, index] { loadPattern ((uint16_t) index, true); });
    return true;
}

void Zarvo::loadPattern (uint16_t index, bool forced)
{
    try
    {
        if (requestPattern (index, forced))
            sendChangeMessage();
    }
    catch (const std::exception&)
    {
        // The text is in the error list; the record is as it was.
    }
}

void Zarvo::refreshAudioLists()
{
    // The device's files changed: both lists come again (the sound list offers the full one), and
    // the change message lets the views show them.
    requestAudioFileList();
    requestActiveAudioFileList();
    sendChangeMessage();
}

bool Zarvo::waitForWorkers (int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (link.hasWork() || relay.hasWork())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Short polls: a harness waits here after every step it takes.
        std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
    return true;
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
