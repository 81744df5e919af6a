#pragma once

#include "Zarvo.h"

// What tests, benchmarks and the fuzzer reach of the device object that the window never calls:
// the blocking downloads, which run their exchange on the link thread and wait for it, and what
// the link knows of the device. The program itself does not include this header.
class ZarvoTestSeam
{
public:
    explicit ZarvoTestSeam (Zarvo& z) : zarvo (z) {}

    bool requestPattern (uint16_t index, bool forced) { return zarvo.requestPattern (index, forced); }
    PatternRecord* updateCurrentPatternData() { return zarvo.updateCurrentPatternData(); }
    void requestPatternNames (bool notify) { zarvo.requestPatternNames (notify); }
    void requestRingSettings() { zarvo.requestRingSettings(); }
    void requestEffects() { zarvo.requestEffects(); }
    void requestAudioFileList() { zarvo.requestAudioFileList(); }
    void requestActiveAudioFileList() { zarvo.requestActiveAudioFileList(); }

    bool isPatternLoaded (int index) const { return zarvo.isPatternLoaded (index); }
    int deviceCurrentPattern() const { return zarvo.deviceCurrentPattern(); }
    bool isSettingsBlockInDoubt() const { return zarvo.isSettingsBlockInDoubt(); }

    void onConnectResult (bool ok) { zarvo.onConnectResult (ok); }

private:
    Zarvo& zarvo;
};
