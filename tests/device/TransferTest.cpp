/*
 * Drives the transfer classes directly, with no device: a RecordingOutput captures what each
 * sends, and hand-built sysex bodies play the device's replies. Downloads reassemble 1024-byte
 * chunks, acknowledging each one, and finish at the end marker. Uploads send one chunk per
 * acknowledgement, then the end marker, and finish at the upload-done message. Each class must
 * refuse messages not meant for it (handleMessage returns false) and must end on a failure or busy
 * status without sending again. The race tests check that a late message from an attempt re-armed
 * by startRequest, startUpload or build touches nothing of the new attempt.
 */
#include "TransferTestSupport.h"

#include <future>

#include <atomic>
#include <numeric>
#include <thread>

namespace
{
// Every test starts with a download armed for pattern 5, a 100 ms reply timeout and output to the
// recorder; block is a 5440-byte test block.
struct DownloadFixture : ::testing::Test
{
    DownloadFixture()
    {
        download.setOutput (&output);
        download.setReplyTimeout (100);
        download.startRequest (5);
    }

    // Feeds the whole block in chunks of 1024 bytes.
    void feed (const std::vector<uint8_t>& block, uint32_t upTo)
    {
        // Chunks start every 1024 bytes below upTo; the last one takes what is left of block, so
        // 5440 gives five chunks of 1024 and one of 320.
        for (uint32_t offset = 0; offset < upTo; offset += 1024)
        {
            // upTo must not pass block.size(), or the unsigned subtraction wraps.
            const auto n = std::min<uint32_t> (1024, (uint32_t) block.size() - offset);
            ASSERT_TRUE (download.handleMessage (sysex (chunk (offset, block.data() + offset, n, n))));
        }
    }

    // Reads payloadSize() bytes, which is 5440 here however much was received: the failure tests
    // compare all 5440 of them with zeros.
    std::vector<uint8_t> payload()
    {
        std::vector<uint8_t> out (download.payloadSize());
        download.readPayload (out.data(), (uint32_t) out.size());
        return out;
    }

    RecordingOutput output;
    DataDownload download;
    const std::vector<uint8_t> block = pattern (5440, 1);
    // Status 0, the acknowledgement a download sends back for each chunk it takes.
    const SysexBody ack = ZarvoSysex::respondence (0);
};
} // namespace

TEST_F (DownloadFixture, ReassemblesAcknowledgedChunksAndCompletesAtTheEndMarker)
{
    // startRequest (5) builds command 0x00 with 1, 5, 0; 5 fits in the low seven bits, so the high
    // part is 0.
    EXPECT_EQ (download.request(), ZarvoSysex::command (0x00, { 1, 5, 0 }));
    feed (block, 5440);
    // Six chunks draw six acknowledgements, but the download is not done until the end marker
    // arrives.
    EXPECT_EQ (output.count (ack), 6u);
    EXPECT_FALSE (download.isDone());
    EXPECT_TRUE (download.handleMessage (sysex (ZarvoSysex::sysexDataEnd)));
    EXPECT_TRUE (download.waitForResponse());
    EXPECT_TRUE (download.transferSucceeded());
    EXPECT_EQ (download.bytesReceived(), 5440u);
    EXPECT_EQ (payload(), block);
    EXPECT_EQ (output.count (ack), 6u) << "the end marker is not acknowledged";
}

TEST_F (DownloadFixture, ATransferEndedEarlyCompletesAsFailed)
{
    feed (block, 2048);
    EXPECT_TRUE (download.handleMessage (sysex (ZarvoSysex::sysexDataEnd)));
    EXPECT_TRUE (download.waitForResponse());
    // An end marker after 2048 of 5440 bytes completes the download, but as a failure.
    EXPECT_EQ (download.bytesReceived(), 2048u);
    EXPECT_TRUE (download.isDone());
    EXPECT_FALSE (download.transferSucceeded());
}

TEST_F (DownloadFixture, AFailureStatusEndsTheDownloadAtOnceWithAnEmptyPayload)
{
    // Status 6 before any chunk ends the download at once as a failure.
    EXPECT_TRUE (download.handleMessage (sysex (ZarvoSysex::respondence (6))));
    EXPECT_TRUE (download.waitForResponse());
    EXPECT_EQ (download.bytesReceived(), 0u);
    EXPECT_FALSE (download.transferSucceeded());
    // The payload stays all zeros: nothing of the block was written into it.
    EXPECT_EQ (payload(), std::vector<uint8_t> (5440, 0));
}

TEST_F (DownloadFixture, ABusyReplyWakesTheWaiterWithBusyAndSendsNothing)
{
    // Asking again is the waiter's, after a pause: never the input thread's, at once.
    download.setReplyTimeout (60000);
    // awaitAnswer blocks on another thread; with a 60 s timeout, it can only return within the 30
    // s wait if the busy reply wakes it.
    auto waiter = std::async (std::launch::async, [&] { return download.awaitAnswer(); });
    EXPECT_TRUE (download.handleMessage (sysex (ZarvoSysex::respondence (ZarvoSysex::statusBusy))));
    ASSERT_EQ (waiter.wait_for (std::chrono::seconds (30)), std::future_status::ready);
    EXPECT_EQ (waiter.get(), ZarvoMessage::Answer::busy);
    // The busy reply does not send the request again.
    EXPECT_EQ (output.count (download.request()), 0u);
    EXPECT_FALSE (download.isPending());
    // After busy the download is no longer armed, so a chunk is left for other handlers.
    EXPECT_FALSE (download.handleMessage (sysex (chunk (0, block.data(), 1024, 1024)))) << "nothing after it is taken";
}

TEST_F (DownloadFixture, RefusesWhatIsNoChunkOfIt)
{
    auto wrongHeader = chunk (0, block.data(), 1024, 1024);
    // Byte 4 lies in the header, ahead of the offset at bytes 5 to 7, so changing it makes the
    // body no chunk.
    wrongHeader[4] = 0x22;
    const SysexBody truncated = ZarvoSysex::command (ZarvoSysex::dataChunk, { 0, 0, 0 });   // 8 bytes, no length

    // A status reply, a chunk with a wrong header, a truncated chunk and a note-on are all
    // refused. None of them is acknowledged, and none changes the pending download or its payload.
    for (auto& body : { ZarvoSysex::respondence (0), wrongHeader, truncated })
        EXPECT_FALSE (download.handleMessage (sysex (body)));
    EXPECT_FALSE (download.handleMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));
    EXPECT_TRUE (download.isPending());
    EXPECT_EQ (payload(), std::vector<uint8_t> (5440, 0));
    EXPECT_EQ (output.count (ack), 0u);
}

TEST_F (DownloadFixture, NotPendingItTakesNothing)
{
    // Once disarmed, neither a chunk nor the end marker is taken.
    download.disarm();
    EXPECT_FALSE (download.handleMessage (sysex (chunk (0, block.data(), 1024, 1024))));
    EXPECT_FALSE (download.handleMessage (sysex (ZarvoSysex::sysexDataEnd)));
}

namespace
{
// Runs a hook the first time a chunk is unpacked into it, while that chunk is being taken.
struct HookedDownload : DataDownload
{
    HookedDownload() = default;
    uint8_t* payload() override
    {
        // std::exchange clears the hook before it runs, so it runs once, for the first chunk
        // unpacked after it is set.
        if (auto hook = std::exchange (whileTakingAChunk, nullptr))
            hook();
        return DataDownload::payload();
    }
    std::function<void()> whileTakingAChunk;
};
} // namespace

TEST (DownloadRace, ATransferArmedAgainWhileItsLastChunkIsTakenTakesNothingOfTheOneBefore)
{
    // The requesting thread gives up on a transfer and arms the next attempt just as the input
    // thread takes the old transfer's last chunk; the old end marker then follows. The new
    // attempt must not end whole with a payload the arming has cleared.
    RecordingOutput output;
    HookedDownload download;
    download.setOutput (&output);
    download.startRequest (5);
    const auto block = pattern (5440, 1);
    // Five full chunks, 5120 bytes; the sixth chunk, of 320 bytes, is the last.
    for (uint32_t offset = 0; offset < 5120; offset += 1024)
        ASSERT_TRUE (download.handleMessage (sysex (chunk (offset, block.data() + offset, 1024, 1024))));

    std::thread rearm;
    // Set only after the five chunks, so it fires while the last chunk is being taken.
    download.whileTakingAChunk = [&]
    {
        // startRacing is given the re-arm and a test for when it has taken effect: the received
        // count back at 0.
        rearm = startRacing ([&] { download.startRequest (5); }, [&] { return download.bytesReceived() == 0; });
    };
    EXPECT_TRUE (download.handleMessage (sysex (chunk (5120, block.data() + 5120, 320, 320))));
    rearm.join();

    EXPECT_TRUE (download.isPending()) << "armed again";
    download.handleMessage (sysex (ZarvoSysex::sysexDataEnd));
    // The old end marker, arriving after the re-arm, must not complete the new attempt as a
    // success.
    EXPECT_FALSE (download.transferSucceeded()) << "the old transfer's end marker completes nothing whole";
    std::vector<uint8_t> got (5440);
    download.readPayload (got.data(), 5440);
    EXPECT_EQ (got, std::vector<uint8_t> (5440, 0)) << "nothing of the old transfer is left in the new one";
}

TEST (EffectsDownload, CompletesOnItsOneUnacknowledgedReplyAndChecksTheLength)
{
    const auto table = pattern (66, 3);
    // Length fields of 66, 60 and 70 against a 66-byte table: only 66 succeeds; 60 keeps the first
    // 60 bytes; 70 claims more than the reply carries and keeps none.
    for (uint32_t lengthField : { 66u, 60u, 70u })
    {
        RecordingOutput output;
        ZarvoRequestEffects effects;
        effects.setOutput (&output);
        effects.build();

        // The length goes in two seven-bit bytes, low first: 66 is 0x42, 0 and 70 is 0x46, 0.
        const auto reply = withPacked (
            ZarvoSysex::command (ZarvoSysex::effectsReply, { 0, (uint8_t) (lengthField & 0x7F), (uint8_t) (lengthField >> 7) }), table);

        EXPECT_TRUE (effects.handleMessage (sysex (reply)));
        EXPECT_TRUE (effects.isDone()) << lengthField;
        EXPECT_EQ (effects.transferSucceeded(), lengthField == 66) << lengthField;
        // The effects reply completes the request on its own; nothing is sent back.
        EXPECT_TRUE (output.sent.empty()) << "no acknowledgement";
        // Only the bytes the length field claims, and nothing of a reply that claims more than
        // it carries.
        std::vector<uint8_t> got (66), taken (66, 0);
        if (lengthField <= 66)
            std::copy (table.begin(), table.begin() + lengthField, taken.begin());
        effects.readPayload (got.data(), 66);
        EXPECT_EQ (got, taken) << lengthField;
    }
}

TEST (EffectsDownload, ABusyReplyEndsItWithoutSendingAgain)
{
    RecordingOutput output;
    ZarvoRequestEffects effects;
    effects.setOutput (&output);
    effects.build();
    EXPECT_TRUE (effects.handleMessage (sysex (ZarvoSysex::respondence (ZarvoSysex::statusBusy))));
    // Busy ends the request without sending it again, and awaitAnswer reports busy.
    EXPECT_EQ (output.count (ZarvoSysex::sysexRequestEffects), 0u);
    EXPECT_EQ (effects.awaitAnswer(), ZarvoMessage::Answer::busy);
}

//==============================================================================
namespace
{
// Every test starts with an upload of a 5440-byte test block for pattern 300, armed and sending to
// the recorder.
struct UploadFixture : ::testing::Test
{
    UploadFixture()
    {
        upload.setOutput (&output);
        upload.setPayload (block.data(), (uint32_t) block.size());
        upload.startUpload (300);
    }

    RecordingOutput output;
    ZarvoSendPatternReq<_DATA_PATTERN_BODY, 1> upload;
    const std::vector<uint8_t> block = pattern (5440, 2);
};
} // namespace

TEST_F (UploadFixture, SendsAChunkPerAcknowledgementThenTheEndMarkerAndCompletesAtUploadDone)
{
    // 300 goes out in two seven-bit halves: 300 & 0x7F = 44 and 300 >> 7 = 2.
    EXPECT_EQ (upload.request(), ZarvoSysex::command (0x01, { 1, 300 & 0x7F, 300 >> 7 }));

    std::vector<uint8_t> reassembled (5440);
    std::vector<uint32_t> lengths;
    // Each status-0 acknowledgement draws one chunk. Its offset is read from bytes 5 to 7, its
    // length from 8 and 9, seven bits per byte, and the packed data from byte 10 on is unpacked
    // into place.
    for (int reply = 0; reply < 6; ++reply)
    {
        ASSERT_TRUE (upload.handleMessage (sysex (ZarvoSysex::respondence (0))));
        const auto& c = output.sent.back();
        // For example, offset 4096 arrives as 0, 32, 0, since 32 × 128 = 4096.
        const uint32_t offset = c[5] + 128u * c[6] + 16384u * c[7];
        lengths.push_back (c[8] + 128u * c[9]);
        EXPECT_EQ (unpackSevenBit (reassembled.data() + offset, c.data() + 10, (uint32_t) c.size() - 10), lengths.back());
    }
    // 5440 = 5 × 1024 + 320.
    EXPECT_EQ (lengths, (std::vector<uint32_t> { 1024, 1024, 1024, 1024, 1024, 320 }));
    EXPECT_EQ (reassembled, block);

    // A seventh acknowledgement draws the end marker rather than a chunk; the upload completes
    // only when sysexUploadDone arrives.
    ASSERT_TRUE (upload.handleMessage (sysex (ZarvoSysex::respondence (0))));
    EXPECT_EQ (output.sent.back(), ZarvoSysex::sysexDataEnd);
    EXPECT_FALSE (upload.isDone());

    EXPECT_TRUE (upload.handleMessage (sysex (ZarvoSysex::sysexUploadDone)));
    EXPECT_TRUE (upload.succeeded());
}

TEST_F (UploadFixture, RhythmPartGoesInNineFullChunksAndOneOfTwenty)
{
    ZarvoSendPatternReq<_RHYTHM_PATTERN_VER2, 0> rhythm;
    rhythm.setOutput (&output);
    rhythm.startUpload (0);
    // Ten acknowledgements give ten chunks, the last of 20 bytes, so the rhythm part is 9 × 1024 +
    // 20 = 9236 bytes: the record's 14676 bytes minus the data part's 5440.
    for (int reply = 0; reply < 10; ++reply)
        rhythm.handleMessage (sysex (ZarvoSysex::respondence (0)));
    const auto& last = output.sent.back();
    EXPECT_EQ (last[8] + 128 * last[9], 20);
    EXPECT_EQ (output.sent.size(), 10u);
}

TEST_F (UploadFixture, AFailureStatusEndsTheUploadUnsuccessfully)
{
    upload.handleMessage (sysex (ZarvoSysex::respondence (0)));
    // Status 8 after one chunk ends the upload unsuccessfully with the CRC text.
    EXPECT_TRUE (upload.handleMessage (sysex (ZarvoSysex::respondence (8))));
    EXPECT_TRUE (upload.isDone());
    EXPECT_FALSE (upload.succeeded());
    EXPECT_EQ (upload.respondenceText(), "Error: CRC32 isn't correct");
}

TEST_F (UploadFixture, WhilePendingItLeavesTheDevicesOtherMessagesToTheirHandlers)
{
    // A disconnect and a note-on are refused and left for their own handlers; nothing is sent, and
    // the upload stays armed.
    EXPECT_FALSE (upload.handleMessage (sysex (ZarvoSysex::sysexDisconnect)));
    EXPECT_FALSE (upload.handleMessage (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1)));
    EXPECT_TRUE (output.sent.empty());
    EXPECT_TRUE (upload.isPending());
}

namespace
{
// Runs a hook the first time the payload's size is asked for once it is set: while an
// acknowledgement is being taken, just before the next chunk is made.
struct HookedUpload : ZarvoSendPatternReq<_DATA_PATTERN_BODY, 1>
{
    // payloadSize is const, hence the mutable hook; std::exchange clears it, so it runs only once.
    uint32_t payloadSize() const override
    {
        if (auto hook = std::exchange (whileTakingAnAck, nullptr))
            hook();
        return ZarvoSendPatternReq::payloadSize();
    }
    mutable std::function<void()> whileTakingAnAck;
};
} // namespace

TEST (UploadRace, AnUploadArmedAgainWhileAnAcknowledgementIsTakenGetsNoChunkOfTheOneBefore)
{
    // The link thread gives up on an upload and starts the next one (new payload, armed again)
    // just as the input thread takes the old upload's acknowledgement. The old acknowledgement
    // must not send a chunk of the new upload before its request, nor move its count: the
    // device would never get that chunk, and the upload would still end as a success.
    RecordingOutput output;
    HookedUpload upload;
    upload.setOutput (&output);
    const auto first = pattern (5440, 2), second = pattern (5440, 7);
    upload.setPayload (first.data(), 5440);
    upload.startUpload (300);
    // Four acknowledgements send four full chunks, 4096 bytes.
    for (int reply = 0; reply < 4; ++reply)
        ASSERT_TRUE (upload.handleMessage (sysex (ZarvoSysex::respondence (0))));
    ASSERT_EQ (upload.bytesSent(), 4096u);

    std::thread next;
    upload.whileTakingAnAck = [&]
    {
        // The racing thread sets a second payload and arms for pattern 301; the test for its
        // taking effect is the sent count back at 0.
        next = startRacing (
            [&]
            {
                upload.setPayload (second.data(), 5440);
                upload.startUpload (301);
            },
            [&] { return upload.bytesSent() == 0; });
    };
    const auto sentBefore = output.sent.size();
    upload.handleMessage (sysex (ZarvoSysex::respondence (0)));
    next.join();

    // The old acknowledgement still sends exactly one chunk: at 4096 and made of the first
    // payload.
    ASSERT_EQ (output.sent.size(), sentBefore + 1);
    const auto& stray = output.sent.back();
    EXPECT_EQ (stray[5] + 128u * stray[6] + 16384u * stray[7], 4096u) << "the old upload's chunk, at its own place";
    std::vector<uint8_t> got (2048);
    // unpackSevenBit returns how many bytes it unpacked; resizing to that count trims the
    // 2048-byte buffer to the chunk's 1024 bytes.
    got.resize (unpackSevenBit (got.data(), stray.data() + 10, (uint32_t) stray.size() - 10));
    EXPECT_EQ (got, std::vector<uint8_t> (first.begin() + 4096, first.begin() + 5120)) << "made of the old upload's payload";

    EXPECT_TRUE (upload.isPending()) << "armed again";
    EXPECT_EQ (upload.bytesSent(), 0u) << "the new upload has sent nothing yet";
    // The new upload's own first acknowledgement starts it at offset 0.
    ASSERT_TRUE (upload.handleMessage (sysex (ZarvoSysex::respondence (0))));
    const auto& c = output.sent.back();
    EXPECT_EQ (c[5] + 128u * c[6] + 16384u * c[7], 0u) << "the new upload starts at its first byte";
}

//==============================================================================
namespace
{
// A settings-data reply with length bytes lo, hi after a 0 argument, and the block packed behind
// them.
SysexBody settingsReply (const std::vector<uint8_t>& block, uint8_t lo, uint8_t hi)
{
    return withPacked (ZarvoSysex::command (ZarvoSysex::ringSettingsData, { 0, lo, hi }), block);
}
} // namespace

TEST (RingSettings, TakesExactly191BytesAndAnswersWithTheStatus)
{
    const auto good = pattern (191, 4);
    // A length field of 0x3F, 0x01 is 63 + 128 = 191; 0x3E, 0x01 is 190. A reply is taken only
    // when the field and the bytes carried both come to 191.
    struct Case
    {
        const char* what;
        SysexBody reply;
        bool taken;
    } cases[] = {
        { "the block", settingsReply (good, 0x3F, 0x01), true },
        { "a wrong length field", settingsReply (good, 0x3E, 0x01), false },
        { "too few bytes", settingsReply (pattern (190, 4), 0x3F, 0x01), false },
        { "too many bytes", settingsReply (pattern (200, 4), 0x3F, 0x01), false },
        { "no data at all", ZarvoSysex::command (ZarvoSysex::ringSettingsData, { 0, 0x3F }), false },
    };
    for (auto& c : cases)
    {
        RecordingOutput output;
        ZarvoRingSettings settings;
        settings.setOutput (&output);
        // Filled with 0xAA, so a refused reply can be seen to have written nothing.
        settings.received.fill (0xAA);
        settings.build();

        EXPECT_TRUE (settings.handleMessage (sysex (c.reply))) << c.what;
        EXPECT_EQ (settings.isDone(), c.taken) << c.what;
        // Every reply gets an answer: status 0 when taken, 7 when refused.
        EXPECT_EQ (output.sent.back(), ZarvoSysex::respondence (c.taken ? 0 : 7)) << c.what;
        if (c.taken)
            EXPECT_TRUE (std::equal (good.begin(), good.end(), settings.received.begin())) << c.what;
        else
            EXPECT_EQ (settings.received[0], 0xAA) << c.what;
    }
}

TEST (RingSettings, ABlockTakenWhileTheRequestIsArmedAgainAnswersOnlyTheRequestItCameFor)
{
    // A late block for a request that was given up on, taken just as the next request is
    // armed, must leave the new request waiting for its own.
    struct HookedSettings : ZarvoRingSettings
    {
        void complete() override
        {
            if (auto hook = std::exchange (whileTakingTheBlock, nullptr))
                hook();
            ZarvoRingSettings::complete();
        }
        std::function<void()> whileTakingTheBlock;
    };
    RecordingOutput output;
    HookedSettings settings;
    settings.setOutput (&output);
    settings.build();
    std::thread next;
    std::atomic<bool> armedAgain { false };
    settings.whileTakingTheBlock = [&]
    {
        // Re-arms with build on another thread while the block is being completed; armedAgain
        // marks that the re-arm has happened.
        next = startRacing ([&] { settings.build(); armedAgain = true; }, [&] { return armedAgain.load(); });
    };
    EXPECT_TRUE (settings.handleMessage (sysex (settingsReply (pattern (191, 4), 0x3F, 0x01))));
    next.join();

    EXPECT_TRUE (settings.isPending()) << "armed again, and waiting";
    EXPECT_FALSE (settings.isDone()) << "the late block answered the new request";
}

TEST (RingSettings, AWrongHeaderGoesToTheNextReceiverAndBusyEndsTheArming)
{
    RecordingOutput output;
    ZarvoRingSettings settings;
    settings.setOutput (&output);
    settings.build();

    auto wrong = settingsReply (pattern (191, 4), 0x3F, 0x01);
    // The first argument changed from 0 to 1 makes the body no settings reply.
    wrong[5] = 1;
    EXPECT_FALSE (settings.handleMessage (sysex (wrong)));
    // Status 6 is refused as well, and nothing is sent for either message.
    EXPECT_FALSE (settings.handleMessage (sysex (ZarvoSysex::respondence (6))));
    EXPECT_TRUE (output.sent.empty());

    // Asked again by the link thread after a pause, not from here.
    EXPECT_TRUE (settings.handleMessage (sysex (ZarvoSysex::respondence (ZarvoSysex::statusBusy))));
    EXPECT_TRUE (output.sent.empty());
    EXPECT_EQ (settings.awaitAnswer(), ZarvoMessage::Answer::busy);
}

TEST (RingSettings, TheUploadCarriesTheBlockPacked)
{
    const auto block = pattern (191, 5);
    ZarvoSendRingSettings upload;
    const auto body = ZarvoMessage::bodyOf (upload.buildUpload (block.data()));
    // 8 header bytes plus 219 packed ones: 191 data bytes and one extra byte for each of the 28
    // started groups of seven.
    ASSERT_EQ (body.size(), 227u);
    EXPECT_EQ (SysexBody (body.begin(), body.begin() + 8), ZarvoSysex::command (0x16, { 0, 0x3F, 0x01 }));
    std::vector<uint8_t> unpacked (191);
    EXPECT_EQ (unpackSevenBit (unpacked.data(), body.data() + 8, 219), 191u);
    EXPECT_EQ (unpacked, block);
    // Building the upload leaves it armed for the device's answer.
    EXPECT_TRUE (upload.isPending());
}

TEST (CommandBytes, MaskEveryDataByteToSevenBits)
{
    // Every data byte is masked with 0x7F: 200 becomes 72, and 1000 is split into 1000 & 0x7F =
    // 104 and 1000 >> 7 = 7.
    EXPECT_EQ (ZarvoMessage::bodyOf (ZarvoSendStepNote (60, 2, 200, 1000).build()),
               ZarvoSysex::command (0x10, { 2, 60, 200 & 0x7F, 1000 & 0x7F, 1000 >> 7 }));
    // 0x90 & 0x7F = 0x10.
    EXPECT_EQ (ZarvoMessage::bodyOf (ZarvoSendNote (0x90, 1, 0).build()), ZarvoSysex::command (0x11, { 1, 0x10, 0 }));
    // The edit command's own bytes are masked too: 0xE9 becomes 0x69.
    EXPECT_EQ (ZarvoMessage::bodyOf (ZarvoEditCommand (ZarvoSysex::command (0x0A, { 0x48, 0x01, 0xE9 })).build()),
               ZarvoSysex::command (0x0A, { 0x48, 0x01, 0x69 }));

    ZarvoSetOscillator announce;
    // 600 is sent as 0x58, 0x04 (88 + 4 × 128). With 1 the first two data bytes are 4, 1; with 33
    // they are 33, 33.
    EXPECT_EQ (ZarvoMessage::bodyOf (announce.build (1, 4, 600)), ZarvoSysex::command (0x1B, { 4, 1, 0x58, 0x04 }));
    EXPECT_EQ (ZarvoMessage::bodyOf (announce.build (33, 4, 600)), ZarvoSysex::command (0x1B, { 33, 33, 0x58, 0x04 }));
}
