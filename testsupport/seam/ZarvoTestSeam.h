#pragma once

#include "Zarvo.h"

#include <functional>
#include <string>
#include <thread>

// What tests, benchmarks and the fuzzer reach of the device object that the window never calls:
// the blocking downloads, which run their exchange on the link thread and wait for it, and what
// the link knows of the device. The program itself does not include this header.
class ZarvoTestSeam
{
public:
    explicit ZarvoTestSeam (Zarvo& z) : zarvo (z) {}

    bool requestPattern (uint16_t index, bool forced) { return zarvo.requestPattern (index, forced); }
    bool updateCurrentPatternData() { return zarvo.updateCurrentPatternData(); }
    void requestPatternNames (bool notify) { zarvo.requestPatternNames (notify); }
    void requestRingSettings() { zarvo.requestRingSettings(); }
    void requestEffects() { zarvo.requestEffects(); }
    void requestAudioFileList() { zarvo.requestAudioFileList(); }
    void requestActiveAudioFileList() { zarvo.requestActiveAudioFileList(); }

    bool isPatternLoaded (int index) const { return zarvo.isPatternLoaded (index); }
    int deviceCurrentPattern() const { return zarvo.deviceCurrentPattern(); }
    bool isSettingsBlockInDoubt() const { return zarvo.isSettingsBlockInDoubt(); }

    void onConnectResult (bool ok) { zarvo.onConnectResult (ok); }

    // The message objects, for tests of the protocol's details.
    auto& identityMessage() { return zarvo.identityMessage; }
    auto& connectMessage() { return zarvo.connectMessage; }
    auto& positionMessage() { return zarvo.positionMessage; }
    auto& patternNameListMessage() { return zarvo.patternNameListMessage; }
    auto& ringSettingsMessage() { return zarvo.ringSettingsMessage; }
    auto& sendRingSettingsMessage() { return zarvo.sendRingSettingsMessage; }
    auto& audioFileListMessage() { return zarvo.audioFileListMessage; }
    auto& activeAudioFileListMessage() { return zarvo.activeAudioFileListMessage; }
    auto& dataPatternReq() { return zarvo.dataPatternReq; }
    auto& rhythmPatternReq() { return zarvo.rhythmPatternReq; }
    auto& sendDataPatternReq() { return zarvo.sendDataPatternReq; }
    auto& sendRhythmPatternReq() { return zarvo.sendRhythmPatternReq; }
    auto& requestEffectsMessage() { return zarvo.requestEffectsMessage; }
    auto& setOscillatorMessage() { return zarvo.setOscillatorMessage; }
    auto& requestMessages() { return zarvo.requestMessages; }
    auto& receiverMessages() { return zarvo.receiverMessages; }

    // The copy itself, for its promises (every pending edit on its way).
    const DeviceCopy& copy() const { return zarvo.copy; }
    // A test's stand-in for a download: the copy holds record (both parts, or one) as though the
    // device had sent it, and takes edits of it from now on.
    void loadFromDevice (int pattern, const PatternRecord& record)
    {
        zarvo.copy.fromDevice (PartRef::data (pattern), bytesOf (record.data));
        zarvo.copy.fromDevice (PartRef::rhythm (pattern), bytesOf (record.rhythm));
    }
    // What the link knows of the record is gone: it counts as not loaded and is fetched first.
    void doubt (int pattern) { zarvo.copy.doubt (pattern); }
    void loadSettingsFromDevice (const DeviceCopy::Settings& block) { zarvo.copy.fromDevice (PartRef::settings(), block.data()); }

    // Runs fn on the link thread as a blocking call's exchange runs there (in the connection of
    // now, the device brought back to the current pattern after it), without waiting for it: for
    // a test that drives the clock, which must see every thread that works. False when the link
    // does not run.
    bool postAsBlockingCall (std::function<void()> fn)
    {
        return zarvo.link.post (zarvo.linkJob ({}, true, std::move (fn), Zarvo::JobEnd::runsInAnyConnection));
    }

    // For a test that drives the clock: nothing of the object's own runs. Its link thread is free
    // or waits on the clock (waitsOnClock tells), and its delivery thread has nothing to deliver
    // and waits for nothing but time.
    bool isStill (const std::function<bool (std::thread::id)>& waitsOnClock) const
    {
        const bool linkStill = waitsOnClock (zarvo.link.ownThread()) || ! zarvo.link.hasWork();
        const bool relayStill = waitsOnClock (zarvo.relay.ownThread()) || ! zarvo.relay.hasWork();
        return linkStill && relayStill;
    }
    std::string describeThreads (const std::function<bool (std::thread::id)>& waitsOnClock) const
    {
        return std::string ("link ") + (zarvo.link.hasWork() ? "has work" : "has none")
               + (waitsOnClock (zarvo.link.ownThread()) ? " and waits on the clock" : "") + ", delivery "
               + (zarvo.relay.hasWork() ? "has work" : "has none") + (waitsOnClock (zarvo.relay.ownThread()) ? " and waits on the clock" : "");
    }

private:
    Zarvo& zarvo;
};
