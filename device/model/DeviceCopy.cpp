/*
 * Keeps the program's local copy of every pattern's data and rhythm parts and of the pad and MIDI
 * settings block, and tracks for each part whether it was loaded, which edits are pending and
 * which announces still owe an upload. Edits write the local bytes, record the changed range in
 * the part's model and queue an announce; due and startUpload then pick a part to send, and
 * exactly one of uploadTaken, uploadRefused, uploadUnanswered or uploadNotSent settles it. Bytes
 * read from the device enter through fromDevice, deviceWrote and deviceConfirmed. Instrument
 * selections can be held as owed until selectionSettled sees them sent. A recursive mutex guards
 * all state, so the locking methods can call each other.
 */
#include "DeviceCopy.h"

#include <algorithm>
#include <cstring>

namespace
{
// The sequencer's events change together, and only through step notes: the window never
// writes them, and an upload carries them as the device last sent them.
const EditedPart::Field eventList { offsetof (_RHYTHM_PATTERN_VER2, events), sizeof (_RHYTHM_PATTERN_VER2::events) };

// Formats a field as a byte range for describe: offset 4 and width 3 give "4-6", while a one-byte
// field at 4 gives just "4".
std::string span (const EditedPart::Field& f)
{
    return std::to_string (f.offset) + (f.width > 1 ? "-" + std::to_string (f.offset + f.width - 1) : std::string());
}
} // namespace

DeviceCopy::DeviceCopy()
    : records (makePatternStore()),
      dataParts ((size_t) patternCount, PartState (sizeof (_DATA_PATTERN_BODY))),
      rhythmParts ((size_t) patternCount, PartState (sizeof (_RHYTHM_PATTERN_VER2), { eventList })),
      doubtCounts ((size_t) patternCount, 0)
{
}

size_t DeviceCopy::sizeOf (CopyPart part)
{
    switch (part)
    {
        case CopyPart::data: return sizeof (_DATA_PATTERN_BODY);
        case CopyPart::rhythm: return sizeof (_RHYTHM_PATTERN_VER2);
        case CopyPart::settings: return settingsSize;
    }
    // Reached only for a CopyPart value not listed above; a size of 0 makes edit and deviceWrote
    // reject every offset.
    return 0;
}

bool DeviceCopy::valid (PartRef part) const
{
    // The settings block exists once, so only pattern 0 names it; data and rhythm parts need 0 <=
    // pattern < patternCount.
    return part.part == CopyPart::settings ? part.pattern == 0 : part.pattern >= 0 && part.pattern < patternCount;
}

DeviceCopy::PartState& DeviceCopy::state (PartRef part)
{
    return const_cast<PartState&> (static_cast<const DeviceCopy&> (*this).state (part));
}

const DeviceCopy::PartState& DeviceCopy::state (PartRef part) const
{
    if (part.part == CopyPart::settings)
        return settingsPart;
    // The index goes through clampPattern rather than valid, so callers that need the exact part
    // check valid first.
    const auto i = (size_t) clampPattern (part.pattern);
    return part.part == CopyPart::data ? dataParts[i] : rhythmParts[i];
}

uint8_t* DeviceCopy::bytes (PartRef part) { return const_cast<uint8_t*> (static_cast<const DeviceCopy&> (*this).bytes (part)); }

const uint8_t* DeviceCopy::bytes (PartRef part) const
{
    if (part.part == CopyPart::settings)
        return settingsBlock.data();
    const auto& r = records[(size_t) clampPattern (part.pattern)];
    return part.part == CopyPart::data ? bytesOf (r.data) : bytesOf (r.rhythm);
}

//==============================================================================
EditResult DeviceCopy::edit (PartRef part, size_t offset, const uint8_t* value, size_t width, int announce)
{
    // Comparing width against size minus offset, after offset is known to be below size, cannot
    // overflow: with size 100, offset 98 and width 3, 3 > 2 rejects the edit.
    if (! valid (part) || width == 0 || value == nullptr || offset >= sizeOf (part.part) || width > sizeOf (part.part) - offset)
        return EditResult::outside;
    // Any overlap with the event list is refused, even an edit that touches a single byte of it.
    if (part.part == CopyPart::rhythm && offset < eventList.offset + eventList.width && eventList.offset < offset + width)
        return EditResult::eventList;

    std::lock_guard<std::recursive_mutex> l (mutex);
    auto& s = state (part);
    if (! s.everLoaded)
        return EditResult::notLoaded;
    auto* at = bytes (part) + offset;
    // Writing identical bytes queues no announce and leaves tries alone.
    if (std::memcmp (at, value, width) == 0)
        return EditResult::unchanged;
    std::memcpy (at, value, width);
    s.model.edit (bytes (part), offset, width);
    if (part.part != CopyPart::data)
        announce = part.part == CopyPart::rhythm ? patternSettingsAnnounce : 0;
    // Each announce is queued once, so repeated edits of one kind ask for a single upload.
    if (std::find (s.announces.begin(), s.announces.end(), announce) == s.announces.end())
        s.announces.push_back (announce);
    // The user asked again: the part's tries start afresh.
    s.tries = 0;
    return EditResult::edited;
}

// Queues an upload with the same announce rules as edit but changes no bytes, and unlike edit it
// does not require the part to have been loaded.
void DeviceCopy::askUpload (PartRef part, int announce)
{
    if (! valid (part))
        return;
    std::lock_guard<std::recursive_mutex> l (mutex);
    auto& s = state (part);
    if (part.part != CopyPart::data)
        announce = part.part == CopyPart::rhythm ? patternSettingsAnnounce : 0;
    if (std::find (s.announces.begin(), s.announces.end(), announce) == s.announces.end())
        s.announces.push_back (announce);
    s.tries = 0;
}

const PatternRecord DeviceCopy::record (int pattern) const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    return records[(size_t) clampPattern (pattern)];
}

const DeviceCopy::Settings DeviceCopy::settings() const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    return settingsBlock;
}

bool DeviceCopy::hasBeenLoaded (PartRef part) const
{
    if (! valid (part))
        return false;
    std::lock_guard<std::recursive_mutex> l (mutex);
    return state (part).everLoaded;
}

bool DeviceCopy::isKnown (PartRef part) const
{
    if (! valid (part))
        return false;
    std::lock_guard<std::recursive_mutex> l (mutex);
    return state (part).model.isKnown();
}

bool DeviceCopy::isPatternLoaded (int pattern) const
{
    if (pattern < 0 || pattern >= patternCount)
        return false;
    std::lock_guard<std::recursive_mutex> l (mutex);
    // A record cleared to zero counts as never loaded, whatever brought it there.
    return dataParts[(size_t) pattern].model.isKnown() && rhythmParts[(size_t) pattern].model.isKnown()
           && isPatternRecordLoaded (records[(size_t) pattern]);
}

//==============================================================================
bool DeviceCopy::dueLocked (PartRef part, const PartState& s) const
{
    return ! s.announces.empty() && s.tries < triesPerConnection && ! (out && *out == part);
}

std::vector<PartRef> DeviceCopy::due() const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    std::vector<PartRef> parts;
    // Within each pattern the rhythm part is listed before the data part, and the settings block
    // comes last.
    for (int p = 0; p < patternCount; ++p)
        for (auto which : { CopyPart::rhythm, CopyPart::data })
            if (const PartRef ref { which, p }; dueLocked (ref, state (ref)))
                parts.push_back (ref);
    if (dueLocked (PartRef::settings(), settingsPart))
        parts.push_back (PartRef::settings());
    return parts;
}

bool DeviceCopy::isDue (PartRef part) const
{
    if (! valid (part))
        return false;
    std::lock_guard<std::recursive_mutex> l (mutex);
    return dueLocked (part, state (part));
}

bool DeviceCopy::hasPendingEdits() const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    // A part with edits but no announces, or with announces whose tries ran out, still counts as
    // pending here.
    auto pending = [] (const PartState& s) { return s.model.hasEdits() || ! s.announces.empty(); };
    return pending (settingsPart) || std::any_of (dataParts.begin(), dataParts.end(), pending)
           || std::any_of (rhythmParts.begin(), rhythmParts.end(), pending);
}

std::optional<int> DeviceCopy::nextAnnounce (PartRef part) const
{
    if (! valid (part))
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> l (mutex);
    const auto& s = state (part);
    if (! dueLocked (part, s))
        return std::nullopt;
    // The oldest queued announce goes first; uploadUnanswered and uploadNotSent put a failed one
    // back in front.
    return s.announces.front();
}

bool DeviceCopy::outCarriesEverything (PartRef part, int announce) const
{
    if (! valid (part))
        return false;
    std::lock_guard<std::recursive_mutex> l (mutex);
    if (! out || *out != part)
        return false;
    if (part.part != CopyPart::data)
        announce = part.part == CopyPart::rhythm ? patternSettingsAnnounce : 0;
    const auto& edits = state (part).model.edits();
    // Announces are normalised as in edit. The outgoing upload covers everything only if no edit
    // recorded after it started, one with order above outUpTo, exists.
    return outAnnounce == announce
           && std::none_of (edits.begin(), edits.end(), [this] (const EditedPart::Edit& e) { return e.order > outUpTo; });
}

std::optional<DeviceCopy::Outgoing> DeviceCopy::startUpload (PartRef part)
{
    if (! valid (part))
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> l (mutex);
    auto& s = state (part);
    if (! dueLocked (part, s))
        return std::nullopt;
    // The model builds the upload from the current bytes, and its upTo marks the last edit that
    // upload includes.
    Outgoing o { part, s.announces.front(), s.model.startUpload (bytes (part)) };
    // Edits made from here on owe an upload of their own, after this one.
    s.announces.erase (s.announces.begin());
    // Only one outgoing part is tracked; a new start replaces the previous record.
    out = part;
    outAnnounce = o.announce;
    outUpTo = o.upload.upTo;
    return o;
}

// Takes no lock of its own and relies on the caller's. It clears the outgoing mark only when it
// still names this part, so a later upload of another part stays marked.
void DeviceCopy::ended (const Outgoing& o)
{
    if (out && *out == o.part)
        out.reset();
}

void DeviceCopy::uploadTaken (const Outgoing& o)
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    ended (o);
    auto& s = state (o.part);
    s.model.uploadTaken (o.upload);
    // A delivered upload resets tries, so the part may be sent again at once if more edits came
    // meanwhile.
    s.tries = 0;
}

std::vector<DeviceCopy::Field> DeviceCopy::uploadRefused (const Outgoing& o)
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    ended (o);
    auto& s = state (o.part);
    s.tries = 0;
    // The model reports which fields the device refused, reading them from the current local
    // bytes.
    return s.model.uploadRefused (o.upload, bytes (o.part));
}

bool DeviceCopy::uploadUnanswered (const Outgoing& o, bool mayHaveArrived)
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    ended (o);
    auto& s = state (o.part);
    if (mayHaveArrived)
        s.model.uploadUnanswered();
    // Its announce is owed again, first; edits stay, to go out over a fresh download.
    if (std::find (s.announces.begin(), s.announces.end(), o.announce) == s.announces.end())
        s.announces.insert (s.announces.begin(), o.announce);
    // Returns true only on the try that reaches the limit, not on later calls, so the caller sees
    // the exhaustion once.
    return ++s.tries == triesPerConnection;
}

void DeviceCopy::uploadNotSent (const Outgoing& o)
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    ended (o);
    auto& s = state (o.part);
    // An upload that never left puts its announce back without spending a try.
    if (std::find (s.announces.begin(), s.announces.end(), o.announce) == s.announces.end())
        s.announces.insert (s.announces.begin(), o.announce);
}

// Resets every part's tries, so parts stopped at the limit become due again.
void DeviceCopy::forgiveTries()
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    for (auto& s : dataParts)
        s.tries = 0;
    for (auto& s : rhythmParts)
        s.tries = 0;
    settingsPart.tries = 0;
}

std::string DeviceCopy::describe (PartRef part, const std::vector<Field>& fields)
{
    std::string line = part.part == CopyPart::settings
                           ? std::string ("pad and MIDI settings, bytes")
                           : "pattern " + std::to_string (part.pattern + 1)
                                 + (part.part == CopyPart::data ? ", data part bytes" : ", rhythm part bytes");
    for (const auto& f : fields)
        line += " " + span (f);
    return line;
}

std::vector<DeviceCopy::Field> DeviceCopy::pendingFields (PartRef part) const
{
    std::vector<Field> fields;
    if (! valid (part))
        return fields;
    std::lock_guard<std::recursive_mutex> l (mutex);
    for (const auto& e : state (part).model.edits())
        fields.push_back (e.field);
    return fields;
}

std::vector<std::string> DeviceCopy::describePending() const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    std::vector<std::string> lines;
    auto add = [&] (PartRef ref) {
        const auto& s = state (ref);
        // Only parts with recorded edits get a line; an announce queued by askUpload alone does
        // not.
        if (! s.model.hasEdits())
            return;
        std::vector<Field> fields;
        for (const auto& e : s.model.edits())
            fields.push_back (e.field);
        lines.push_back (describe (ref, fields));
    };
    for (int p = 0; p < patternCount; ++p)
    {
        add (PartRef::data (p));
        add (PartRef::rhythm (p));
    }
    add (PartRef::settings());
    return lines;
}

bool DeviceCopy::everyPendingEditIsOnItsWay() const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    auto onItsWay = [&] (PartRef ref) {
        const auto& s = state (ref);
        // A part with edits counts as handled when it is due, currently out, or has already used
        // all its tries for this connection.
        return ! s.model.hasEdits() || dueLocked (ref, s) || (out && *out == ref) || s.tries >= triesPerConnection;
    };
    for (int p = 0; p < patternCount; ++p)
        if (! onItsWay (PartRef::data (p)) || ! onItsWay (PartRef::rhythm (p)))
            return false;
    return onItsWay (PartRef::settings());
}

//==============================================================================
void DeviceCopy::fromDevice (PartRef part, const uint8_t* deviceBytes)
{
    if (! valid (part) || deviceBytes == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> l (mutex);
    auto& s = state (part);
    // The model receives both the device's bytes and the local copy to update.
    s.model.fromDevice (deviceBytes, bytes (part));
    s.everLoaded = true;
    // A selection on its way goes out in its own exchange: the copy keeps it meanwhile.
    if (part.part == CopyPart::data)
        if (const auto owed = selectionsOwed.find (part.pattern); owed != selectionsOwed.end())
            records[(size_t) part.pattern].data.selectedInstrument = owed->second;
}

void DeviceCopy::deviceWrote (PartRef part, size_t offset, const uint8_t* value, size_t width)
{
    if (! valid (part) || offset >= sizeOf (part.part) || width > sizeOf (part.part) - offset)
        return;
    std::lock_guard<std::recursive_mutex> l (mutex);
    auto& s = state (part);
    s.model.deviceWrote (offset, value, width);
    auto* copy = bytes (part);
    // Each byte is copied only where no pending edit covers it, so device changes show without
    // overwriting the user's unsent edits.
    for (size_t i = 0; i < width; ++i)
    {
        const auto at = offset + i;
        const bool edited = std::any_of (s.model.edits().begin(), s.model.edits().end(), [at] (const EditedPart::Edit& e) {
            return at >= e.field.offset && at < e.field.offset + e.field.width;
        });
        if (! edited)
            copy[at] = value[i];
    }
}

void DeviceCopy::deviceConfirmed (PartRef part, size_t offset, const uint8_t* value, size_t width)
{
    if (! valid (part))
        return;
    std::lock_guard<std::recursive_mutex> l (mutex);
    // Updates only the model's view of the device, leaving the local copy unchanged.
    state (part).model.deviceWrote (offset, value, width);
}

std::optional<uint8_t> DeviceCopy::confirmedByte (PartRef part, size_t offset) const
{
    if (! valid (part) || offset >= sizeOf (part.part))
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> l (mutex);
    const auto* image = state (part).model.confirmed();
    // Returns nothing while the model holds no confirmed image of the device.
    if (image == nullptr)
        return std::nullopt;
    return image[offset];
}

void DeviceCopy::doubt (int pattern)
{
    if (pattern < 0 || pattern >= patternCount)
        return;
    std::lock_guard<std::recursive_mutex> l (mutex);
    dataParts[(size_t) pattern].model.forget();
    rhythmParts[(size_t) pattern].model.forget();
    // Counts doubts per pattern, so a caller can compare doubts before and after an exchange to
    // see whether the pattern was doubted meanwhile.
    ++doubtCounts[(size_t) pattern];
}

uint32_t DeviceCopy::doubts (int pattern) const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    return doubtCounts[(size_t) clampPattern (pattern)];
}

void DeviceCopy::forgetDevice()
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    for (auto& s : dataParts)
        s.model.forget(), s.tries = 0;
    for (auto& s : rhythmParts)
        s.model.forget(), s.tries = 0;
    settingsPart.model.forget();
    settingsPart.tries = 0;
}

//==============================================================================
void DeviceCopy::select (int pattern, uint8_t instrument, bool owed)
{
    if (pattern < 0 || pattern >= patternCount)
        return;
    std::lock_guard<std::recursive_mutex> l (mutex);
    // The local record changes at once whether or not the selection is owed.
    records[(size_t) pattern].data.selectedInstrument = instrument;
    if (owed)
        selectionsOwed[pattern] = instrument;
}

std::optional<uint8_t> DeviceCopy::owedSelection (int pattern) const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    const auto owed = selectionsOwed.find (pattern);
    if (owed == selectionsOwed.end())
        return std::nullopt;
    return owed->second;
}

bool DeviceCopy::selectionSettled (int pattern, uint8_t sent)
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    const auto owed = selectionsOwed.find (pattern);
    if (owed == selectionsOwed.end())
        return true;
    // A different selection made after this one was sent stays owed and returns false.
    if (owed->second != sent)
        return false;
    selectionsOwed.erase (owed);
    return true;
}

void DeviceCopy::dropOwedSelection (int pattern)
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    selectionsOwed.erase (pattern);
}

std::vector<int> DeviceCopy::patternsWithOwedSelections() const
{
    std::lock_guard<std::recursive_mutex> l (mutex);
    std::vector<int> patterns;
    for (const auto& [p, _] : selectionsOwed)
        patterns.push_back (p);
    return patterns;
}
