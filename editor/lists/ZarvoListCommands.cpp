/*
 * Turns list edits into 7-bit command bodies and passes them to the device object. Each build
 * function checks its indices and returns an empty body when one is out of range, and sendIfBuilt
 * drops such a body, so sendEditCommand never sees it. Pattern indices travel as two 7-bit bytes,
 * instrument indices as one byte, and pattern names as ASCII zero-padded to a fixed length.
 */
#include "ZarvoListCommands.h"

#include "PatternRecord.h"
#include "Zarvo.h"
#include "ZarvoSysex.h"

namespace
{
bool validPattern (int p) { return p >= 0 && p < PatternLimits::patternCount; }
bool validInstrument (int i) { return i >= 0 && i < PatternLimits::instrumentCount; }

uint8_t low7 (int v) { return (uint8_t) (v & 0x7F); }
// Pattern 300 travels as low7 = 44 and high7 = 2, since 2 × 128 + 44 = 300.
uint8_t high7 (int v) { return (uint8_t) ((v >> 7) & 0x7F); }

// The next code point of a UTF-8 string, or -1 for a malformed sequence (one byte consumed).
long nextCodePoint (const std::string& s, size_t& i)
{
    // The lead byte is consumed first, so a rejected sequence advances the index by exactly one
    // byte.
    const auto lead = (uint8_t) s[i++];
    if (lead < 0x80)
        return lead;

    int extra;
    long cp;
    if ((lead & 0xE0) == 0xC0)      { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else                            return -1;

    // A truncated sequence, or one whose continuation bytes lack the 10xxxxxx form, is rejected
    // without consuming them.
    if (i + (size_t) extra > s.size())
        return -1;
    for (int k = 0; k < extra; ++k)
        if ((((uint8_t) s[i + (size_t) k]) & 0xC0) != 0x80)
            return -1;
    // For C3 A9, the lead gives 0x03 with one extra byte; (0x03 << 6) | 0x29 = 0xE9, which
    // encodePatternName then sends as '?'.
    for (int k = 0; k < extra; ++k)
        cp = (cp << 6) | (((uint8_t) s[i++]) & 0x3F);
    return cp;
}
} // namespace

std::vector<uint8_t> encodePatternName (const std::string& utf8Name)
{
    std::vector<uint8_t> out;
    // Each decoded code point yields one byte, so the loop stops after 16 characters, not after 16
    // input bytes.
    for (size_t i = 0; i < utf8Name.size() && out.size() < maxPatternNameBytes;)
    {
        const auto cp = nextCodePoint (utf8Name, i);
        // The command carries 7-bit bytes: a letter beyond ASCII cannot travel and becomes '?'
        // rather than another letter. A zero would end the name; only the padding may be zero.
        const bool sendable = cp > 0 && cp < 0x80;
        out.push_back (sendable ? (uint8_t) cp : (uint8_t) '?');
    }
    return out;
}

std::vector<uint8_t> buildCopyPatternBody (int from, int to)
{
    if (! validPattern (from) || ! validPattern (to))
        return {};
    return ZarvoSysex::command (ZarvoSysex::copyPattern, { low7 (from), high7 (from), low7 (to), high7 (to) });
}

std::vector<uint8_t> buildErasePatternBody (int pattern)
{
    if (! validPattern (pattern))
        return {};
    return ZarvoSysex::command (ZarvoSysex::erasePattern, { low7 (pattern), high7 (pattern), 0, 0 });
}

std::vector<uint8_t> buildRenamePatternBody (int pattern, const std::string& utf8Name)
{
    if (! validPattern (pattern))
        return {};
    auto body = ZarvoSysex::command (ZarvoSysex::renamePattern, { low7 (pattern), high7 (pattern) });
    const auto name = encodePatternName (utf8Name);
    body.insert (body.end(), name.begin(), name.end());
    // Pads with zeros to the fixed length: a two-character name is followed by 14 zero bytes.
    body.resize (body.size() + maxPatternNameBytes - name.size(), 0);
    return body;
}

std::vector<uint8_t> buildCopyInstrumentBody (int from, int to)
{
    if (! validInstrument (from) || ! validInstrument (to))
        return {};
    return ZarvoSysex::command (ZarvoSysex::copyInstrument, { (uint8_t) from, (uint8_t) to });
}

std::vector<uint8_t> buildSwapInstrumentBody (int a, int b)
{
    if (! validInstrument (a) || ! validInstrument (b))
        return {};
    return ZarvoSysex::command (ZarvoSysex::swapInstruments, { (uint8_t) a, (uint8_t) b });
}

std::vector<uint8_t> buildEraseInstrumentBody (int instrument)
{
    if (! validInstrument (instrument))
        return {};
    return ZarvoSysex::command (ZarvoSysex::eraseInstrument, { (uint8_t) instrument, 0 });
}

namespace
{
// An instrument command acts on the current pattern; the device object then owes the reload
// of its data part and the instrument names.
constexpr int instrumentCommand = -1;

void sendIfBuilt (Zarvo& device, const std::vector<uint8_t>& body, int patternIndex)
{
    if (! body.empty())
        device.sendEditCommand (body, patternIndex);
}
} // namespace

void sendErasePattern (Zarvo& device, int pattern)
{
    sendIfBuilt (device, buildErasePatternBody (pattern), pattern);
}

void sendRenamePattern (Zarvo& device, int pattern, std::string name)
{
    sendIfBuilt (device, buildRenamePatternBody (pattern, name), pattern);
}

void sendCopyPattern (Zarvo& device, int from, int to)
{
    // The follow-up is owed for the target, the pattern that changes.
    sendIfBuilt (device, buildCopyPatternBody (from, to), to);
}

void sendSwapInstrument (Zarvo& device, int a, int b)
{
    sendIfBuilt (device, buildSwapInstrumentBody (a, b), instrumentCommand);
}

void sendEraseInstrument (Zarvo& device, int instrument)
{
    sendIfBuilt (device, buildEraseInstrumentBody (instrument), instrumentCommand);
}

void sendCopyInstrument (Zarvo& device, int from, int to)
{
    sendIfBuilt (device, buildCopyInstrumentBody (from, to), instrumentCommand);
}
