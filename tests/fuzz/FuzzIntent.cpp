/*
 * Records the edits the harness made and decides whether a byte the device holds, when it differs
 * from the last edit there, is accounted for. edit keeps only the latest Edit per block, pattern
 * and offset, numbered by a rising order counter and tagged with the current span and
 * connection-end count; writes to the selection byte are also listed as window selections. excused
 * tests an edit against collected error texts and quit lines, the emulator's write and selection
 * events, the device's offline edits and, for the selection byte, selections that crossed.
 * describe words a mismatch for a report.
 */
#include "FuzzIntent.h"
#include "PatternRecord.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Edits in the data block at this offset count as instrument selections.
constexpr size_t selectionByte = offsetof (_DATA_PATTERN_BODY, selectedInstrument);

const char* partName (FuzzIntent::Block block)
{
    return block == FuzzIntent::Block::data ? "data" : block == FuzzIntent::Block::rhythm ? "rhythm" : "settings";
}

// Whether a list of spans such as " 12 40-47 100" that follows `head` in the text covers offset.
bool spansCover (const std::string& text, const std::string& head, size_t offset)
{
    // Only the first place head appears is parsed.
    const auto at = text.find (head);
    if (at == std::string::npos)
        return false;
    const char* p = text.c_str() + at + head.size();
    // Spans are decimal numbers or from-to ranges split by spaces; any other character stops the
    // parse with false: " 12 40-47 100" covers offset 45 through 40-47.
    while (*p != '\0')
    {
        while (*p == ' ')
            ++p;
        char* end = nullptr;
        const auto from = std::strtoul (p, &end, 10);
        if (end == p)
            return false;
        auto to = from;
        p = end;
        if (*p == '-')
        {
            to = std::strtoul (p + 1, &end, 10);
            p = end;
        }
        if (offset >= from && offset <= to)
            return true;
    }
    return false;
}
} // namespace

void FuzzIntent::clear()
{
    *this = FuzzIntent();
}

// A later edit of the same byte replaces the earlier one, so only the last value per byte is
// checked.
void FuzzIntent::edit (Block block, int pattern, size_t offset, uint8_t value, uint64_t deviceMark, bool bySelection)
{
    Edit e;
    e.block = block;
    e.pattern = pattern;
    e.offset = offset;
    e.value = value;
    // Pre-incremented, so the first edit is 1; deviceEditedOffline stores the current count, so
    // afterOrder >= order means the offline change came after that edit.
    e.order = ++orders;
    e.deviceMark = deviceMark;
    e.span = span;
    e.bySelection = bySelection;
    e.connectionEndsBefore = connectionEnds;
    last[{ (int) block, pattern, offset }] = e;
    if (block == Block::data && offset == selectionByte)
        windowSelections.push_back ({ pattern, span });
}

// recordOffset is an offset in the whole record; excused compares it with the part base plus the
// edit's offset.
void FuzzIntent::deviceEditedOffline (int pattern, size_t recordOffset)
{
    offline.push_back ({ pattern, recordOffset, orders });
}

void FuzzIntent::addErrors (const std::vector<std::string>& texts)
{
    // Duplicates are dropped, and first-seen order is kept.
    for (auto& t : texts)
        if (std::find (errorTexts.begin(), errorTexts.end(), t) == errorTexts.end())
            errorTexts.push_back (t);
}

bool FuzzIntent::selectionsCrossed (int pattern) const
{
    // True when the device and the window both selected in the same pattern within the same span.
    for (auto& d : deviceSelections)
        if (d.first == pattern)
            for (auto& w : windowSelections)
                if (w.first == pattern && w.second == d.second)
                    return true;
    return false;
}

bool FuzzIntent::errorSays (const std::vector<std::string>& texts, const std::string& start)
{
    // rfind at position 0 is a prefix test.
    return std::any_of (texts.begin(), texts.end(), [&] (const std::string& t) { return t.rfind (start, 0) == 0; });
}

bool FuzzIntent::namedByError (const Edit& e) const
{
    // Error texts number patterns from 1, while describe prints the pattern as stored.
    const auto head = e.block == Block::settings
                          ? std::string ("Edit not taken by the device: pad and MIDI settings, bytes")
                          : "Edit not taken by the device: pattern " + std::to_string (e.pattern + 1) + ", " + partName (e.block) + " part bytes";
    return std::any_of (errorTexts.begin(), errorTexts.end(), [&] (const std::string& t) { return spansCover (t, head, e.offset); });
}

bool FuzzIntent::namedByQuit (const Edit& e) const
{
    const auto head = e.block == Block::settings ? std::string ("pad and MIDI settings, bytes")
                                                 : "pattern " + std::to_string (e.pattern + 1) + ", " + partName (e.block) + " part bytes";
    // A quit line must begin with head; an error text may hold it anywhere.
    return std::any_of (quitLines.begin(), quitLines.end(), [&] (const std::string& t) { return t.rfind (head, 0) == 0 && spansCover (t, head, e.offset); });
}

bool FuzzIntent::excused (const Edit& e, int held, const std::vector<ZarvoEmulatorCore::Event>& events) const
{
    using Kind = ZarvoEmulatorCore::Event::Kind;
    if (namedByQuit (e) || namedByError (e))
        return true;
    // Settings edits are excused only by being named in an error or quit line.
    if (e.block == Block::settings)
        return false;
    // Turns the part offset into a record offset and matches it against device writes covering
    // [offset, offset + width) whose number is at or past the edit's device mark.
    const size_t at = (e.block == Block::data ? PatternRecordOffset::dataPart : PatternRecordOffset::rhythmPart) + e.offset;
    for (auto& ev : events)
        if (ev.kind == Kind::wrote && ev.pattern == e.pattern && ev.number >= e.deviceMark && at >= ev.offset && at < ev.offset + ev.width)
            return true;
    for (auto& w : offline)
        if (w.pattern == e.pattern && w.afterOrder >= e.order && w.offset == at)
            return true;
    if (e.block == Block::data && e.offset == selectionByte)
    {
        if (selectionsCrossed (e.pattern))
            return true;
        // A later selection of the window in that pattern that was no intent, and went out.
        for (auto& u : untracked)
            if (u.pattern == e.pattern && u.afterOrder >= e.order && (int) u.value == held)
                return true;
        // A selection is also excused when an error begins with that phrase, or when any
        // connection ended after it was made.
        if (e.bySelection && (errorSays (errorTexts, "Error: instrument selection not") || connectionEnds > e.connectionEndsBefore))
            return true;
        // A selection acts on the pattern the device is on: one that its user's switch of pattern
        // crossed on the wire landed in the other pattern (the link fetches both again).
        if (e.bySelection && std::any_of (events.begin(), events.end(), [&] (const auto& ev) {
                return ev.kind == Kind::selected && ev.pattern != e.pattern && ev.status == e.value && ev.number >= e.deviceMark;
            }))
            return true;
    }
    return false;
}

std::string FuzzIntent::describe (const Edit& e, int held) const
{
    // Names the place, the edit's order and value, and what the device holds.
    std::string text = e.block == Block::settings ? std::string ("the settings block")
                                                  : "pattern " + std::to_string (e.pattern) + ", " + partName (e.block) + " part";
    text += ", byte " + std::to_string (e.offset) + ": edit " + std::to_string (e.order) + (e.bySelection ? " (a selection)" : "")
            + " wrote " + std::to_string (e.value) + ", the device holds " + std::to_string (held);
    return text;
}
