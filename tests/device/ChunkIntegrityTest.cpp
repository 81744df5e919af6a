#include "DeviceTestSupport.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "TransferTestSupport.h"

namespace
{
// One message the device sends during a download.
struct Step
{
    enum Kind
    {
        chunk,
        end,
    } kind;
    uint32_t offset = 0, carried = 0, claimed = 0;
};

Step chunkOf (uint32_t offset, uint32_t carried, uint32_t claimed) { return { Step::chunk, offset, carried, claimed }; }
const Step endMarker { Step::end };

// Honest chunks of at most 1024 bytes from `from` up to `to`.
std::vector<Step> inOrder (uint32_t from, uint32_t to)
{
    std::vector<Step> steps;
    for (uint32_t offset = from; offset < to; offset += 1024)
    {
        const auto n = std::min<uint32_t> (1024, to - offset);
        steps.push_back (chunkOf (offset, n, n));
    }
    return steps;
}

std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST (ChunkedDownload, TakesChunksOnlyInOrderAndWithTheBytesTheyClaim)
{
    // Data beyond the payload's 5440 bytes, for a chunk that runs past its end.
    const auto source = pattern (6144, 1);

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool succeeds;   // false with answered false: still waiting for its answer
        bool answered;
        uint32_t holds;   // the payload equals the source up to here and is zero after
        size_t acknowledged;
    } cases[] = {
        { "every chunk in order, then the end marker", inOrder (0, 5440) + std::vector<Step> { endMarker }, true, true, 5440, 6 },
        { "a hole after the first chunk", inOrder (0, 1024) + inOrder (2048, 5440) + std::vector<Step> { endMarker }, false, true, 1024, 1 },
        // What an earlier request of the same transfer still brings in: a first chunk starts over,
        // a later one is passed over. Before the first chunk, a chunk further on or an end marker
        // is the rest of an earlier answer: this request is still to be answered.
        { "a first chunk again", inOrder (0, 1024) + inOrder (0, 5440) + std::vector<Step> { endMarker }, true, true, 5440, 7 },
        { "an older chunk in the middle", inOrder (0, 3072) + inOrder (1024, 2048) + inOrder (3072, 5440) + std::vector<Step> { endMarker },
          true, true, 5440, 6 },
        { "only the last chunk, then the end marker", { chunkOf (5120, 320, 320), endMarker }, false, false, 0, 0 },
        { "a first chunk far past the end", { chunkOf (2000000, 1024, 1024), endMarker }, false, false, 0, 0 },
        { "the end marker before any chunk", { endMarker }, false, false, 0, 0 },
        { "the rest of an earlier answer, then the whole of this one",
          std::vector<Step> { chunkOf (4096, 1024, 1024), endMarker } + inOrder (0, 5440) + std::vector<Step> { endMarker }, true, true, 5440, 6 },
        { "a chunk claiming more than it carries", { chunkOf (0, 1023, 1024) }, false, true, 0, 0 },
        { "extra bytes beyond the claim are dropped", { chunkOf (0, 1024, 1000), endMarker }, false, true, 1000, 1 },
        { "the next chunk follows on from the claim",
          std::vector<Step> { chunkOf (0, 1024, 1000) } + inOrder (1000, 5440) + std::vector<Step> { endMarker }, true, true, 5440, 6 },
        { "an in-order chunk passing the end", inOrder (0, 5120) + std::vector<Step> { chunkOf (5120, 1024, 1024) }, false, true, 5120, 5 },
    };

    for (auto& c : cases)
    {
        RecordingOutput output;
        DataDownload download;
        download.setOutput (&output);
        download.startRequest (5);

        for (auto& step : c.steps)
        {
            if (step.kind == Step::chunk)
                download.handleMessage (sysex (chunk (step.offset, source.data() + std::min<uint32_t> (step.offset, 5120),
                                                      step.carried, step.claimed)));
            else
                download.handleMessage (sysex (ZarvoSysex::sysexDataEnd));
        }

        EXPECT_EQ (download.isDone(), c.answered) << c.what;
        EXPECT_EQ (download.transferSucceeded(), c.succeeds) << c.what;
        EXPECT_EQ (output.count (ZarvoSysex::respondence (0)), c.acknowledged) << c.what;

        std::vector<uint8_t> expected (5440, 0), payload (5440);
        std::copy (source.begin(), source.begin() + c.holds, expected.begin());
        download.readPayload (payload.data(), 5440);
        EXPECT_EQ (payload, expected) << c.what;
    }
}

TEST (ChunkedDownload, AWholeTransferThatCameBeforeTheRequestWentOutIsNotItsAnswer)
{
    // An older request's transfer, still coming in when the next request of the same part is
    // armed: no answer to a request comes before it went out.
    const auto older = pattern (5440, 1), answer = pattern (5440, 2);
    const auto feed = [] (DataDownload& d, const std::vector<uint8_t>& bytes) {
        for (uint32_t offset = 0; offset < 5440; offset += 1024)
            d.handleMessage (sysex (chunk (offset, bytes.data() + offset, std::min<uint32_t> (1024, 5440 - offset),
                                           std::min<uint32_t> (1024, 5440 - offset))));
        d.handleMessage (sysex (ZarvoSysex::sysexDataEnd));
    };

    RecordingOutput output;
    DataDownload download;
    download.setOutput (&output);
    download.answerOnlyOnceSent();
    download.startRequest (5);
    feed (download, older);
    EXPECT_FALSE (download.isDone());
    EXPECT_EQ (download.bytesReceived(), 0u);
    EXPECT_EQ (output.count (ZarvoSysex::respondence (0)), 0u) << "nothing of it acknowledged";

    download.requestGoesOut();
    feed (download, answer);
    EXPECT_TRUE (download.transferSucceeded());
    std::vector<uint8_t> payload (5440);
    download.readPayload (payload.data(), 5440);
    EXPECT_EQ (payload, answer);

    // The wait is for that one arming: the next one armed outside an exchange takes at once.
    download.startRequest (6);
    feed (download, older);
    EXPECT_TRUE (download.transferSucceeded());
}

TEST (ChunkedUpload, AnUploadDoneBeforeEveryByteWentOutFailsTheUpload)
{
    const auto block = pattern (5440, 2);
    // Status 0 replies before the device's upload-done: each of the first six brings the next
    // chunk (the first one accepts the request), the seventh the end marker.
    const std::pair<int, bool> cases[] = { { 0, false }, { 1, false }, { 3, false }, { 6, true }, { 7, true } };
    for (auto [replies, succeeds] : cases)
    {
        RecordingOutput output;
        ZarvoSendPatternReq<_DATA_PATTERN_BODY, 1> upload;
        upload.setOutput (&output);
        upload.setPayload (block.data(), (uint32_t) block.size());
        upload.startUpload (3);
        for (int i = 0; i < replies; ++i)
            upload.handleMessage (sysex (ZarvoSysex::respondence (0)));

        EXPECT_TRUE (upload.handleMessage (sysex (ZarvoSysex::sysexUploadDone))) << replies;
        EXPECT_TRUE (upload.isDone()) << replies;
        EXPECT_EQ (upload.succeeded(), succeeds) << replies;
        EXPECT_EQ (upload.status(), 0) << "no failure status came: the early end is the failure";
    }
}

//==============================================================================
namespace
{
using Kind = ZarvoEmulatorFault::Kind;

using BrokenTransfers = ConnectedDeviceTest;
} // namespace

TEST_F (BrokenTransfers, AListWithAHoleFailsAndKeepsWhatItHeld)
{
    std::vector<std::string> names;
    ASSERT_TRUE (zarvo->getPatternNames (names));
    device->withMemory ([] (ZarvoEmulatorMemory& m) { m.patternNames[3 * 16] ^= 0x01; return 0; });
    // Twice: the look at the names below asks for them again, and must not get the new ones.
    device->injectFault ({ ZarvoSysex::patternListRequest, Kind::skipChunk, 3, 2 });
    EXPECT_THROW (ZarvoTestSeam (*zarvo).requestPatternNames (false), std::runtime_error);
    EXPECT_EQ (zarvo->getLastError(), "Error receiving correct Pattern Name List response!");
    std::vector<std::string> namesNow;
    zarvo->getPatternNames (namesNow);
    EXPECT_EQ (namesNow, names);
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
}

TEST_F (BrokenTransfers, AnUploadDoneBeforeTheLastChunkFailsTheUploadWithItsText)
{
    std::mutex mutex;
    std::vector<bool> answers;
    auto callback = [&] (bool ok) {
        std::lock_guard<std::mutex> lock (mutex);
        answers.push_back (ok);
    };
    auto answered = [&] {
        std::lock_guard<std::mutex> lock (mutex);
        return answers;
    };

    device->injectFault ({ ZarvoSysex::patternUpload, Kind::uploadDoneEarly, 2 });
    whileLinkHeld (*zarvo, [&] {
        editCurrentRecord (*zarvo, [] (PatternRecord& r, auto note) {
            r.data.instruments[2].filterFrequency.set (777);
            note (r.data.instruments[2].filterFrequency);
        });
        ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, callback));
    });
    ASSERT_TRUE (pumpUntil ([&] { return ! answered().empty(); }));
    EXPECT_EQ (answered(), std::vector<bool> { false });
    EXPECT_EQ (zarvo->getLastError(), "Error: data did not send correctly!");

    // Not left busy: the next upload goes through and the device holds the record.
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    ASSERT_TRUE (zarvo->sendDataPattern (DataPart::Filter, callback));
    ASSERT_TRUE (pumpUntil ([&] { return answered().size() == 2; }));
    EXPECT_EQ (answered().back(), true);
    EXPECT_EQ (storeRecord (0), deviceRecord (0));
}

TEST (ChunkedDownload, ABusyReplyEndsTheArmingSendsNothingAndTakesNothingAfterIt)
{
    // The device is asked again from the link thread after a pause, never from the input thread
    // at once: a device that stays busy would otherwise be flooded.
    const auto block = pattern (5440, 3);
    RecordingOutput output;
    DataDownload download;
    download.setOutput (&output);
    const auto request = ZarvoMessage::bodyOf (download.startRequest (5));
    EXPECT_TRUE (download.handleMessage (sysex (chunk (0, block.data(), 1024, 1024))));

    EXPECT_TRUE (download.handleMessage (sysex (ZarvoSysex::respondence (ZarvoSysex::statusBusy))));
    EXPECT_EQ (output.count (request), 0u) << "nothing sent again from here";
    EXPECT_FALSE (download.isPending());
    EXPECT_FALSE (download.isDone());
    EXPECT_EQ (download.awaitAnswer(), ZarvoMessage::Answer::busy);

    EXPECT_FALSE (download.handleMessage (sysex (chunk (1024, block.data() + 1024, 1024, 1024))));
    EXPECT_FALSE (download.handleMessage (sysex (ZarvoSysex::respondence (ZarvoSysex::statusBusy))));
    EXPECT_EQ (output.count (ZarvoSysex::respondence (0)), 1u) << "only the chunk before the busy reply";

    // Asked again, the transfer starts over from an empty payload.
    download.startRequest (5);
    for (uint32_t offset = 0; offset < 5440; offset += 1024)
        download.handleMessage (sysex (chunk (offset, block.data() + offset, std::min<uint32_t> (1024, 5440 - offset),
                                              std::min<uint32_t> (1024, 5440 - offset))));
    download.handleMessage (sysex (ZarvoSysex::sysexDataEnd));
    EXPECT_EQ (download.awaitAnswer(), ZarvoMessage::Answer::replied);
    EXPECT_TRUE (download.transferSucceeded());
}
