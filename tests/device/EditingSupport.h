#pragma once

#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// Edits the current record as the window does: change (record, note) writes fields of a copy of
// it, and note (field) makes each written field one edit of the device's copy.
template <typename Edit>
void editCurrentRecord (Zarvo& zarvo, Edit&& change, DataPart announce = DataPart::Filter)
{
    const int pattern = zarvo.resolvePatternIndex (-1);
    ASSERT_GE (pattern, 0);
    PatternRecord record = zarvo.patternRecord (pattern);
    change (record, [&] (const auto& field) {
        const auto offset = (size_t) (reinterpret_cast<const uint8_t*> (&field) - bytesOf (record));
        const bool data = offset < sizeof (_DATA_PATTERN_BODY);
        const auto result = zarvo.edit (data ? PartRef::data (pattern) : PartRef::rhythm (pattern),
                                        data ? offset : offset - sizeof (_DATA_PATTERN_BODY), &field, sizeof (field), announce);
        EXPECT_TRUE (result == EditResult::edited || result == EditResult::unchanged) << "edit refused: " << (int) result;
    });
}

// Runs fn while the link thread is held, so that the edits and uploads it asks for go out
// together once it is done, whatever the link thread's timing.
template <typename Fn>
void whileLinkHeld (Zarvo& zarvo, Fn&& fn)
{
    std::promise<void> held, release;
    auto released = release.get_future().share();
    ASSERT_TRUE (ZarvoTestSeam (zarvo).postAsBlockingCall ([&held, released] {
        held.set_value();
        released.wait();
    }));
    held.get_future().wait();
    fn();
    release.set_value();
}

// Changes one byte of the settings block as the overlay does.
inline void editSettingsByte (Zarvo& zarvo, size_t index, uint8_t value) { zarvo.editSettings (index, value); }

inline std::array<uint8_t, ZarvoRingSettings::blockSize> settingsInCopy (Zarvo& zarvo)
{
    return ZarvoTestSeam (zarvo).copy().settings();
}

inline std::array<uint8_t, ZarvoRingSettings::blockSize> settingsOnDevice (ZarvoEmulator& device)
{
    return device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.ringSettings; });
}

// A whole record, a copy taken under the lock of the side that may be writing it.
inline PatternRecord patternInCopy (Zarvo& zarvo, int index) { return zarvo.patternRecord (index); }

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
