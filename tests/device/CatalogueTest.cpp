// The protocol's bytes, written out here by hand rather than taken from the constants that the
// device link and the emulated device share: a wrong byte there would pass every other test.
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"
#include "TransferTestSupport.h"

#include <deque>

namespace
{
constexpr uint8_t id = 0x7D;   // the manufacturer identifier the program uses

// Builds five header bytes (id, three fixed bytes, the command) followed by `rest`; for example,
// cmd (0x00, { 0x01, 0, 0 }) is eight bytes, with the part at index 5 and the pattern index in
// bytes 6 and 7.
SysexBody cmd (uint8_t command, std::initializer_list<uint8_t> rest = {})
{
    SysexBody body (5 + rest.size());
    const uint8_t head[] = { id, 0x00, 0x70, 0x63, command };
    std::copy (std::begin (head), std::end (head), body.begin());
    std::copy (rest.begin(), rest.end(), body.begin() + 5);
    return body;
}

// The fourth byte is 0x00 rather than the 0x63 of a command, so a reply never passes respond's
// header check.
SysexBody reply (uint8_t status) { return { id, 0x00, 0x70, 0x00, status }; }

const SysexBody identityRequest { 0x7E, 0x00, 0x06, 0x01 };
const SysexBody identityReply { 0x7E, 0x00, 0x06, 0x02, id, 0x70, 0x00, 0x00, 0x00, '1', '.', '0', '.' };

// Writes the offset as three 7-bit groups (bytes 5 to 7) and the length as two (bytes 8 and 9),
// then the packed data. For example, offset 2048 gives 0, 16, 0, and length 1024 gives 0, 8.
SysexBody handChunk (const uint8_t* data, uint32_t offset, uint32_t length)
{
    return withPacked ({ id, 0x00, 0x70, 0x63, 0x20, (uint8_t) (offset & 0x7F), (uint8_t) ((offset >> 7) & 0x7F),
                         (uint8_t) (offset >> 14), (uint8_t) (length & 0x7F), (uint8_t) (length >> 7) },
                       data, length);
}

// A device written from the protocol's tables alone, on ports named "ZV-70": it answers each
// request with hand-written bytes over the content of an emulated memory image, and records
// what it receives.
class ScriptedDevice
{
public:
    explicit ScriptedDevice (VirtualMidiBus& b) : bus (b)
    {
        // What the editor sends to "ZV-70" arrives through this endpoint into receive; the input
        // endpoint is where send puts the device's own messages.
        outputId = bus.addOutputEndpoint ("ZV-70", [this] (const juce::MidiMessage& m) { receive (ZarvoMessage::bodyOf (m)); });
        inputId = bus.addInputEndpoint ("ZV-70");
    }
    ~ScriptedDevice()
    {
        // The bus holds callbacks into this object, so both endpoints are removed before it goes
        // away.
        bus.removeEndpoint (outputId);
        bus.removeEndpoint (inputId);
    }

    void send (const SysexBody& body) { bus.sendFromPeer (inputId, ZarvoMessage::sysexOf (body)); }

    std::vector<SysexBody> received()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return log;
    }
    // What was received apart from the editor's status-0 replies.
    std::vector<SysexBody> requests()
    {
        std::vector<SysexBody> out;
        for (auto& body : received())
            if (body != reply (0))
                out.push_back (body);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock (mutex);
        log.clear();
    }
    template <class Fn>
    auto withMemory (Fn&& fn)
    {
        std::lock_guard<std::mutex> lock (mutex);
        // fn runs under the same mutex as receive, so reads of the memory image don't overlap a
        // transfer the bus thread is handling; fn's result is returned as is.
        return fn (memory);
    }

private:
    void receive (const SysexBody& body)
    {
        std::vector<SysexBody> replies;
        {
            std::lock_guard<std::mutex> lock (mutex);
            log.push_back (body);
            // Logging and computing the replies happen under the lock, but sending happens after
            // it is released, so a message the editor sends back during delivery can enter receive
            // without finding the mutex held.
            replies = respond (body);
        }
        for (auto& r : replies)
            send (r);
    }

    std::vector<SysexBody> startDownload (const uint8_t* data, size_t size)
    {
        // The bytes are copied, so edits made to the memory image later don't change a transfer in
        // progress. Only the first chunk goes out here; each further chunk waits for the editor's
        // status-0 reply.
        download.assign (data, data + size);
        next = 0;
        return { nextOfDownload() };
    }

    SysexBody nextOfDownload()
    {
        // Once every byte has gone, the copy is emptied and the end marker is sent; an empty
        // source produces the end marker at once.
        if (next >= download.size())
        {
            download.clear();
            return cmd (0x21);
        }
        // Chunks hold at most 1024 bytes; 5440 bytes go as five chunks of 1024 and one of 320, so
        // six chunks are acknowledged before the end marker.
        const auto n = std::min<uint32_t> (1024, (uint32_t) download.size() - next);
        auto chunk = handChunk (download.data() + next, next, n);
        next += n;
        return chunk;
    }

    std::vector<SysexBody> respond (const SysexBody& b)
    {
        if (b == identityRequest)
            return { identityReply };
        // A status-0 reply moves an ongoing download on by one chunk; with no download in progress
        // it gets no answer.
        if (b == reply (0))
            return download.empty() ? std::vector<SysexBody> {} : std::vector<SysexBody> { nextOfDownload() };
        // Only the first four bytes are compared, so any command byte passes; replies fail here
        // because of their fourth byte.
        if (b.size() < 5 || ! std::equal (b.begin(), b.begin() + 4, cmd (0).begin()))
            return {};

        // Bytes missing from a short command read as 0, so, for example, a bare cmd (0x00) asks
        // for the rhythm part of pattern 0.
        const auto at = [&] (size_t i) { return i < b.size() ? b[i] : 0; };
        // The pattern index is low seven bits first; pattern 200 arrives as 0x48, 0x01, which
        // gives 72 + 128 = 200.
        const size_t pattern = at (6) + 128u * at (7);
        switch (b[4])
        {
            case 0x00:   // pattern request: part, index
                return at (5) == 0 ? startDownload (memory.rhythmPart (pattern), sizeof (_RHYTHM_PATTERN_VER2))
                                   : startDownload (memory.dataPart (pattern), sizeof (_DATA_PATTERN_BODY));
            case 0x01:   // pattern upload: part, index
                // The target is remembered here; the 0x20 chunks that follow write into it at
                // their own offsets.
                uploadTo = at (5) == 0 ? memory.rhythmPart (pattern) : memory.dataPart (pattern);
                return { reply (0) };
            case 0x20:   // an upload chunk
            {
                // This reverses handChunk's split; for example, bytes 0, 8, 0 give offset 1024.
                // The packed payload starts after the 10-byte header.
                const uint32_t offset = at (5) + 128u * at (6) + 16384u * at (7);
                unpackSevenBit (uploadTo + offset, b.data() + 10, (uint32_t) b.size() - 10);
                return { reply (0) };
            }
            // The upload's end marker is answered with command 0x03, which the upload test counts
            // as the device's upload done.
            case 0x21: return { cmd (0x03) };
            case 0x02: return startDownload (memory.audioFileList.data(), memory.audioFileList.size());
            case 0x04: return startDownload (memory.patternNames.data(), memory.patternNames.size());
            case 0x0B: return startDownload (memory.activeAudioFileList.data(), memory.activeAudioFileList.size());
            case 0x10: return startDownload (memory.rhythmPart (memory.currentPattern), sizeof (_RHYTHM_PATTERN_VER2));
            case 0x15: return { withPacked (cmd (0x16, { 0x00, 0x3F, 0x01 }), memory.ringSettings.data(), 191) };
            case 0x1E: return { withPacked (cmd (0x1F, { 0x00, 0x42, 0x00 }), memory.effectTable.data(), 66) };
            // Notes, transport and disconnect get no answer at all, not even a status-0 reply.
            case 0x11: case 0x14: case 0x19: return {};
            default: return { reply (0) };   // connect, announce, selection, settings upload, list edits
        }
    }

    VirtualMidiBus& bus;
    int outputId = 0, inputId = 0;
    std::mutex mutex;
    ZarvoEmulatorMemory memory = ZarvoEmulatorMemory::withTestContent();
    std::vector<SysexBody> log;
    std::vector<uint8_t> download;
    // The offset of the next chunk to send; a non-empty `download` means a download is in
    // progress.
    uint32_t next = 0;
    uint8_t* uploadTo = nullptr;
};

struct ReportLog : ZarvoListener
{
    // Each report is stored as text under the mutex, because reports come from the thread
    // delivering the device's messages, not from the test.
    void positionChanged (uint16_t p) override { add ("position " + std::to_string (p)); }
    void instrumentSelected (uint8_t i) override { add ("selected " + std::to_string (i)); }
    void transportChanged (int v) override { add ("transport " + std::to_string (v)); }
    void add (const std::string& s)
    {
        std::lock_guard<std::mutex> lock (mutex);
        events.push_back (s);
    }
    bool saw (const std::string& s)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::find (events.begin(), events.end(), s) != events.end();
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

class Catalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing here is about time: replies may be slow on a loaded machine.
        zarvo = std::make_unique<Zarvo> (bus, answeringTimings());
        // Every test starts only after the whole connection exchange has finished, so the first
        // test can compare the full request list.
        ASSERT_TRUE (pumpUntil ([&] { return zarvo->connectionState == ConnectionState::Connected; }));
    }
    void TearDown() override { zarvo.reset(); }

    // Each read under its own lock, one after the other: the device's lock is taken while the
    // device object sends, which it may do holding its own.
    std::vector<uint8_t> storeRecord (int index) { return recordBytes (zarvo->patternRecord (index)); }
    std::vector<uint8_t> deviceRecord (int index)
    {
        // The pattern is read under the device's lock, separately from storeRecord's read, as the
        // comment above requires.
        return device.withMemory ([&] (ZarvoEmulatorMemory& m) { return recordBytes (m.patterns[(size_t) index]); });
    }

    bool deviceReceives (const SysexBody& body)
    {
        // The whole log is searched, so a matching body that arrived at any time since the last
        // clear counts.
        return pumpUntil ([&] {
            auto r = device.received();
            return std::find (r.begin(), r.end(), body) != r.end();
        });
    }

    // Declared before device and zarvo, so the bus is destroyed last; TearDown resets zarvo before
    // the device removes its endpoints.
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    ScriptedDevice device { *bus };
    std::unique_ptr<Zarvo> zarvo;
};
} // namespace

TEST_F (Catalogue, AConnectionAsksForEverythingInTheseBytesAndTakesTheAnswers)
{
    const std::vector<SysexBody> expected {
        identityRequest,
        cmd (0x18),                     // connect
        cmd (0x00, { 0x00, 0, 0 }),     // rhythm part of pattern 0
        cmd (0x00, { 0x01, 0, 0 }),     // data part of pattern 0
        cmd (0x04),                     // pattern names
        cmd (0x15, { 0x00 }),           // pad and MIDI settings
        cmd (0x02),                     // audio files
        cmd (0x0B),                     // active audio files
        cmd (0x1E, { 0x00 }),           // effect table
    };
    EXPECT_EQ (device.requests(), expected);

    // Each chunk was acknowledged (chunks of 1024 bytes of 9236, 5440, 6144, 49000 and 20000),
    // and so was the settings reply.
    auto all = device.received();
    // Rhythm 9236 bytes is nine chunks of 1024 plus one of 20, giving 10; 49000 bytes is 47 full
    // chunks plus 872 bytes, giving 48; adding 6, 6, 20 and the one settings reply gives 91.
    EXPECT_EQ (std::count (all.begin(), all.end(), reply (0)), 10 + 6 + 6 + 48 + 20 + 1);

    EXPECT_EQ (storeRecord (0), deviceRecord (0));
    EXPECT_TRUE (device.withMemory ([&] (ZarvoEmulatorMemory& m) {
        return zarvo->settingsBlock() && std::equal (m.ringSettings.begin(), m.ringSettings.end(), zarvo->settingsBlock()->begin());
    }));
    EXPECT_EQ (zarvo->effectTypeTable(), device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.effectTable; }));
}

TEST_F (Catalogue, EachCommandGoesOutInTheseBytes)
{
    auto settings = *zarvo->settingsBlock();
    // Flipping one bit of byte 12 makes editSettings send a real change, and the upload carries
    // the whole modified block.
    settings[12] ^= 1;
    // Multi-byte values go low seven bits first: step time 480 is 0x60, 0x03 (96 + 3 × 128), and
    // the filter value 1000 is 0x68, 0x07 (104 + 7 × 128).
    struct Case
    {
        const char* what;
        std::function<void()> call;
        SysexBody sent;
    } cases[] = {
        { "note on", [&] { zarvo->sendNote (60, 1, 100); }, cmd (0x11, { 1, 60, 100 }) },
        { "note off", [&] { zarvo->sendNote (60, 1, 0); }, cmd (0x11, { 1, 60, 0 }) },
        { "play", [&] { zarvo->sendTransport (0); }, cmd (0x14, { 0 }) },
        { "stop", [&] { zarvo->sendTransport (1); }, cmd (0x14, { 1 }) },
        { "select instrument 5", [&] { zarvo->selectInstrument (5); }, cmd (0x12, { 5 }) },
        { "autosave off", [&] { zarvo->sendEditMode (0x7F); }, cmd (0x12, { 0x7F }) },
        { "autosave on, discarding", [&] { zarvo->sendEditMode (0x7D); }, cmd (0x12, { 0x7D }) },
        { "step note at 480", [&] { zarvo->sendStepNote (64, 2, 100, 480); }, cmd (0x10, { 2, 64, 100, 0x60, 0x03 }) },
        { "announce of the filter", [&] { zarvo->setOscillator (4, 1000, false); }, cmd (0x1B, { 5, 4, 0x68, 0x07 }) },
        { "announce of the pattern settings", [&] { zarvo->setOscillator (33, 2, false); }, cmd (0x1B, { 33, 33, 2, 0 }) },
        { "pattern request of 200", [&] { ZarvoTestSeam (*zarvo).requestPattern (200, true); }, cmd (0x00, { 0x01, 0x48, 0x01 }) },
        { "erase pattern 9", [&] { zarvo->sendEditCommand (cmd (0x09, { 9, 0, 0, 0 }), 9); }, cmd (0x09, { 9, 0, 0, 0 }) },
        { "settings upload", [&] { zarvo->editSettings (12, settings[12]); }, withPacked (cmd (0x16, { 0x00, 0x3F, 0x01 }), settings.data(), (uint32_t) settings.size()) },
        { "disconnect", [&] { zarvo->disconnect(); }, cmd (0x19) },
    };
    for (auto& c : cases)
    {
        // Each command waits until the previous exchange is over, so none is held back behind
        // another.
        pumpUntil ([&] { return ! zarvo->isBusy(); });
        c.call();
        EXPECT_TRUE (deviceReceives (c.sent)) << c.what;
    }
}

TEST_F (Catalogue, UploadsGoOutInTheseBytesAndEndAtTheDevicesUploadDone)
{
    // Emptied so that only the two uploads' traffic is compared below.
    device.clear();
    // Each edit makes its part's upload due; the next waits until the first is through.
    auto settled = [&] { return ! zarvo->isBusy() && ! ZarvoTestSeam (*zarvo).copy().hasPendingEdits(); };
    const uint8_t frequency[] = { 0xD2, 0x04 }, tempo[] = { 0x4D, 0x05 };
    // The edit targets the filter frequency of instrument 0 in pattern 0's data part; the data
    // part's upload is expected first.
    ASSERT_EQ (zarvo->edit (PartRef::data (0), offsetof (_DATA_PATTERN_BODY, instruments) + offsetof (_INSTRUMENT_ENTRY, filterFrequency),
                            frequency, 2, DataPart::Filter),
               EditResult::edited);
    ASSERT_TRUE (pumpUntil (settled));
    ASSERT_EQ (zarvo->edit (PartRef::rhythm (0), offsetof (_RHYTHM_PATTERN_VER2, tempo), tempo, 2), EditResult::edited);
    ASSERT_TRUE (pumpUntil (settled));

    // The announce, the request, each chunk's header, the end marker.
    std::vector<SysexBody> heads;
    for (auto& body : device.requests())
        heads.push_back (body[4] == 0x20 ? SysexBody (body.begin(), body.begin() + 10) : body);
    const auto instrument = zarvo->selectedInstrument();
    std::vector<SysexBody> expected { cmd (0x1B, { instrument, 4, 0, 0 }), cmd (0x01, { 1, 0, 0 }) };
    for (uint32_t offset = 0; offset < 5440; offset += 1024)
    {
        const uint32_t n = std::min<uint32_t> (1024, 5440 - offset);
        // Offsets stay below 16384, so the third offset byte is always 0; for example, the last
        // data chunk is offset 5120 (0, 40, 0) with length 320 (64, 2).
        expected.push_back (cmd (0x20, { (uint8_t) (offset & 0x7F), (uint8_t) (offset >> 7), 0, (uint8_t) (n & 0x7F), (uint8_t) (n >> 7) }));
    }
    expected.push_back (cmd (0x21));
    expected.push_back (cmd (0x1B, { 33, 33, 0, 0 }));
    expected.push_back (cmd (0x01, { 0, 0, 0 }));
    for (uint32_t offset = 0; offset < 9236; offset += 1024)
    {
        const uint32_t n = std::min<uint32_t> (1024, 9236 - offset);
        expected.push_back (cmd (0x20, { (uint8_t) (offset & 0x7F), (uint8_t) (offset >> 7), 0, (uint8_t) (n & 0x7F), (uint8_t) (n >> 7) }));
    }
    expected.push_back (cmd (0x21));
    ASSERT_EQ (heads.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // An announce ends with the selected sound, whatever it is.
        if (expected[i][4] == 0x1B)
            heads[i].resize (7), expected[i].resize (7);
        EXPECT_EQ (heads[i], expected[i]) << i;
    }

    EXPECT_EQ (storeRecord (0), deviceRecord (0));
}

TEST_F (Catalogue, TheDevicesReportsInTheseBytesReachTheEditor)
{
    ReportLog log;
    zarvo->addListener (&log);
    device.clear();

    device.send (cmd (0x13, { 0x10, 0x02 }));
    device.send (cmd (0x12, { 5 }));
    device.send (cmd (0x14, { 1 }));
    device.send (cmd (0x1D, { 0x05, 0x01 }));
    EXPECT_TRUE (pumpUntil ([&] { return log.saw ("position 272") && log.saw ("selected 5") && log.saw ("transport 1"); }));
    EXPECT_TRUE (pumpUntil ([&] { return zarvo->currentPattern == 133; }));

    // The active list changed: the editor asks for it again.
    device.send (cmd (0x0C));
    // The editor answers the device's 0x0C by asking for the active list again with 0x0B.
    EXPECT_TRUE (deviceReceives (cmd (0x0B)));

    // The device says goodbye.
    pumpUntil ([&] { return ! zarvo->isBusy(); });
    device.send (cmd (0x19));
    EXPECT_TRUE (pumpUntil ([&] { return zarvo->connectionState == ConnectionState::DisconnectedByDevice; }));
    // `log` is local, while zarvo lives on until TearDown, so the listener is removed before `log`
    // is destroyed.
    zarvo->removeListener (&log);
}
