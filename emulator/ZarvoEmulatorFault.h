#pragma once

#include <cstdint>

// One scripted misbehaviour of the emulated device. It applies to requests whose command byte
// (the byte after manufacturerId 00 70 63) is `command`: the first `skip` of them are answered
// normally, the next `count` get the fault. Faults of a download (chunks, early end) apply to
// the download that the request starts, so a step note (10) carries them for its rhythm part.
struct ZarvoEmulatorFault
{
    enum class Kind
    {
        answerStatus,        // a generic reply with status `value` (126 busy) in place of the answer
        staySilent,          // no answer at all
        endTransferEarly,    // download: the end marker after `value` chunks
        chunkOutOfBounds,    // download: chunk number `value` claims offset + length past the end
        truncatedChunk,      // download: chunk number `value` cut to 8 bytes, short of its header
        wrongChunkHeader,    // download: chunk number `value` with 64 in place of 63 at byte 3
        settingsLengthField, // settings reply: length field `value` in place of 191
        settingsPackedCount, // settings reply: `value` packed bytes in place of 219 (cut or zero-padded)
        effectsLength,       // effects reply: length field and packed data of `value` bytes in place of 66
        skipChunk,           // download: chunk number `value` never goes out, the next follows (a hole)
        shortChunk,          // download: chunk number `value` one packed byte short of its length field
        uploadDoneEarly,     // upload: upload-done in place of the status 0 after `value` chunks
        goSilentAfter,       // transfer: nothing more after `value` chunks of a download, or after
                             // `value` answers to an upload (its request's status counts as the first)
        disconnectAfter,     // transfer: as goSilentAfter, the device's disconnect report in place
                             // of the next answer
    };

    uint8_t command = 0;
    Kind kind = Kind::answerStatus;
    int value = 0;
    int count = 1;   // negative: every later request with the command
    int skip = 0;
};
