#pragma once

#include "ZarvoTestSeam.h"

#include <algorithm>
#include <vector>

// The window's suites set up what the device holds, and look at the edits that wait to go out,
// without a device or without waiting for one.

// The copy holds the pattern's record as it stands changed by `change`, as though the device had
// sent it: the window shows it and takes edits of it from now on. A field with an edit still on
// its way keeps the user's value, as after a real download.
template <typename Change>
void deviceSent (Zarvo& zarvo, int pattern, Change&& change)
{
    auto record = zarvo.patternRecord (pattern);
    change (record);
    ZarvoTestSeam (zarvo).loadFromDevice (pattern, record);
}

// The same for the current pattern.
template <typename Change>
void deviceSent (Zarvo& zarvo, Change&& change)
{
    deviceSent (zarvo, (int) zarvo.currentPattern.load(), std::forward<Change> (change));
}

// The fields of the part's edits that the device does not have yet.
inline std::vector<EditedPart::Field> pendingFields (Zarvo& zarvo, PartRef part) { return ZarvoTestSeam (zarvo).copy().pendingFields (part); }

// Whether an edit of exactly [offset, offset + width) of the part waits to go out.
inline bool editPending (Zarvo& zarvo, PartRef part, size_t offset, size_t width)
{
    const auto fields = pendingFields (zarvo, part);
    return std::find (fields.begin(), fields.end(), EditedPart::Field { offset, width }) != fields.end();
}

// The block the part's next upload announces, or nothing when no upload of it is due.
inline std::optional<int> dueAnnounce (Zarvo& zarvo, PartRef part) { return ZarvoTestSeam (zarvo).copy().nextAnnounce (part); }
