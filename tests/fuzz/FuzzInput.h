#pragma once

#include "ZarvoSysex.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>
#include <vector>

// The fuzzer's input format.
//
// Byte 0 names the exchange to arm before the rest arrives (FuzzTarget, modulo their count),
// byte 1 is its parameter (a pattern index, a part, an instrument). The pattern an exchange is
// about is byte 1, plus 256 when byte 0 divided by the number of targets is odd, modulo 384.
// The rest is a sequence of operations, each an operation byte (FuzzOp, modulo their count) and
// its arguments; every read past the end gives 0, so any byte string is an input. Each operation
// yields the messages the device object receives, in order: structured ones are built here as
// the device would send them (with any field value), raw byte streams go through JUCE's
// MidiDataConcatenator, the splitting that the ALSA input does.
//
// The target `several` reads the rest as steps instead (FuzzStep, each a kind byte, a u16 and a
// byte): picks, edits (through the device object's one edit call), uploads, step notes, sound
// choices, selections and settings edits made as the window makes them, the device's own reports, and when the device holds back or lets
// go its answers. Nothing is fed in the device's place: the emulated device answers everything.

enum class FuzzTarget : uint8_t
{
    none,
    identity,         // a new connection, held at the identity request
    connect,          // a new connection, held at the connect command
    announce,         // setOscillator
    rhythmDownload,   // requestPattern, at its rhythm part
    dataDownload,     // requestPattern, at its data part
    patternNames,
    audioList,
    activeAudioList,
    effects,
    settings,
    settingsUpload,   // the upload of an edit of one of the settings block's device-wide bytes
    dataUpload,
    rhythmUpload,
    stepNote,         // the rhythm part the device answers a step note with
    followUp,         // a selection or an edit command, whose reply starts a follow-up
    several,          // steps, several exchanges at once, the device answering
    count
};

const char* fuzzTargetName (FuzzTarget target);

enum class FuzzOp : uint8_t
{
    sysex,        // u16 length, body bytes: F0 body F7, any bytes
    command,      // command byte, n, n bytes: manufacturerId 00 70 63 command ...
    nextChunk,    // d, n, n source bytes: the chunk at the running offset, d x 8 bytes long
                  // (d = 0: up to 1024, to the end of the armed block), its fields consistent
    chunk,        // o0 o1 o2 l0 l1 as given, u16 data length, n, n source bytes
    endMarker,
    uploadDone,
    reply,        // status: the generic reply
    identity,     // four version bytes
    settings,     // l0 l1, u16 data length, n, n source bytes
    effects,      // l0 l1, data length, n, n source bytes
    report,       // kind, a, b: position, current pattern, selection, transport, disconnect and list
                  // changed (these two when a is their command byte)
    shortMessage, // n (1-8), n bytes as one message, as it stands
    replay,       // index, u16 cut, n, n bytes: a recorded reply, cut short and/or made longer
    stream,       // u16 length, bytes through the concatenator
    repeatChunk,  // n, n source bytes: the last nextChunk's offset and length again, new data
    count
};

struct FuzzStep
{
    enum class Kind : uint8_t
    {
        pick,              // a: the pattern the user picks
        reportPattern,     // a: the device's user switches pattern
        reportSelection,   // b: the device's user selects an instrument
        reportPosition,    // a: play position (the harness's listener throws on some)
        editData,          // a: offset in the data part (a & 0x7FFF), b: the new byte of the field the window
                           // edits there (or next); a & 0x8000: dragged through another value first
        editRhythm,        // a: offset in the rhythm part, b: the new byte; as editData
        stepNote,          // a: start, b: note and instrument
        soundChoice,       // a: the sound number for the selected instrument
        selectInstrument,  // b
        editSettings,      // a: offset in the settings block, b: the new byte (within what the overlay's list holds)
        hold,              // the device holds back its answers from here
        release,           // b % 4 + 1 answers held back go out
        releaseAll,        // the device answers again
        waitForDevice,     // until the device received b % 4 + 1 more messages (bounded)
        settle,            // until the link is at rest
        busyOnce,          // b: the device answers the next request of a kind busy, once
        upload,            // b: the current record's data part (announcing part b / 2) or rhythm part goes up,
                           // asked without an edit
        editSound,         // the sound number of instrument b % 33 becomes a (a 16-bit field); b & 0x80:
                           // dragged through another value first
        failOnce,          // a: a kind of request and a status; b: how many of that kind pass first
                           // (b % 4) and how it fails (answers the status, goes silent or says goodbye
                           // after b / 16 % 3 answers)
        settingsReply,     // a: the next settings reply is short or long (packed bytes or length field); then fetched
        listReply,         // a: the next download of a list ends early or loses a chunk; then fetched
        unplug,            // the device's ports vanish; the port scan notices
        plugIn,            // they come back; the port scan notices
        goodbye,           // the device says goodbye on its own
        reconnect,         // the user connects again (the connection runs on while the next steps do)
        quit,              // the program quits with what is pending, then the user starts it again
        offlineEdit,       // a, b: the device's own user changes a byte while no editor is connected
        count
    };
    Kind kind = Kind::pick;
    uint16_t a = 0;
    uint8_t b = 0;
};

struct FuzzPlan
{
    FuzzTarget target = FuzzTarget::none;
    uint8_t param = 0;
    uint16_t pattern = 0;   // 0 to 383
    std::vector<juce::MidiMessage> messages;
    std::vector<FuzzStep> steps;   // the target `several` only
};

// The size of the block that the target's exchange carries (0 when it carries none).
uint32_t fuzzPayloadSize (FuzzTarget target);
// The blocks its exchange carries, in order (a pattern load: the rhythm part, then the data part).
std::vector<uint32_t> fuzzPayloadSizes (FuzzTarget target);

// replies: what the emulated device sent in a normal connection, for the replay operation.
FuzzPlan decodeFuzzInput (const uint8_t* data, size_t size, const std::vector<SysexBody>& replies);

// Writes inputs in the same format, for the seed corpus.
class FuzzInputWriter
{
public:
    FuzzInputWriter (FuzzTarget target, uint8_t param);
    // An input whose exchange is about the given pattern (0 to 383).
    static FuzzInputWriter aboutPattern (FuzzTarget target, uint16_t pattern);

    FuzzInputWriter& sysex (const SysexBody& body);
    FuzzInputWriter& stream (const std::vector<uint8_t>& bytes);
    FuzzInputWriter& shortMessage (const std::vector<uint8_t>& bytes);
    FuzzInputWriter& op (FuzzOp op, const std::vector<uint8_t>& arguments);
    FuzzInputWriter& step (FuzzStep::Kind kind, uint16_t a = 0, uint8_t b = 0);

    const std::vector<uint8_t>& bytes() const noexcept { return out; }

private:
    void u16 (size_t value);
    std::vector<uint8_t> out;
};
