/*
 * Simulates the device's side of the protocol. respond sorts each system-exclusive body into an
 * identity request, an editor status reply or a command; it applies any scripted fault and
 * dispatches to a handler, which reads or changes ZarvoEmulatorMemory and returns the replies. A
 * download lives in `download` and moves on one chunk per "done" status from the editor through
 * onEditorReply; an upload lives in `upload` and takes chunks until dataEnd. A fault taken by
 * takeFault travels with the transfer it started. Writes to pattern records become events through
 * logWrite and logEvent, and things that leave no trace in memory go into `seen`.
 */
#include "ZarvoEmulatorCore.h"
#include "SevenBitPacking.h"
#include "Zarvo.h"
#include "ZarvoEmulatorListEdits.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace
{
constexpr uint8_t statusDone = 0;
constexpr uint8_t statusIllegalAddress = 6;
constexpr uint8_t statusIllegalMode = 10;

bool startsWith (const SysexBody& body, const SysexBody& prefix)
{
    return body.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), body.begin());
}

bool isGenericReply (const SysexBody& body)
{
    // The editor's status reply is exactly five bytes, with 0x00 where a command has 0x63.
    return body.size() == 5 && startsWith (body, { manufacturerId, 0x00, 0x70, 0x00 });
}

// This reads two 7-bit bytes, low byte first: 0x05 then 0x02 gives 5 + 256 = 261. There is no
// bounds check, so the caller checks the body size first.
int fourteenBits (const SysexBody& body, size_t at) { return body[at] + 128 * body[at + 1]; }

void appendPacked (SysexBody& body, const uint8_t* data, size_t length)
{
    const auto start = body.size();
    // The body grows by the packed size of the data, and the data is packed straight into the new
    // tail.
    body.resize (start + packedSize ((uint32_t) length));
    packSevenBit (body.data() + start, data, (uint32_t) length);
}

ZarvoEmulatorCore::Replies status (uint8_t s) { return { ZarvoSysex::respondence (s) }; }

// The commands that start a download. Their answers may cross the editor's answer to a
// settings reply on the wire.
bool startsDownload (uint8_t command)
{
    using namespace ZarvoSysex;
    switch (command)
    {
        case patternRequest: case audioFileListRequest: case patternListRequest:
        case activeAudioFileListRequest: case stepNote: case requestEffects:
            return true;
        default:
            return false;
    }
}
} // namespace

bool ZarvoEmulatorCore::isCommand (const SysexBody& body)
{
    // Requiring five bytes guarantees that the command byte body[4] exists for every caller.
    return body.size() >= 5 && startsWith (body, { manufacturerId, 0x00, 0x70, 0x63 });
}

ZarvoEmulatorCore::ZarvoEmulatorCore (ZarvoEmulatorMemory initialMemory) : mem (std::move (initialMemory)) {}

//==============================================================================
ZarvoEmulatorCore::Replies ZarvoEmulatorCore::respond (const SysexBody& body)
{
    if (body == ZarvoSysex::identityRequest)
    {
        auto reply = ZarvoSysex::identityReply;
        // At most four version bytes are copied in from offset 9. A shorter version leaves the
        // rest of the reply as the template has it.
        std::copy (version.begin(), version.begin() + std::min<size_t> (4, version.size()), reply.begin() + 9);
        return { reply };
    }

    if (isGenericReply (body))
        return onEditorReply (body[ZarvoSysex::statusIndex]);

    if (! isCommand (body))
        return {};

    const auto command = body[4];
    // settingsAnswerDue marks that the editor's status answer to a settings reply is still to
    // come. Any other command clears it, except another settings request or a command that starts
    // a download, whose answers may cross it on the wire.
    if (command != ZarvoSysex::ringSettingsRequest && ! startsDownload (command))
        settingsAnswerDue = false;

    // The fault is taken before the handler checks the body, so a malformed request still uses up
    // a matching fault.
    const auto fault = takeFault (command);
    if (fault && fault->kind == ZarvoEmulatorFault::Kind::answerStatus)
    {
        // Statuses of 0 and busy are answered without logging a failure event.
        if (fault->value != 0 && fault->value != ZarvoSysex::statusBusy)
        {
            Event e;
            e.kind = Event::Kind::failureStatus;
            e.pattern = mem.currentPattern;
            e.command = command;
            e.status = (uint8_t) fault->value;
            logEvent (e);
        }
        return status ((uint8_t) fault->value);
    }
    if (fault && fault->kind == ZarvoEmulatorFault::Kind::staySilent)
        return {};

    return onCommand (body, fault);
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onCommand (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault)
{
    using namespace ZarvoSysex;
    const auto size = body.size();
    switch (body[4])
    {
        case connect:
            // The reply carries connectStatus either way; only a status of 0 marks the device as
            // connected.
            connected = connectStatus == 0;
            return status (connectStatus);

        case disconnect:
            connected = false;
            return {};

        case patternRequest:
            return onPatternRequest (body, fault);

        case patternListRequest:
            if (size != 5)
                return status (statusIllegalDataSize);
            return startDownload (mem.patternNames.data(), mem.patternNames.size(), fault);

        case audioFileListRequest:
            if (size != 5)
                return status (statusIllegalDataSize);
            return startDownload (mem.audioFileList.data(), mem.audioFileList.size(), fault);

        case activeAudioFileListRequest:
            if (size != 5)
                return status (statusIllegalDataSize);
            return startDownload (mem.activeAudioFileList.data(), mem.activeAudioFileList.size(), fault);

        case patternUpload:
            return onUploadRequest (body, fault);

        case dataChunk:
            return onUploadChunk (body);

        case dataEnd:
            return onUploadEnd();

        case setOscillator:
            return onSetOscillator (body);

        case copyInstrument: case swapInstruments: case eraseInstrument:
        case copyPattern: case erasePattern: case renamePattern:
            // apply returns the status byte that the device answers with.
            return status (ZarvoEmulatorListEdits::apply (mem, body));

        case stepNote:
            return onStepNote (body, fault);

        case note:
            // A note is recorded only when the body is exactly eight bytes, and it is never
            // answered.
            if (size == 8)
                seen.lastNote = Observations::Note { body[5], body[6], body[7] };
            return {};

        case transport:
            if (size == 6)
                seen.transport = body[5];
            return {};

        case selectInstrument:
            return onSelectInstrument (body);

        case ringSettingsRequest:
            return onSettingsRequest (body, fault);

        case ringSettingsData:
            return onSettingsUpload (body);

        case requestEffects:
            return onEffectsRequest (body, fault);

        default:
            return {};   // not a command the editor sends: the device ignores it
    }
}

//==============================================================================
void ZarvoEmulatorCore::injectFault (const ZarvoEmulatorFault& fault)
{
    // A fault with a count of 0 is never stored.
    if (fault.count != 0)
        faults.push_back (fault);
}

std::optional<ZarvoEmulatorFault> ZarvoEmulatorCore::takeFault (uint8_t command)
{
    // The first stored fault for the command wins; later ones for the same command wait behind it.
    auto it = std::find_if (faults.begin(), faults.end(), [command] (auto& f) { return f.command == command; });
    if (it == faults.end())
        return std::nullopt;
    // Each skip lets one matching request pass unaffected before the fault fires.
    if (it->skip > 0)
    {
        --it->skip;
        return std::nullopt;
    }
    auto taken = *it;
    // The copy is made before the count goes down. A count that is not above zero never counts
    // down, so such a fault stays until clearFaults.
    if (it->count > 0 && --it->count == 0)
        faults.erase (it);
    return taken;
}

//==============================================================================
SysexBody ZarvoEmulatorCore::makeChunk (const uint8_t* data, uint32_t offset, uint32_t length)
{
    // The offset goes into three 7-bit bytes and the length into two: an offset of 300 gives 0x2C,
    // 0x02, 0x00.
    auto body = ZarvoSysex::command (ZarvoSysex::dataChunk,
                                     { (uint8_t) (offset & 0x7F), (uint8_t) ((offset >> 7) & 0x7F),
                                       (uint8_t) ((offset >> 14) & 0x7F), (uint8_t) (length & 0x7F),
                                       (uint8_t) ((length >> 7) & 0x7F) });
    appendPacked (body, data, length);
    return body;
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::startDownload (const uint8_t* data, size_t size,
                                                            std::optional<ZarvoEmulatorFault> fault)
{
    // Starting a download discards any download already under way.
    download = Download {};
    download.active = true;
    download.block.assign (data, data + size);
    download.fault = std::move (fault);
    return downloadAnswer();
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::downloadAnswer()
{
    const auto fault = download.fault;
    const int sent = download.chunksSent;
    auto replies = transferAnswer (nextDownloadMessage(), sent, fault);
    // A reply cut to nothing, or replaced by a disconnect, ends the download state.
    if (replies.empty() || replies.front() == ZarvoSysex::sysexDisconnect)
        download = Download {};
    return replies;
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::transferAnswer (SysexBody answer, int answersSoFar,
                                                               const std::optional<ZarvoEmulatorFault>& fault)
{
    using Kind = ZarvoEmulatorFault::Kind;
    // With a value of 2, the first two answers go out and the third and later ones are cut.
    if (fault && (fault->kind == Kind::goSilentAfter || fault->kind == Kind::disconnectAfter) && answersSoFar >= fault->value)
    {
        if (fault->kind == Kind::goSilentAfter)
            return {};
        return { reportDisconnect() };
    }
    return { std::move (answer) };
}

SysexBody ZarvoEmulatorCore::nextDownloadMessage()
{
    using Kind = ZarvoEmulatorFault::Kind;
    const auto& fault = download.fault;
    const auto size = (uint32_t) download.block.size();
    // The chunk numbered `value` is stepped over and counted as sent without going out, so the
    // next chunk's offset leaves a gap.
    if (fault && fault->kind == Kind::skipChunk && fault->value == download.chunksSent && download.next < size)
    {
        download.next += std::min (chunkSize, size - download.next);
        ++download.chunksSent;
    }
    // Ending early still counts as a completed download, and the end marker goes out as usual.
    const bool endNow = download.next >= size
                        || (fault && fault->kind == Kind::endTransferEarly && download.chunksSent >= fault->value);
    if (endNow)
    {
        download = Download {};
        ++seen.downloadsCompleted;
        return ZarvoSysex::sysexDataEnd;
    }

    const auto offset = download.next;
    const auto length = std::min (chunkSize, size - offset);
    auto chunk = makeChunk (download.block.data() + offset, offset, length);

    // The value numbers chunks from 0, so this corrupts the chunk about to be sent; other fault
    // kinds fall through unchanged.
    if (fault && fault->value == download.chunksSent)
    {
        switch (fault->kind)
        {
            case Kind::chunkOutOfBounds:
            {
                // Starts inside the block when it can, and runs past its end.
                const uint32_t claimed = length >= 2 ? size - 1 : size;
                chunk[5] = (uint8_t) (claimed & 0x7F);
                chunk[6] = (uint8_t) ((claimed >> 7) & 0x7F);
                chunk[7] = (uint8_t) ((claimed >> 14) & 0x7F);
                break;
            }
            case Kind::truncatedChunk:
                // Eight bytes keep the header and the offset, and drop the length bytes and the
                // data.
                chunk.resize (8);
                break;
            case Kind::wrongChunkHeader:
                // This changes the byte that isCommand expects to be 0x63.
                chunk[3] = 0x64;
                break;
            case Kind::shortChunk:
                // Dropping the last packed byte makes the packed size disagree with the length
                // field.
                chunk.pop_back();
                break;
            default:
                break;
        }
    }

    // The position advances by the true length even when the chunk sent was corrupted.
    download.next += length;
    ++download.chunksSent;
    return chunk;
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onEditorReply (uint8_t editorStatus)
{
    // Every editor status is recorded, including one that is swallowed below.
    seen.lastEditorStatus = editorStatus;
    if (settingsAnswerDue)
    {
        settingsAnswerDue = false;
        return {};
    }
    if (! download.active)
        return {};
    // Any status other than done ends the download without a reply.
    if (editorStatus != statusDone)
    {
        download = Download {};   // the editor gave up on the transfer
        return {};
    }
    return downloadAnswer();
}

//==============================================================================
ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onSetOscillator (const SysexBody& body)
{
    // The body holds the instrument, the part and a 14-bit value from byte 7.
    if (body.size() != 9)
        return status (ZarvoSysex::statusIllegalDataSize);
    const uint8_t instrument = body[5], part = body[6];
    const auto value = (uint16_t) fourteenBits (body, 7);
    // The announce is recorded before any check, and onUploadRequest copies it into the upload
    // that follows.
    seen.lastAnnounce = Observations::Announce { instrument, part, value };

    // Parts 0 and 1 choose the instrument's sound; every other part only announces an upload.
    if (part > 1)
        return status (statusDone);
    auto* record = currentRecord();
    if (record == nullptr || instrument >= PatternLimits::instrumentCount)
        return status (statusIllegalAddress);

    uint16_t sound = value;
    // On part 0, values above soundOff are rejected; values up to it are stored as they are.
    if (part == 0 && value > PatternLimits::soundOff)
        return status (statusIllegalAddress);
    // A user file comes as its place in the whole audio list, or, in the announce before an
    // upload, as the sound number the instrument already holds.
    if (part == 1 && value < PatternLimits::firstUserAudioSound)
    {
        // activateAudioFile gives the file's place in the active list, or a negative value when it
        // fails. Place 3 gives the sound firstUserAudioSound + 3.
        const int active = mem.activateAudioFile (value);
        if (active < 0)
            return status (statusIllegalAddress);
        sound = (uint16_t) (PatternLimits::firstUserAudioSound + active);
    }
    record->data.instruments[instrument].soundNumber.set (sound);
    logWrite (&record->data.instruments[instrument].soundNumber, sizeof (record->data.instruments[instrument].soundNumber));
    return status (statusDone);
}

void ZarvoEmulatorCore::logEvent (Event event)
{
    // Numbers keep counting up after trimming, so they stay unique across the whole session.
    event.number = eventCount++;
    // A long session keeps the newest only.
    if (eventLog.size() >= 65536)
        eventLog.erase (eventLog.begin(), eventLog.begin() + 32768);
    eventLog.push_back (event);
}

void ZarvoEmulatorCore::logWrite (const void* at, size_t width)
{
    const auto* byte = static_cast<const uint8_t*> (at);
    // An address outside every pattern record logs no event at all.
    for (size_t p = 0; p < mem.patterns.size(); ++p)
    {
        const auto* record = bytesOf (mem.patterns[p]);
        if (byte >= record && byte < record + sizeof (PatternRecord))
        {
            Event e;
            e.pattern = (uint16_t) p;
            e.offset = (uint32_t) (byte - record);
            e.width = (uint32_t) width;
            logEvent (e);
            return;
        }
    }
}

PatternRecord* ZarvoEmulatorCore::currentRecord() noexcept
{
    // This is null when currentPattern lies beyond the stored patterns.
    return mem.currentPattern < mem.patterns.size() ? &mem.patterns[mem.currentPattern] : nullptr;
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onPatternRequest (const SysexBody& body,
                                                               const std::optional<ZarvoEmulatorFault>& fault)
{
    if (body.size() != 8)
        return status (ZarvoSysex::statusIllegalDataSize);
    const int part = body[5], pattern = fourteenBits (body, 6);
    if (part > 1 || pattern >= (int) mem.patterns.size())
        return status (statusIllegalAddress);

    // The request makes the pattern current before its part is sent; part 0 is the rhythm part and
    // part 1 is the data part.
    mem.currentPattern = (uint16_t) pattern;
    if (part == 0)
        return startDownload (mem.rhythmPart ((size_t) pattern), sizeof (_RHYTHM_PATTERN_VER2), fault);
    return startDownload (mem.dataPart ((size_t) pattern), sizeof (_DATA_PATTERN_BODY), fault);
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onUploadRequest (const SysexBody& body,
                                                              const std::optional<ZarvoEmulatorFault>& fault)
{
    if (body.size() != 8)
        return status (ZarvoSysex::statusIllegalDataSize);
    const int part = body[5], pattern = fourteenBits (body, 6);
    if (part > 1 || pattern >= (int) mem.patterns.size())
        return status (statusIllegalAddress);
    // The upload keeps the last announce seen before this request, so that its end can tell which
    // part was announced.
    upload = Upload { true, part, pattern, 0, 0, fault, seen.lastAnnounce };
    return uploadReply();
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::uploadReply()
{
    const auto& fault = upload.fault;
    // Each answer to the request or to a chunk counts toward goSilentAfter and disconnectAfter.
    auto silent = transferAnswer ({}, upload.answers++, fault);
    if (silent.empty() || silent.front() == ZarvoSysex::sysexDisconnect)
    {
        upload = Upload {};
        return silent;
    }
    // After `value` chunks have been taken, the device reports the upload as done and forgets it,
    // so later chunks get an illegal-mode status.
    if (fault && fault->kind == ZarvoEmulatorFault::Kind::uploadDoneEarly && fault->value == upload.chunks)
    {
        upload = Upload {};
        return { ZarvoSysex::sysexUploadDone };
    }
    return status (statusDone);
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onUploadChunk (const SysexBody& body)
{
    if (! upload.active)
        return status (statusIllegalMode);
    if (body.size() < 10)
        return status (ZarvoSysex::statusIllegalDataSize);

    // The offset is three 7-bit bytes from byte 5 and the length is two from byte 8; the packed
    // data starts at byte 10.
    const uint32_t offset = body[5] + 128u * body[6] + 16384u * body[7];
    const uint32_t length = body[8] + 128u * body[9];
    const auto packedLength = (uint32_t) body.size() - 10;
    // The length may not pass chunkSize, and the packed bytes must unpack to exactly that length.
    if (length > chunkSize || unpackedSize (packedLength) != length)
        return status (ZarvoSysex::statusIllegalDataSize);

    const auto partSize = upload.part == 0 ? sizeof (_RHYTHM_PATTERN_VER2) : sizeof (_DATA_PATTERN_BODY);
    // The offset is widened to size_t, so offset plus length cannot wrap around before the part
    // size is checked.
    if ((size_t) offset + length > partSize)
        return status (statusIllegalAddress);

    auto* part = upload.part == 0 ? mem.rhythmPart ((size_t) upload.pattern) : mem.dataPart ((size_t) upload.pattern);
    unpackSevenBit (part + offset, body.data() + 10, packedLength);
    ++upload.chunks;
    return uploadReply();
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onUploadEnd()
{
    if (! upload.active)
        return {};
    const auto done = std::exchange (upload, Upload {});
    // The upload is already reset here, so a cut end leaves the written chunks in memory but is
    // not counted or logged.
    if (auto lost = transferAnswer ({}, done.answers, done.fault); lost.empty() || lost.front() == ZarvoSysex::sysexDisconnect)
        return lost;
    keepInsertEffectValues (done);
    ++seen.uploadsCompleted;
    Event e;
    e.kind = Event::Kind::uploadTaken;
    e.pattern = (uint16_t) done.pattern;
    // For uploadTaken events, the offset field carries the part number.
    e.offset = (uint32_t) done.part;
    logEvent (e);
    return { ZarvoSysex::sysexUploadDone };
}

void ZarvoEmulatorCore::keepInsertEffectValues (const Upload& done)
{
    // Only a data-part upload whose announce named the insert effect part updates the effect
    // table.
    if (done.part != 1 || ! done.announce || done.announce->part != (uint8_t) DataPart::InsertEffect)
        return;
    const auto& data = mem.patterns[(size_t) done.pattern].data;
    const auto instrument = done.announce->instrument;
    if (instrument >= PatternLimits::instrumentCount)
        return;
    const auto slot = data.instruments[instrument].insertEffectSlot;
    if (slot >= PatternLimits::insertEffectSlots)
        return;
    const auto& effect = data.insertEffects[slot];
    const auto type = (size_t) effect.type.get();
    // Each effect type has a six-byte entry, and its three 16-bit values become the effect's
    // parameters. Type 2 covers bytes 12 to 17, and an entry past the table's end is skipped.
    constexpr size_t stride = 6;
    if ((type + 1) * stride > mem.effectTable.size())
        return;
    for (size_t k = 0; k < 3; ++k)
        setU16 (mem.effectTable.data() + type * stride + 2 * k, effect.parameters[k].get());
}

//==============================================================================
ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onStepNote (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault)
{
    if (body.size() != 10)
        return status (ZarvoSysex::statusIllegalDataSize);
    auto* record = currentRecord();
    if (record == nullptr || body[5] >= PatternLimits::instrumentCount)
        return status (statusIllegalAddress);

    auto& events = record->rhythm.events;
    // The note goes into the first slot whose inUse is 0.
    auto freeSlot = std::find_if (std::begin (events), std::end (events), [] (auto& e) { return e.inUse == 0; });
    if (freeSlot != std::end (events))
    {
        // The slot is zeroed first, so every field not set below is 0.
        std::memset (&*freeSlot, 0, sizeof (_SEQ_EVENT));
        freeSlot->instrument = body[5];
        freeSlot->note = body[6];
        freeSlot->velocity = body[7];
        freeSlot->inUse = 1;
        freeSlot->start.set ((int16_t) fourteenBits (body, 8));
        freeSlot->length.set (stepNoteLength);
        freeSlot->type = 1;
        logWrite (&*freeSlot, sizeof (_SEQ_EVENT));
    }
    // A full sequence takes no more notes; the device answers with the part all the same.
    return startDownload (bytesOf (record->rhythm), sizeof (_RHYTHM_PATTERN_VER2), fault);
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onSelectInstrument (const SysexBody& body)
{
    if (body.size() != 6)
        return status (ZarvoSysex::statusIllegalDataSize);
    const auto value = body[5];
    if (value == 0x7F || value == 0x7E || value == 0x7D)
    {
        // 7F autosave off; 7E on, keeping the changes; 7D on, discarding them.
        seen.autosaveMode = value;
        // The autosave codes are answered with done even when there is no current record to store
        // them in.
        if (auto* record = currentRecord())
            record->data.autosave = value == 0x7F ? 0 : 1;
        return status (statusDone);
    }
    auto* record = currentRecord();
    if (record == nullptr || value >= PatternLimits::instrumentCount)
        return status (statusIllegalAddress);
    record->data.selectedInstrument = value;
    Event e;
    // For selected events, the status field carries the instrument.
    e.kind = Event::Kind::selected;
    e.pattern = mem.currentPattern;
    e.status = value;
    logEvent (e);
    return status (statusDone);
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onSettingsRequest (const SysexBody& body,
                                                                const std::optional<ZarvoEmulatorFault>& fault)
{
    // Anything other than the exact request body, extra bytes included, is answered as an illegal
    // data size.
    if (body != ZarvoSysex::sysexRingSettingsRequest)
        return status (ZarvoSysex::statusIllegalDataSize);

    using Kind = ZarvoEmulatorFault::Kind;
    uint32_t lengthField = ZarvoEmulatorMemory::ringSettingsSize;
    if (fault && fault->kind == Kind::settingsLengthField)
        lengthField = (uint32_t) std::clamp (fault->value, 0, 16383);

    // Byte 5 is 0 and bytes 6 and 7 carry the length, so the packed data starts at byte 8, as
    // onSettingsUpload expects.
    auto reply = ZarvoSysex::command (ZarvoSysex::ringSettingsData,
                                      { 0x00, (uint8_t) (lengthField & 0x7F), (uint8_t) ((lengthField >> 7) & 0x7F) });
    appendPacked (reply, mem.ringSettings.data(), mem.ringSettings.size());
    if (fault && fault->kind == Kind::settingsPackedCount)
        reply.resize (8 + (size_t) std::clamp (fault->value, 0, 16383), 0);

    // The editor's status answer to this reply will then be swallowed by onEditorReply.
    settingsAnswerDue = true;
    return { reply };
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onSettingsUpload (const SysexBody& body)
{
    const auto expectedSize = 8 + packedSize ((uint32_t) ZarvoEmulatorMemory::ringSettingsSize);
    // The settings must come whole: byte 5 must be 0, the length field must equal
    // ringSettingsSize, and the size must be exact.
    if (body.size() != expectedSize || body[5] != 0x00 || fourteenBits (body, 6) != (int) ZarvoEmulatorMemory::ringSettingsSize)
        return status (ZarvoSysex::statusIllegalDataSize);
    unpackSevenBit (mem.ringSettings.data(), body.data() + 8, (uint32_t) (body.size() - 8));
    return status (statusDone);
}

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::onEffectsRequest (const SysexBody& body,
                                                               const std::optional<ZarvoEmulatorFault>& fault)
{
    if (body != ZarvoSysex::sysexRequestEffects)
        return status (ZarvoSysex::statusIllegalDataSize);

    std::vector<uint8_t> data (mem.effectTable.begin(), mem.effectTable.end());
    if (fault && fault->kind == ZarvoEmulatorFault::Kind::effectsLength)
        data.resize ((size_t) std::clamp (fault->value, 0, 16383), 0);

    const auto length = (uint32_t) data.size();
    auto reply = ZarvoSysex::command (ZarvoSysex::effectsReply,
                                      { 0x00, (uint8_t) (length & 0x7F), (uint8_t) ((length >> 7) & 0x7F) });
    appendPacked (reply, data.data(), data.size());
    return { reply };
}

//==============================================================================
SysexBody ZarvoEmulatorCore::reportPosition (uint16_t position)
{
    // Both bytes are masked to 7 bits, so positions above 16383 lose their high bits.
    return ZarvoSysex::command (ZarvoSysex::position, { (uint8_t) (position & 0x7F), (uint8_t) ((position >> 7) & 0x7F) });
}

SysexBody ZarvoEmulatorCore::reportCurrentPattern (uint16_t pattern)
{
    // A pattern out of range is still reported but does not become current.
    if (pattern < mem.patterns.size())
        mem.currentPattern = pattern;
    return ZarvoSysex::command (ZarvoSysex::currentPattern, { (uint8_t) (pattern & 0x7F), (uint8_t) ((pattern >> 7) & 0x7F) });
}

SysexBody ZarvoEmulatorCore::reportInstrumentSelected (uint8_t instrument)
{
    // Memory changes only for an existing current record and an instrument in range; the report is
    // sent either way.
    if (auto* record = currentRecord(); record != nullptr && instrument < PatternLimits::instrumentCount)
    {
        record->data.selectedInstrument = instrument;
        logWrite (&record->data.selectedInstrument, 1);
    }
    return ZarvoSysex::command (ZarvoSysex::selectInstrument, { (uint8_t) (instrument & 0x7F) });
}

SysexBody ZarvoEmulatorCore::reportTransport (uint8_t value)
{
    seen.transport = value;
    return ZarvoSysex::command (ZarvoSysex::transport, { (uint8_t) (value & 0x7F) });
}

SysexBody ZarvoEmulatorCore::reportDisconnect()
{
    // The disconnectAfter fault also ends up here, so that fault leaves the device disconnected
    // too.
    connected = false;
    return ZarvoSysex::sysexDisconnect;
}

SysexBody ZarvoEmulatorCore::reportActiveAudioListChanged() { return ZarvoSysex::sysexUpdateActiveAudioList; }
