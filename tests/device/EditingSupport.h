#pragma once

#include "DeviceTestSupport.h"

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// Edits the current record as a panel does: through the record the window was handed, under the
// store lock, saying which field it wrote. change (record, note) writes and calls note (field).
template <typename Edit>
void editCurrentRecord (Zarvo& zarvo, Edit&& change)
{
    auto lock = zarvo.lockStore();
    auto* record = zarvo.currentPatternRecord();
    ASSERT_NE (record, nullptr);
    change (*record, [&zarvo] (const auto& field) { zarvo.noteEdit (&field, sizeof (field)); });
}

// Changes one byte of the settings block as the overlay does.
inline void editSettingsByte (Zarvo& zarvo, size_t index, uint8_t value)
{
    std::lock_guard<std::mutex> lock (zarvo.ringSettingsMessage.blockMutex);
    zarvo.ringSettingsMessage.ringSettingsBlock[index] = value;
    zarvo.noteSettingsEdit (index, 1);
}

inline std::array<uint8_t, ZarvoRingSettings::blockSize> settingsInCopy (Zarvo& zarvo)
{
    std::lock_guard<std::mutex> lock (zarvo.ringSettingsMessage.blockMutex);
    return zarvo.ringSettingsMessage.ringSettingsBlock;
}

inline std::array<uint8_t, ZarvoRingSettings::blockSize> settingsOnDevice (ZarvoEmulator& device)
{
    return device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; });
}

// A whole record, read under the lock of the side that may be writing it.
inline PatternRecord patternInCopy (Zarvo& zarvo, int index)
{
    auto lock = zarvo.lockStore();
    return zarvo.patternStore[(size_t) index];
}

inline PatternRecord patternOnDevice (ZarvoEmulator& device, int index)
{
    return device.withMemory ([index] (ZarvoEmulatorMemory& m) { return m.patterns[(size_t) index]; });
}

// The answers of upload callbacks, in the order they came.
struct UploadAnswers
{
    std::function<void (bool)> callback()
    {
        return [this] (bool ok) {
            std::lock_guard<std::mutex> lock (mutex);
            results.push_back (ok);
        };
    }
    std::vector<bool> get()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return results;
    }
    std::mutex mutex;
    std::vector<bool> results;
};

template <typename T>
bool pumpUntilReady (std::future<T>& result, int timeoutMs)
{
    return pumpUntil ([&] { return result.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, timeoutMs);
}

inline bool containsLine (const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find (lines.begin(), lines.end(), wanted) != lines.end();
}
