/*
 * Tests that malformed system-exclusive input from the device is refused without harm. It first
 * pins down what JUCE's byte parser hands on when a sysex is interrupted by another status byte.
 * It then feeds those messages to every receiver directly. The fixture test connects an emulated
 * device and snapshots the object's copy of the device data. With each request armed in turn, it
 * sends a long list of malformed replies, then a position report that serves as a barrier.
 * Afterwards the copy must be unchanged and fresh downloads must still succeed.
 */
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"
#include "TransferTestSupport.h"

#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

namespace
{
// What JUCE's MIDI parser hands on for a stream of bytes, as the MIDI input thread gets it.
std::vector<juce::MidiMessage> parsedByJuce (const std::vector<uint8_t>& stream)
{
    // Collects each message the parser completes, in order; partial-sysex callbacks are ignored,
    // so only finished messages are returned.
    struct Collector
    {
        void handleIncomingMidiMessage (void*, const juce::MidiMessage& m) { messages.push_back (m); }
        void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}
        std::vector<juce::MidiMessage> messages;
    } collector;
    // The constructor argument is the parser's initial buffer size.
    juce::MidiDataConcatenator parser (256);
    // The whole stream goes in one push with timestamp 0 and no user data, so the result holds
    // what the parser completes from it in this single call.
    parser.pushMidiData (stream.data(), (int) stream.size(), 0.0, (void*) nullptr, collector);
    return collector.messages;
}

// Sysex cut short by the next status byte: a lone F0, and one without its F7.
std::vector<juce::MidiMessage> cutShort()
{
    std::vector<juce::MidiMessage> out;
    // Each stream opens a sysex and breaks it with another F0 or a note-on status, some after a
    // few data bytes; the messages parsed from all four streams are concatenated.
    for (auto& stream : { std::vector<uint8_t> { 0xF0, 0xF0, 0x90 }, std::vector<uint8_t> { 0xF0, 0x7D, 0xF0, 0x90, 0x3C },
                          std::vector<uint8_t> { 0xF0, 0xF0, 0x90, 0x3C, 0x40 },
                          std::vector<uint8_t> { 0xF0, 0x7D, 0x00, 0x70, 0x63, 0x20, 0xF0, 0x7D, 0x00, 0x70, 0x00, 0x00, 0x90, 0x3C, 0x40 } })
        for (auto& m : parsedByJuce (stream))
            out.push_back (m);
    return out;
}

// Everything the device sends, whole, with the index where bytes start that a receiver takes
// as they come (the settings block's data).
struct Reply
{
    // One well-formed reply as the device would send it.
    SysexBody body;
    // SIZE_MAX means every byte is checked; a smaller value limits the high-bit variants in
    // malformedInput to bytes before it, since bytes from there on are stored as received.
    size_t keptFrom;
};

// Builds one well-formed reply of each kind; the settings reply carries the given block packed, so
// its data equals the block the caller already holds.
std::vector<Reply> everyReply (const std::vector<uint8_t>& settingsBlock)
{
    // The settings reply's header is 8 bytes, matching its keptFrom below; the packed block
    // follows it.
    const auto settings = withPacked (ZarvoSysex::command (ZarvoSysex::ringSettingsData, { 0, 0x3F, 0x01 }), settingsBlock);
    const auto data = pattern (20, 9);
    std::vector<Reply> replies {
        { { 0x7E, 0x00, 0x06, 0x02, manufacturerId, 0x70, 0x00, 0x00, 0x00, '1', '.', '0', '.' }, SIZE_MAX },
        { ZarvoSysex::respondence (0), SIZE_MAX },
        { ZarvoSysex::respondence (6), SIZE_MAX },
        { chunk (0, data.data(), 20, 20), SIZE_MAX },
        { ZarvoSysex::sysexDataEnd, SIZE_MAX },
        { ZarvoSysex::sysexUploadDone, SIZE_MAX },
        { settings, 8 },
        { withPacked (ZarvoSysex::command (ZarvoSysex::effectsReply, { 0, 66, 0 }), pattern (66, 4)), SIZE_MAX },
        { ZarvoSysex::command (ZarvoSysex::position, { 0x10, 0x02 }), SIZE_MAX },
        { ZarvoSysex::command (ZarvoSysex::currentPattern, { 0x10, 0x02 }), SIZE_MAX },   // 272: a top bit puts it past 383
        { ZarvoSysex::command (ZarvoSysex::selectInstrument, { 5 }), SIZE_MAX },
        { ZarvoSysex::command (ZarvoSysex::transport, { 0 }), SIZE_MAX },
        { ZarvoSysex::sysexDisconnect, SIZE_MAX },
        { ZarvoSysex::sysexUpdateActiveAudioList, SIZE_MAX },
    };
    return replies;
}

// Never a whole reply: cut-short sysex, an empty one, every proper prefix of each reply, each
// reply made longer, and each with a byte above 0x7F.
std::vector<juce::MidiMessage> malformedInput (const std::vector<uint8_t>& settingsBlock)
{
    // The empty sysex below is also produced again as the length-0 prefix of each reply.
    auto out = cutShort();
    out.push_back (sysex ({}));
    for (auto& reply : everyReply (settingsBlock))
    {
        const auto& body = reply.body;
        // Prefixes of lengths 0 to size-1, so every truncation but the whole reply; a 7-byte body
        // gives 7 prefixes.
        for (size_t n = 0; n < body.size(); ++n)
            out.push_back (sysex (SysexBody (body.begin(), body.begin() + (long) n)));
        // Padding with 0x11, a legal data byte, leaves length as the only fault; one byte over and
        // 300 over.
        for (size_t extra : { 1, 300 })
        {
            auto longer = body;
            longer.resize (body.size() + extra, 0x11);
            out.push_back (sysex (longer));
        }
        // Sets bit 7 in one byte at a time; for the settings reply (keptFrom 8) only indexes 0 to
        // 7 are flipped, for every other reply each byte is.
        for (size_t i = 0; i < std::min (body.size(), reply.keptFrom); ++i)
        {
            auto high = body;
            high[i] |= 0x80;
            out.push_back (sysex (high));
        }
    }
    return out;
}
} // namespace

// Both streams must give a first message that JUCE marks as sysex with a data size of -1, and
// viewOf must report it as not whole.
TEST (MalformedInput, JucesParserHandsOnALoneF0WhenASysexIsCutShort)
{
    for (auto& stream : { std::vector<uint8_t> { 0xF0, 0xF0, 0x90 }, std::vector<uint8_t> { 0xF0, 0x7D, 0xF0, 0x90, 0x3C } })
    {
        const auto messages = parsedByJuce (stream);
        ASSERT_FALSE (messages.empty());
        EXPECT_TRUE (messages[0].isSysEx());
        EXPECT_EQ (messages[0].getSysExDataSize(), -1) << "the case every receiver must bound";
        EXPECT_FALSE (ZarvoMessage::viewOf (messages[0]).whole);
    }
}

// Each receiver is armed with build, must refuse every cut-short message without throwing and must
// not be done afterwards; disarm leaves it unarmed before the next receiver runs.
TEST (MalformedInput, EveryReceiverRefusesASysexCutShortWithoutThrowing)
{
    Zarvo z (std::make_shared<VirtualMidiBus>(), fastTimings());
    for (auto* receiver : ZarvoTestSeam (z).receiverMessages())
    {
        receiver->build();
        for (auto& m : cutShort())
        {
            bool taken = false;
            EXPECT_NO_THROW (taken = receiver->handleMessage (m)) << receiver->getName();
            EXPECT_FALSE (taken) << receiver->getName() << " " << m.getDescription();
        }
        EXPECT_FALSE (receiver->isDone()) << receiver->getName();
        receiver->disarm();
    }
}

//==============================================================================
namespace
{
// The device object's copy of the device's data, whole.
struct Copy
{
    // store holds the raw bytes of every pattern record back to back, so any byte change in any
    // pattern shows up in the comparison.
    std::vector<uint8_t> store, settings;
    std::vector<std::string> names;
    std::vector<AudioFileEntry> files, active;
    std::array<uint8_t, 66> effects {};
    uint16_t currentPattern = 0;

    bool operator== (const Copy& o) const
    {
        return store == o.store && settings == o.settings && names == o.names && files == o.files && active == o.active
               && effects == o.effects && currentPattern == o.currentPattern;
    }
};

// Reads each part through the object's getters; settings come through the test seam.
Copy copyOf (Zarvo& z)
{
    Copy c;
    for (int p = 0; p < Zarvo::patternCount; ++p)
    {
        const auto record = z.patternRecord (p);
        // Appends sizeof (PatternRecord) bytes per pattern, so store ends up patternCount times
        // that size.
        c.store.insert (c.store.end(), bytesOf (record), bytesOf (record) + sizeof (PatternRecord));
    }
    const auto settings = ZarvoTestSeam (z).copy().settings();
    c.settings.assign (settings.begin(), settings.end());
    z.getPatternNames (c.names);
    z.getAudioFiles (c.files);
    z.getActiveAudioFiles (c.active);
    c.effects = z.effectTypeTable();
    c.currentPattern = z.currentPattern;
    return c;
}
} // namespace

using MalformedInputFromTheDevice = EmulatedDeviceTest;

// The device must stay connected and idle before the snapshot, so that no transfer in flight
// changes the copy during the test.
TEST_F (MalformedInputFromTheDevice, ReachesEveryArmedReceiverAndLeavesTheCopyAndTheObjectWhole)
{
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_FALSE (zarvo->isBusy());
    const auto before = copyOf (*zarvo);
    // Built from the settings already held, so the settings reply in the input carries the same
    // data as the copy.
    const auto input = malformedInput (before.settings);

    // A zeroed 191-byte block holding the current settings, handed to the settings-upload arming
    // below.
    std::array<uint8_t, 191> block {};
    std::copy (before.settings.begin(), before.settings.end(), block.begin());

    // Each request armed alone, as an exchange would arm it; the reports listen throughout.
    auto& z = *zarvo;
    // Each entry arms a single request, or none; the unsolicited reports listen in every round.
    const std::pair<const char*, std::function<void()>> armed[] = {
        { "nothing but the reports", [] {} },
        { "identity", [&] { ZarvoTestSeam (z).identityMessage().build(); } },
        { "connect", [&] { ZarvoTestSeam (z).connectMessage().build(); } },
        { "announce", [&] { ZarvoTestSeam (z).setOscillatorMessage().build(); } },
        { "data part", [&] { ZarvoTestSeam (z).dataPatternReq().startRequest (0); } },
        { "rhythm part", [&] { ZarvoTestSeam (z).rhythmPatternReq().startRequest (0); } },
        { "effects", [&] { ZarvoTestSeam (z).requestEffectsMessage().build(); } },
        { "data upload", [&] { ZarvoTestSeam (z).sendDataPatternReq().startUpload (0); } },
        { "rhythm upload", [&] { ZarvoTestSeam (z).sendRhythmPatternReq().startUpload (0); } },
        { "settings", [&] { ZarvoTestSeam (z).ringSettingsMessage().build(); } },
        { "settings upload", [&] { ZarvoTestSeam (z).sendRingSettingsMessage().buildUpload (block.data()); } },
        { "names", [&] { ZarvoTestSeam (z).patternNameListMessage().build(); } },
        { "audio list", [&] { ZarvoTestSeam (z).audioFileListMessage().build(); } },
        { "active audio list", [&] { ZarvoTestSeam (z).activeAudioFileListMessage().build(); } },
    };

    // Starts at 1000 and rises each round, so the value awaited below belongs to this round's
    // report and not to an earlier one.
    uint16_t round = 1000;
    for (auto& [what, arm] : armed)
    {
        arm();
        for (auto& m : input)
            device->sendMessageToEditor (m);
        // The position report is first in line, ahead of any armed request: once it arrives,
        // everything before it was handled.
        device->reportPosition (++round);
        // Waits for this round's report; a failure names the armed request.
        ASSERT_TRUE (pumpUntil ([&] { return ZarvoTestSeam (z).positionMessage().position == round; }, 20000)) << what;

        // Disarms the messages armed above and every request, so the next round starts with only
        // its own arming; the copy must then equal the snapshot.
        for (auto* m : std::initializer_list<ZarvoMessage*> { &ZarvoTestSeam (z).identityMessage(), &ZarvoTestSeam (z).connectMessage(), &ZarvoTestSeam (z).ringSettingsMessage(),
                                                              &ZarvoTestSeam (z).requestEffectsMessage(), &ZarvoTestSeam (z).patternNameListMessage() })
            m->disarm();
        for (auto* m : ZarvoTestSeam (z).requestMessages())
            m->disarm();
        EXPECT_TRUE (copyOf (z) == before) << what;
    }

    // Still usable: every download goes through and the copy matches the device again.
    pumpFor (100);   // relays of reports with odd values end
    // A real download of pattern 0 must still succeed after all the rounds.
    ASSERT_TRUE (ZarvoTestSeam (z).requestPattern (0, true));
    EXPECT_NO_THROW (ZarvoTestSeam (z).requestPatternNames (false));
    EXPECT_NO_THROW (ZarvoTestSeam (z).requestRingSettings());
    EXPECT_NO_THROW (ZarvoTestSeam (z).requestEffects());
    // The downloads bring back the device's data, which was never changed, so the copy must again
    // equal the snapshot.
    EXPECT_TRUE (copyOf (z) == before);
    EXPECT_EQ (z.connectionState, ConnectionState::Connected);
    // Runs the check on the emulator's memory: the object must hold a settings block whose bytes
    // match the emulator's ring settings.
    EXPECT_TRUE (device->withMemory ([&] (ZarvoEmulatorMemory& m) {
        return z.settingsBlock() && std::equal (m.ringSettings.begin(), m.ringSettings.end(), z.settingsBlock()->begin());
    }));
}
