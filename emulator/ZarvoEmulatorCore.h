#pragma once

#include "ZarvoEmulatorFault.h"
#include "ZarvoEmulatorMemory.h"
#include "ZarvoSysex.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The emulated device's protocol: respond(request) -> replies, over its own memory image.
// No ports, no threads; the caller serialises calls.
//
// Downloads (pattern parts, names, audio lists) go out in chunks of 1024 unpacked bytes, each
// after the editor's acknowledgement (a generic reply of status 0), then the end marker.
// Uploads are stored chunk by chunk into the part named by the upload request. A pattern
// request makes that pattern the device's current one, as picking a pattern in the editor's
// list does on the device.
class ZarvoEmulatorCore
{
public:
    using Replies = std::vector<SysexBody>;

    explicit ZarvoEmulatorCore (ZarvoEmulatorMemory initialMemory = ZarvoEmulatorMemory::withTestContent());

    Replies respond (const SysexBody& body);

    // Behaviour a test can choose.
    uint8_t connectStatus = 0;           // status of the reply to the connect command
    SysexBody version { '1', '.', '0', '.' };

    bool isConnected() const noexcept { return connected; }

    ZarvoEmulatorMemory& memory() noexcept { return mem; }
    const ZarvoEmulatorMemory& memory() const noexcept { return mem; }

    void injectFault (const ZarvoEmulatorFault& fault);
    void clearFaults() { faults.clear(); }
    size_t faultsLeft() const noexcept { return faults.size(); }

    // What the device was told that leaves no trace in its memory.
    struct Observations
    {
        struct Announce
        {
            uint8_t instrument = 0;      // 33 for a pattern-level part
            uint8_t part = 0;
            uint16_t value = 0;
            bool operator== (const Announce& o) const { return instrument == o.instrument && part == o.part && value == o.value; }
        };
        struct Note
        {
            uint8_t instrument = 0, note = 0, velocity = 0;
            bool operator== (const Note& o) const { return instrument == o.instrument && note == o.note && velocity == o.velocity; }
        };

        std::optional<Announce> lastAnnounce;
        std::optional<Note> lastNote;
        std::optional<uint8_t> transport;         // 0 play, 1 stop
        std::optional<uint8_t> autosaveMode;      // 7F, 7E or 7D
        std::optional<uint8_t> lastEditorStatus;  // status of the editor's last generic reply
        int downloadsCompleted = 0;               // end markers sent
        int uploadsCompleted = 0;                 // upload-done messages sent
    };
    const Observations& observations() const noexcept { return seen; }

    // What the device changed in its patterns on its own side (a step note's event, a sound
    // choice's sound number, its own user's selection) and the uploads it took, in the order it
    // did them, numbered from the core's start: a test tells from it whether the device changed a
    // field after the editor wrote it, and whether an upload reached it.
    struct Event
    {
        enum class Kind : uint8_t
        {
            wrote,          // bytes [offset, offset + width) of the pattern's record (data part first)
            uploadTaken,    // the upload of part `offset` (0 rhythm, 1 data) ended with upload-done
            failureStatus,  // a request of `command` got the failure status `status` from a fault,
                            // the device on `pattern`
            selected,       // the editor's selection `status` landed in the pattern
        };
        uint64_t number = 0;
        Kind kind = Kind::wrote;
        uint16_t pattern = 0;
        uint32_t offset = 0, width = 0;
        uint8_t command = 0, status = 0;
    };
    // The events since clearEvents; eventsSoFar counts them all, also those cleared.
    const std::vector<Event>& events() const noexcept { return eventLog; }
    uint64_t eventsSoFar() const noexcept { return eventCount; }
    void clearEvents() { eventLog.clear(); }

    bool isDownloading() const noexcept { return download.active; }
    bool isUploading() const noexcept { return upload.active; }

    // Reports the device sends on its own; each returns the body to send and updates the
    // memory as the device would (an out-of-range value is still sent but not stored).
    SysexBody reportPosition (uint16_t position);
    SysexBody reportCurrentPattern (uint16_t pattern);
    SysexBody reportInstrumentSelected (uint8_t instrument);
    SysexBody reportTransport (uint8_t value);
    SysexBody reportDisconnect();
    SysexBody reportActiveAudioListChanged();

    static constexpr uint32_t chunkSize = 1024;
    static constexpr int16_t stepNoteLength = 30;    // a sixteenth, 120 ticks per quarter note

    // manufacturerId 00 70 63 20 o0 o1 o2 l0 l1 <length bytes packed>.
    static SysexBody makeChunk (const uint8_t* data, uint32_t offset, uint32_t length);
    // manufacturerId 00 70 63 <command>...: what the editor asks, or a chunk or end marker.
    static bool isCommand (const SysexBody& body);

private:
    struct Download
    {
        bool active = false;
        std::vector<uint8_t> block;
        uint32_t next = 0;
        int chunksSent = 0;
        std::optional<ZarvoEmulatorFault> fault;
    };

    struct Upload
    {
        bool active = false;
        int part = 0;       // 0 rhythm, 1 data
        int pattern = 0;
        int chunks = 0;
        int answers = 0;
        std::optional<ZarvoEmulatorFault> fault;
        std::optional<Observations::Announce> announce;   // what the editor announced before it
    };

    // An insert-effect upload sets the effect table's values of the instrument's effect type to
    // what the user gave its slot, as the device keeps them.
    void keepInsertEffectValues (const Upload& done);

    // A transfer's answer, or nothing (or the disconnect report) once its fault ends the transfer.
    Replies transferAnswer (SysexBody answer, int answersSoFar, const std::optional<ZarvoEmulatorFault>& fault);

    std::optional<ZarvoEmulatorFault> takeFault (uint8_t command);

    Replies startDownload (const uint8_t* data, size_t size, std::optional<ZarvoEmulatorFault> fault);
    SysexBody nextDownloadMessage();
    Replies downloadAnswer();
    Replies onEditorReply (uint8_t status);

    Replies onCommand (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault);
    Replies onPatternRequest (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault);
    Replies onUploadRequest (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault);
    Replies onUploadChunk (const SysexBody& body);
    Replies uploadReply();   // status 0, or an upload-done the fault brings early
    Replies onUploadEnd();
    Replies onStepNote (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault);
    Replies onSelectInstrument (const SysexBody& body);
    // A sound choice changes the instrument's sound number, as the device's own menu does.
    Replies onSetOscillator (const SysexBody& body);
    Replies onSettingsRequest (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault);
    Replies onSettingsUpload (const SysexBody& body);
    Replies onEffectsRequest (const SysexBody& body, const std::optional<ZarvoEmulatorFault>& fault);

    PatternRecord* currentRecord() noexcept;
    void logEvent (Event event);
    void logWrite (const void* at, size_t width);

    ZarvoEmulatorMemory mem;
    bool connected = false;
    Download download;
    Upload upload;
    // The editor answers the settings reply with a generic reply of its own; that one must not
    // be taken for the acknowledgement of a download chunk that may already be on its way.
    bool settingsAnswerDue = false;
    std::deque<ZarvoEmulatorFault> faults;
    Observations seen;
    std::vector<Event> eventLog;
    uint64_t eventCount = 0;
};
