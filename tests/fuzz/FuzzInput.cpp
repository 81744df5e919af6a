/*
 * Turns a fuzzer byte string into a FuzzPlan, and FuzzInputWriter builds such strings for the seed
 * corpus. A Reader hands out bytes, little-endian u16 values and repeat-filled buffers, and yields
 * 0 or nothing past the end, so decoding never fails. decodeFuzzInput reads the target and its
 * parameter, then reads either FuzzStep records for `several` or a loop of FuzzOp operations that
 * append messages to plan.messages in input order. The chunk operations share a running offset and
 * last length within the current block; an end marker resets both and moves to the next size from
 * fuzzPayloadSizes. Raw streams go through one concatenator whose Collector appends to the same
 * list.
 */
#include "FuzzInput.h"
#include "SevenBitPacking.h"
#include "ZarvoMessage.h"

// JUCE keeps this splitter among the native MIDI sources; one translation unit takes it in.
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <algorithm>

namespace
{
// Cursor over the fuzz input; pos never passes size, because byte advances only below size and
// bytes advances by at most what remains.
class Reader
{
public:
    Reader (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool atEnd() const noexcept { return pos >= size; }
    // At the end it returns 0 without moving, so atEnd stays true and every loop over the input
    // terminates.
    uint8_t byte() noexcept { return pos < size ? data[pos++] : 0; }
    // Low byte first, then reduced modulo limit + 1 to land in 0..limit: bytes 0x10 0x27 give
    // 10000, and with limit 4096 that is 10000 % 4097 = 1806; with limit 65535 the value passes
    // unchanged.
    size_t u16 (size_t limit) noexcept
    {
        const size_t lo = byte();
        return (lo | ((size_t) byte() << 8)) % (limit + 1);
    }
    std::vector<uint8_t> bytes (size_t n)
    {
        // Clamps n to the bytes that remain, so a length that runs past the input yields a shorter
        // vector.
        const auto available = std::min (n, size - std::min (pos, size));
        std::vector<uint8_t> out (data + pos, data + pos + available);
        pos += available;
        return out;
    }
    // n source bytes, repeated to fill length bytes (zeros when there are none).
    std::vector<uint8_t> filled (size_t length)
    {
        const auto source = bytes (byte());
        std::vector<uint8_t> out (length, 0);
        // The source length comes from one byte (0 to 255), whatever length is asked: length 10
        // with source {1, 2, 3} gives 1 2 3 1 2 3 1 2 3 1.
        if (! source.empty())
            for (size_t i = 0; i < length; ++i)
                out[i] = source[i % source.size()];
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// The resize must come first, since packSevenBit writes into the body's own storage after the
// bytes already there.
void appendPacked (SysexBody& body, const std::vector<uint8_t>& data)
{
    const auto start = body.size();
    body.resize (start + packedSize ((uint32_t) data.size()));
    packSevenBit (body.data() + start, data.data(), (uint32_t) data.size());
}

// The offset and length fields are taken as given and never checked against the data that follows
// them.
SysexBody chunkBody (uint8_t o0, uint8_t o1, uint8_t o2, uint8_t l0, uint8_t l1, const std::vector<uint8_t>& data)
{
    auto body = ZarvoSysex::command (ZarvoSysex::dataChunk, { o0, o1, o2, l0, l1 });
    appendPacked (body, data);
    return body;
}

// Receives the complete messages the concatenator splits out and appends them to the plan's list
// in arrival order.
struct Collector
{
    std::vector<juce::MidiMessage>& out;
    void handleIncomingMidiMessage (void*, const juce::MidiMessage& message) { out.push_back (message); }
    // The device object takes only whole messages.
    void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}
};

SysexBody report (uint8_t kind, uint8_t a, uint8_t b)
{
    using namespace ZarvoSysex;
    // a and b are used whatever their values; only disconnect and list-changed look at a.
    switch (kind % 6)
    {
        case 0: return command (position, { a, b });
        case 1: return command (currentPattern, { a, b });
        case 2: return command (selectInstrument, { a });
        case 3: return command (transport, { a });
        // A goodbye costs a whole new connection afterwards, and a changed list both audio lists
        // again: only on purpose, not by any byte.
        case 4: return a == disconnect ? sysexDisconnect : command (transport, { a });
        // kind % 6 == 5.
        default: return a == updateActiveAudioList ? sysexUpdateActiveAudioList : command (position, { a, b });
    }
}
} // namespace

const char* fuzzTargetName (FuzzTarget target)
{
    static const char* const names[] = { "none", "identity", "connect", "announce", "rhythm-download",
                                         "data-download", "pattern-names", "audio-list", "active-audio-list",
                                         "effects", "settings", "settings-upload", "data-upload", "rhythm-upload",
                                         "step-note", "follow-up", "several" };
    // Keeps the table as long as the enum, so a target added without a name fails to compile.
    static_assert (std::size (names) == (size_t) FuzzTarget::count);
    // The modulo keeps an out-of-range cast value inside the table.
    return names[(size_t) target % (size_t) FuzzTarget::count];
}

uint32_t fuzzPayloadSize (FuzzTarget target)
{
    switch (target)
    {
        case FuzzTarget::rhythmDownload: case FuzzTarget::stepNote: case FuzzTarget::rhythmUpload: return 9236;
        case FuzzTarget::dataDownload: case FuzzTarget::dataUpload: case FuzzTarget::announce: return 5440;
        case FuzzTarget::patternNames: return 6144;
        case FuzzTarget::audioList: return 49000;
        case FuzzTarget::activeAudioList: return 20000;
        case FuzzTarget::effects: return 66;
        case FuzzTarget::settings: case FuzzTarget::settingsUpload: return 191;
        default: return 0;
    }
}

std::vector<uint32_t> fuzzPayloadSizes (FuzzTarget target)
{
    // A pattern load carries two blocks, the rhythm part and then the data part.
    if (target == FuzzTarget::rhythmDownload)
        return { 9236, 5440 };
    // Every other target gets one block of at least 1024, so targets of size 0, effects (66) or
    // settings (191) still give nextChunk a {1024} block.
    return { std::max<uint32_t> (fuzzPayloadSize (target), 1024) };
}

FuzzPlan decodeFuzzInput (const uint8_t* data, size_t size, const std::vector<SysexBody>& replies)
{
    Reader in (data, size);
    FuzzPlan plan;
    const auto first = in.byte();
    constexpr auto targets = (uint8_t) FuzzTarget::count;
    plan.target = (FuzzTarget) (first % targets);
    plan.param = in.byte();
    // The parity of first / count adds 256: with 17 targets, first = 20 arms announce (20 % 17 =
    // 3), 20 / 17 = 1 is odd, and param 100 gives pattern 356; 300 + 256 = 556 would wrap to 172.
    plan.pattern = (uint16_t) ((plan.param + 256 * ((first / targets) & 1)) % 384);

    if (plan.target == FuzzTarget::several)
    {
        // Each step takes four bytes; a step cut short by the end of the input gets zeros for its
        // missing fields.
        while (! in.atEnd())
        {
            FuzzStep step;
            step.kind = (FuzzStep::Kind) (in.byte() % (uint8_t) FuzzStep::Kind::count);
            step.a = (uint16_t) in.u16 (65535);
            step.b = in.byte();
            plan.steps.push_back (step);
        }
        return plan;
    }

    auto& out = plan.messages;
    auto add = [&out] (const SysexBody& body) { out.push_back (ZarvoMessage::sysexOf (body)); };
    // An end marker ends a block: the chunks after it belong to the next one.
    const auto blocks = fuzzPayloadSizes (plan.target);
    size_t block = 0;
    uint32_t blockSize = blocks[0];
    uint32_t runningOffset = 0, lastLength = 0;
    // One concatenator serves every stream operation of this input.
    juce::MidiDataConcatenator concatenator (256);
    Collector collector { out };

    while (! in.atEnd())
    {
        // FuzzOp::count is never produced by the modulo; its case only completes the switch.
        switch ((FuzzOp) (in.byte() % (uint8_t) FuzzOp::count))
        {
            case FuzzOp::sysex:
                add (in.bytes (in.u16 (4096)));
                break;

            case FuzzOp::command:
            {
                const auto commandByte = in.byte();
                auto body = ZarvoSysex::command (commandByte);
                // At most 63 bytes follow the command.
                const auto rest = in.bytes (in.byte() % 64);
                body.insert (body.end(), rest.begin(), rest.end());
                add (body);
                break;
            }

            case FuzzOp::nextChunk:
            {
                const auto d = in.byte();
                // d != 0 gives 8 to 2040 bytes; d = 0 gives what remains of the block, capped at
                // 1024: block 5440 at offset 5120 gives min (1024, 320) = 320, and an offset at or
                // past the block end gives 0.
                const uint32_t length = d != 0 ? d * 8u
                                               : std::min<uint32_t> (1024, blockSize - std::min (runningOffset, blockSize));
                const auto o = runningOffset;
                // The offset is split into three 7-bit fields, low first, and the length into two:
                // offset 5120 = 40 × 128 becomes 0x00 0x28 0x00, and length 320 becomes 0x40 0x02.
                add (chunkBody ((uint8_t) (o & 0x7F), (uint8_t) ((o >> 7) & 0x7F), (uint8_t) ((o >> 14) & 0x7F),
                                (uint8_t) (length & 0x7F), (uint8_t) ((length >> 7) & 0x7F), in.filled (length)));
                // runningOffset is not capped at the block size, so d chunks can run past the
                // block's end.
                runningOffset += length;
                lastLength = length;
                break;
            }

            case FuzzOp::repeatChunk:
            {
                // The device sends a chunk again, as after a lost acknowledgement.
                const auto length = lastLength != 0 ? lastLength : std::min<uint32_t> (1024, blockSize);
                // Steps back by the last length, clamped at 0: after chunks of 1024 and 320 the
                // running offset is 1344, so the repeat is at 1024; offset and length stay
                // unchanged, so repeats can follow one another.
                const auto o = runningOffset - std::min (runningOffset, lastLength);
                add (chunkBody ((uint8_t) (o & 0x7F), (uint8_t) ((o >> 7) & 0x7F), (uint8_t) ((o >> 14) & 0x7F),
                                (uint8_t) (length & 0x7F), (uint8_t) ((length >> 7) & 0x7F), in.filled (length)));
                break;
            }

            case FuzzOp::chunk:
            {
                // All five fields are raw, and the data length is read separately (up to 2048), so
                // the chunk can contradict its own fields.
                const auto o0 = in.byte(), o1 = in.byte(), o2 = in.byte(), l0 = in.byte(), l1 = in.byte();
                const auto length = in.u16 (2048);
                add (chunkBody (o0, o1, o2, l0, l1, in.filled (length)));
                break;
            }

            case FuzzOp::endMarker:
                add (ZarvoSysex::sysexDataEnd);
                // Extra end markers stay on the last block: for a pattern load the first moves
                // from 9236 to 5440, and later ones keep 5440.
                block = std::min (block + 1, blocks.size() - 1);
                blockSize = blocks[block];
                runningOffset = 0;
                lastLength = 0;
                break;

            case FuzzOp::uploadDone:
                add (ZarvoSysex::sysexUploadDone);
                break;

            case FuzzOp::reply:
                add (ZarvoSysex::respondence (in.byte()));
                break;

            case FuzzOp::identity:
            {
                auto body = ZarvoSysex::identityReply;
                // Bytes 9 to 12 of the identity reply are replaced by input bytes, the four
                // version bytes.
                for (size_t i = 9; i < 13; ++i)
                    body[i] = in.byte();
                add (body);
                break;
            }

            case FuzzOp::settings:
            {
                const auto l0 = in.byte(), l1 = in.byte();
                // The length field l0 l1 comes from the input apart from the packed data, which
                // holds up to 512 bytes before packing.
                auto body = ZarvoSysex::command (ZarvoSysex::ringSettingsData, { 0x00, l0, l1 });
                appendPacked (body, in.filled (in.u16 (512)));
                add (body);
                break;
            }

            case FuzzOp::effects:
            {
                const auto l0 = in.byte(), l1 = in.byte();
                auto body = ZarvoSysex::command (ZarvoSysex::effectsReply, { 0x00, l0, l1 });
                // The effects data length is a single byte, up to 255.
                appendPacked (body, in.filled (in.byte()));
                add (body);
                break;
            }

            case FuzzOp::report:
            {
                const auto kind = in.byte(), a = in.byte(), b = in.byte();
                add (report (kind, a, b));
                break;
            }

            case FuzzOp::shortMessage:
            {
                // One to eight bytes, or a lone 0xF0 when the input has run out, built straight
                // into a MidiMessage without sysex framing or the concatenator.
                auto bytes = in.bytes (1 + in.byte() % 8);
                if (bytes.empty())
                    bytes.push_back (0xF0);
                out.emplace_back (bytes.data(), (int) bytes.size(), 0.0);
                break;
            }

            case FuzzOp::replay:
            {
                // Every argument is read even when there are no replies, so the bytes that follow
                // keep their meaning whatever replies holds.
                const auto index = in.byte();
                const auto cut = in.u16 (65535);
                const auto extra = in.bytes (in.byte());
                if (replies.empty())
                    break;
                auto body = replies[index % replies.size()];
                // cut 0 keeps the reply whole; otherwise its length becomes cut % (size + 1): a
                // 20-byte reply with cut 25 keeps 4 bytes, and cut 21 empties it.
                if (cut != 0)
                    body.resize (cut % (body.size() + 1));
                body.insert (body.end(), extra.begin(), extra.end());
                add (body);
                break;
            }

            case FuzzOp::stream:
            {
                const auto bytes = in.bytes (in.u16 (4096));
                // Empty reads are not pushed.
                if (! bytes.empty())
                    concatenator.pushMidiData (bytes.data(), (int) bytes.size(), 0.0, (void*) nullptr, collector);
                break;
            }

            case FuzzOp::count:
                break;
        }
    }
    return plan;
}

//==============================================================================
FuzzInputWriter::FuzzInputWriter (FuzzTarget target, uint8_t param) : out { (uint8_t) target, param } {}

// Mirrors the decoder's pattern rule: pattern 300 writes param 44 and a first byte of target + 17,
// which decodes with odd parity to 44 + 256 = 300.
FuzzInputWriter FuzzInputWriter::aboutPattern (FuzzTarget target, uint16_t pattern)
{
    FuzzInputWriter w (target, (uint8_t) (pattern & 0xFF));
    if (pattern >= 256)
        w.out[0] = (uint8_t) ((uint8_t) target + (uint8_t) FuzzTarget::count);
    return w;
}

// Four bytes in the order the `several` loop reads them: kind, a low, a high, b.
FuzzInputWriter& FuzzInputWriter::step (FuzzStep::Kind kind, uint16_t a, uint8_t b)
{
    out.push_back ((uint8_t) kind);
    u16 (a);
    out.push_back (b);
    return *this;
}

// Low byte first, as Reader::u16 reads; only the low 16 bits of value are kept.
void FuzzInputWriter::u16 (size_t value)
{
    out.push_back ((uint8_t) (value & 0xFF));
    out.push_back ((uint8_t) (value >> 8));
}

FuzzInputWriter& FuzzInputWriter::sysex (const SysexBody& body)
{
    out.push_back ((uint8_t) FuzzOp::sysex);
    // The decoder takes this length modulo 4097, so only bodies of up to 4096 bytes decode as
    // written; stream below has the same bound.
    u16 (body.size());
    out.insert (out.end(), body.begin(), body.end());
    return *this;
}

FuzzInputWriter& FuzzInputWriter::stream (const std::vector<uint8_t>& bytes)
{
    out.push_back ((uint8_t) FuzzOp::stream);
    u16 (bytes.size());
    out.insert (out.end(), bytes.begin(), bytes.end());
    return *this;
}

FuzzInputWriter& FuzzInputWriter::shortMessage (const std::vector<uint8_t>& bytes)
{
    out.push_back ((uint8_t) FuzzOp::shortMessage);
    // The decoder reads 1 + n % 8, so bytes must hold 1 to 8 entries: three bytes are written as
    // 2.
    out.push_back ((uint8_t) (bytes.size() - 1));
    out.insert (out.end(), bytes.begin(), bytes.end());
    return *this;
}

// Writes the op byte and its arguments as they stand; the caller lays them out as the op expects.
FuzzInputWriter& FuzzInputWriter::op (FuzzOp op, const std::vector<uint8_t>& arguments)
{
    out.push_back ((uint8_t) op);
    out.insert (out.end(), arguments.begin(), arguments.end());
    return *this;
}
