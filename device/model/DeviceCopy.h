#pragma once

#include "EditedPart.h"
#include "PatternRecord.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A block of the device's memory that the copy keeps: one part of a pattern, or the pad and
// MIDI settings block.
enum class CopyPart : int { rhythm = 0, data = 1, settings = 2 };

struct PartRef
{
    CopyPart part = CopyPart::data;
    int pattern = 0;   // 0 for the settings block

    static PartRef data (int pattern) { return { CopyPart::data, pattern }; }
    static PartRef rhythm (int pattern) { return { CopyPart::rhythm, pattern }; }
    static PartRef settings() { return { CopyPart::settings, 0 }; }

    bool operator< (const PartRef& o) const { return pattern != o.pattern ? pattern < o.pattern : part < o.part; }
    bool operator== (const PartRef& o) const { return part == o.part && pattern == o.pattern; }
    bool operator!= (const PartRef& o) const { return ! (*this == o); }
};

// What became of an edit.
enum class EditResult
{
    edited,      // in the copy, recorded, and its upload is due
    unchanged,   // the bytes were already those: no edit
    notLoaded,   // the part never came from the device in this run: nobody has seen its values
    eventList,   // inside the rhythm part's event list: notes change through step notes
    outside,     // not inside the part, or no such pattern
};

// The program's copy of the device's memory, and everything it knows about it: the 384 pattern
// records and the settings block; for each part, what the device confirmed in this connection
// and the user's edits it lacks (EditedPart); which records a crossed exchange left in doubt;
// the selections the window made that have not gone out; and which uploads are due.
//
// Every edit enters through edit(), which writes the bytes, records the edit and makes the
// part's upload due in one step under the copy's lock, so an edit cannot be pending without
// being on its way: a part with pending edits is due, or its upload is out, or its tries in this
// connection ran out (and the error list said so). The uploads themselves come from here too
// (startUpload and its endings): nothing outside decides which pattern an upload goes to.
//
// Every member is safe from any thread: the copy takes its own lock. The link may hold that
// lock (lock()) around several calls; it is re-entrant, and never held while anything waits
// for the device.
class DeviceCopy
{
public:
    static constexpr int patternCount = PatternLimits::patternCount;
    static constexpr size_t settingsSize = 191;
    // Unanswered uploads of one part in one connection before it waits for the next connection
    // (or a new edit of the part): a device that does not answer is not sent 9 KB after every
    // exchange.
    static constexpr int triesPerConnection = 3;
    // The announce of every rhythm-part upload and of the settings-level edits of a data part.
    static constexpr int patternSettingsAnnounce = 33;

    using Field = EditedPart::Field;
    using Settings = std::array<uint8_t, settingsSize>;

    DeviceCopy();

    //==========================================================================
    // The window's side

    // The user's edit of [offset, offset + width) of a part: announce names, for a data part, the
    // block that changed (sent before the upload; ignored for the other parts).
    EditResult edit (PartRef part, size_t offset, const uint8_t* bytes, size_t width, int announce);

    // An upload of the part asked for without an edit: the part goes up as the copy holds it,
    // announced as given.
    void askUpload (PartRef part, int announce);

    // Copies of what the copy holds (all zero for a record never loaded).
    const PatternRecord record (int pattern) const;
    const Settings settings() const;
    // Reads under the lock: fn gets the record and returns a value (no pointer may escape).
    template <typename Fn>
    auto read (int pattern, Fn&& fn) const
    {
        std::lock_guard<std::recursive_mutex> l (mutex);
        return fn (records[(size_t) clampPattern (pattern)]);
    }

    // The part came from the device at least once in this run: its values are the device's, or
    // the user's over them.
    bool hasBeenLoaded (PartRef part) const;
    // Known as the device confirmed it in this connection, and not in doubt; for a pattern, both
    // parts (and the record not all zero).
    bool isKnown (PartRef part) const;
    bool isPatternLoaded (int pattern) const;

    //==========================================================================
    // Uploads

    // The parts whose upload is due: an edit or an ask is pending, none of the part is out, and
    // its tries in this connection have not run out. Patterns in order, the settings block last.
    std::vector<PartRef> due() const;
    bool isDue (PartRef part) const;
    bool hasPendingEdits() const;
    // The announce the part's next upload carries, or nothing when none is due.
    std::optional<int> nextAnnounce (PartRef part) const;
    // The part's upload out now carries every edit made so far, under this announce: asking
    // for it again would send the same bytes twice.
    bool outCarriesEverything (PartRef part, int announce) const;

    struct Outgoing
    {
        PartRef part;
        int announce = 0;
        EditedPart::Upload upload;
    };
    // The part's upload goes out now: its bytes as they stand, with every edit made so far and
    // the announce nextAnnounce gave. Nothing when none is due.
    std::optional<Outgoing> startUpload (PartRef part);
    // How it ended. Taken: its edits are done and its bytes are the device's. Refused: its edits
    // end and their fields show the device's bytes again (returned: the fields that ended).
    // Unanswered: the edits and the announce stay, a try is counted, and the device's side is no
    // longer known (returns true when that was the last try in this connection). Not sent (the
    // connection ended first): as if it never started.
    void uploadTaken (const Outgoing& out);
    std::vector<Field> uploadRefused (const Outgoing& out);
    bool uploadUnanswered (const Outgoing& out, bool mayHaveArrived);
    void uploadNotSent (const Outgoing& out);
    // Every part's tries start afresh: a new connection.
    void forgiveTries();

    // "pattern 3, data part bytes 12-13 40" for each part with pending edits (and the settings
    // block), for the quit's list of what did not reach the device.
    std::vector<std::string> describePending() const;
    // The fields of a part's pending edits.
    std::vector<Field> pendingFields (PartRef part) const;
    // One part's fields, as those lines name them.
    static std::string describe (PartRef part, const std::vector<Field>& fields);

    // The model's promise, for tests: every part with pending edits is due, out, or out of tries.
    bool everyPendingEditIsOnItsWay() const;

    //==========================================================================
    // The device's side (the link)

    // A whole download of the part: the copy becomes the device's bytes with the pending edits
    // over them. For the data part, a selection the window owes keeps its place.
    void fromDevice (PartRef part, const uint8_t* deviceBytes);
    // The device told of a change of its own, or took a command: its bytes there are these now,
    // and the copy shows them where no pending edit covers them.
    void deviceWrote (PartRef part, size_t offset, const uint8_t* value, size_t width);
    // The device confirmed the bytes without the copy changing (it took what the copy shows).
    void deviceConfirmed (PartRef part, size_t offset, const uint8_t* value, size_t width);
    // The record may differ from the device in ways the copy does not show: fetched before use.
    void doubt (int pattern);
    uint32_t doubts (int pattern) const;
    // The connection ended: what the device holds is no longer known; the user's edits stay.
    void forgetDevice();
    // A byte of the confirmed image, or nothing when not known.
    std::optional<uint8_t> confirmedByte (PartRef part, size_t offset) const;

    // The window's selections that have not gone out, by pattern. Owed, the copy shows it
    // whatever a download brings.
    void select (int pattern, uint8_t instrument, bool owed);
    std::optional<uint8_t> owedSelection (int pattern) const;
    // The selection exchange ended for `sent`: settled when no later one is owed.
    bool selectionSettled (int pattern, uint8_t sent);
    void dropOwedSelection (int pattern);
    std::vector<int> patternsWithOwedSelections() const;

    using Lock = std::unique_lock<std::recursive_mutex>;
    Lock lock() const { return Lock (mutex); }

    static size_t sizeOf (CopyPart part);

private:
    struct PartState
    {
        explicit PartState (size_t size, std::vector<Field> whole = {}) : model (size, std::move (whole)) {}
        EditedPart model;
        std::vector<int> announces;   // owed, in the order first asked
        int tries = 0;                // unanswered uploads in this connection
        bool everLoaded = false;
    };

    static int clampPattern (int pattern) { return pattern < 0 || pattern >= patternCount ? 0 : pattern; }
    bool valid (PartRef part) const;
    PartState& state (PartRef part);
    const PartState& state (PartRef part) const;
    uint8_t* bytes (PartRef part);
    const uint8_t* bytes (PartRef part) const;
    bool dueLocked (PartRef part, const PartState& s) const;
    void ended (const Outgoing& out);

    mutable std::recursive_mutex mutex;
    PatternStore records;
    Settings settingsBlock {};
    std::vector<PartState> dataParts, rhythmParts;
    PartState settingsPart { settingsSize };
    std::vector<uint32_t> doubtCounts;
    std::map<int, uint8_t> selectionsOwed;
    std::optional<PartRef> out;
    int outAnnounce = 0;
    uint64_t outUpTo = 0;
};
