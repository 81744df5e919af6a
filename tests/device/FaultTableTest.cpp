// Every download and upload against an emulated device that misbehaves in each way it can:
// nothing breaks, the copy keeps what it held, the failure's text is in the error list, and the
// next exchange succeeds.
#include "DeviceTestSupport.h"
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"
#include "ZarvoParsers.h"

#include <algorithm>
#include <future>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

enum class Transfer
{
    rhythmPart, dataPart, names, settings, audioList, activeList, effects, stepNote,
    dataUpload, rhythmUpload, settingsUpload,
};

struct TransferInfo
{
    const char* name;
    uint8_t command;     // the request the faults attach to
    int skip;            // requests with that command answered normally first
    int chunks;          // a download's chunks; an upload's answers before its upload-done
    bool upload;
    const char* noReply;
    const char* incorrect;
};

const TransferInfo& info (Transfer t)
{
    static const TransferInfo table[] = {
        { "rhythmPart", 0x00, 0, 10, false, "Error receiving Rhythm Pattern response!", "Error receiving correct Rhythm Pattern response!" },
        { "dataPart", 0x00, 1, 6, false, "Error receiving Data Pattern response!", "Error receiving correct Data Pattern response!" },
        { "names", 0x04, 0, 6, false, "Error receiving Pattern Name List response!", "Error receiving correct Pattern Name List response!" },
        { "settings", 0x15, 0, 1, false, "Error receiving Ring Settings!", "Error receiving correct Ring settings response!" },
        { "audioList", 0x02, 0, 48, false, "Error receiving Audio file list response!", "Error receiving Audio file list response!" },
        { "activeList", 0x0B, 0, 20, false, "Error receiving Audio file list response!", "Error receiving Audio file list response!" },
        { "effects", 0x1E, 0, 1, false, "Error receiving Effects!", "Error receiving correct Effects response!" },
        { "stepNote", 0x10, 0, 10, false, "Error receiving Rhythm Pattern response!", "Error receiving correct Rhythm Pattern response!" },
        { "dataUpload", 0x01, 0, 7, true, "Error waiting for data to send!", "Error: data did not send correctly!" },
        { "rhythmUpload", 0x01, 0, 11, true, "Error waiting for data to send!", "Error: data did not send correctly!" },
        { "settingsUpload", 0x16, 0, 1, true, "Error waiting for data to send!", "Error: data did not send correctly!" },
    };
    return table[(int) t];
}

enum class Expect { noReply, incorrect, nothing, either };

struct Row
{
    std::string name;
    Transfer transfer;
    ZarvoEmulatorFault fault;
    Expect text;
    bool portsVanish = false;   // the ports go away while the exchange waits
    uint8_t faultCommand = 0;   // when not the transfer's own request (the announce)
};

std::vector<Row> rows()
{
    std::vector<Row> out;
    const auto add = [&] (Transfer t, const std::string& what, Kind kind, int value, Expect text, uint8_t command = 0xFF)
    {
        const auto& i = info (t);
        ZarvoEmulatorFault f { command == 0xFF ? i.command : command, kind, value, -1, command == 0xFF ? i.skip : 0 };
        out.push_back ({ std::string (i.name) + "_" + what, t, f, text, false, f.command });
    };

    const int statuses[] = { 5, 6, 7, 8, 9, 10, 11, 16, 17, 127 };
    for (auto t : { Transfer::rhythmPart, Transfer::dataPart, Transfer::names, Transfer::audioList, Transfer::activeList,
                    Transfer::stepNote, Transfer::settings, Transfer::effects })
    {
        const bool chunked = t != Transfer::settings && t != Transfer::effects;
        add (t, "silence", Kind::staySilent, 0, Expect::noReply);
        // Busy brings the request again after a pause, a bounded number of times, and the
        // device stays busy.
        add (t, "busy", Kind::answerStatus, 126, Expect::noReply);
        for (int s : statuses)
            // The settings download takes no generic reply but busy: it waits out its time.
            add (t, "status" + std::to_string (s), Kind::answerStatus, s, t == Transfer::settings ? Expect::noReply : Expect::incorrect);
        if (chunked)
        {
            add (t, "lostAcknowledgement", Kind::goSilentAfter, 1, Expect::noReply);
            add (t, "lostEndMarker", Kind::goSilentAfter, info (t).chunks, Expect::noReply);
            add (t, "earlyEnd", Kind::endTransferEarly, 1, Expect::incorrect);
            add (t, "hole", Kind::skipChunk, 1, Expect::incorrect);
            add (t, "shortChunk", Kind::shortChunk, 1, Expect::incorrect);
            add (t, "chunkPastTheEnd", Kind::chunkOutOfBounds, 1, Expect::incorrect);
            add (t, "truncatedBody", Kind::truncatedChunk, 1, Expect::noReply);
            add (t, "wrongHeader", Kind::wrongChunkHeader, 0, Expect::noReply);
            add (t, "disconnectionMidTransfer", Kind::disconnectAfter, 1, Expect::noReply);
        }
    }
    add (Transfer::settings, "wrongLengthField", Kind::settingsLengthField, 190, Expect::noReply);
    add (Transfer::settings, "truncatedBody", Kind::settingsPackedCount, 100, Expect::noReply);
    add (Transfer::settings, "overlongBody", Kind::settingsPackedCount, 230, Expect::noReply);
    add (Transfer::effects, "truncatedBody", Kind::effectsLength, 60, Expect::incorrect);
    add (Transfer::effects, "overlongBody", Kind::effectsLength, 80, Expect::incorrect);

    for (auto t : { Transfer::dataUpload, Transfer::rhythmUpload, Transfer::settingsUpload })
    {
        add (t, "silence", Kind::staySilent, 0, Expect::noReply);
        // Asked again after a pause, a bounded number of times, then given up on.
        add (t, "busy", Kind::answerStatus, 126, Expect::noReply);
        for (int s : statuses)
            add (t, "status" + std::to_string (s), Kind::answerStatus, s, Expect::incorrect);
        if (t != Transfer::settingsUpload)
        {
            add (t, "lostAcknowledgement", Kind::goSilentAfter, 3, Expect::noReply);
            add (t, "lostUploadDone", Kind::goSilentAfter, info (t).chunks, Expect::noReply);
            add (t, "earlyUploadDone", Kind::uploadDoneEarly, 2, Expect::incorrect);
            add (t, "disconnectionMidTransfer", Kind::disconnectAfter, 2, Expect::noReply);
            // A failed announce ends the upload before it starts, and says so.
            add (t, "announceSilence", Kind::staySilent, 0, Expect::noReply, ZarvoSysex::setOscillator);
            add (t, "announceRefused", Kind::answerStatus, 6, Expect::incorrect, ZarvoSysex::setOscillator);
        }
    }

    for (int t = 0; t <= (int) Transfer::settingsUpload; ++t)
    {
        Row r;
        r.name = std::string (info ((Transfer) t).name) + "_portsVanishMidSend";
        r.transfer = (Transfer) t;
        r.fault = { info ((Transfer) t).command, Kind::answerStatus, 0, 0 };
        r.text = Expect::noReply;
        r.portsVanish = true;
        out.push_back (r);
    }
    return out;
}

std::vector<uint8_t> bytesOfRecord (const PatternRecord& r) { return std::vector<uint8_t> (bytesOf (r), bytesOf (r) + sizeof (r)); }

class FaultTable : public EmulatedDeviceTest, public ::testing::WithParamInterface<Row>
{
protected:
    static constexpr int pattern = 0;   // the current pattern
    // The edits an upload row carries, made when the upload is asked for.
    std::function<void()> editsToCarry;

    void SetUp() override
    {
        // The device's goodbye clears the error list: a transfer must not have failed on its
        // own before it comes, however slow the machine.
        if (GetParam().fault.kind == Kind::disconnectAfter)
            timings.replyTimeoutMs = 5000;
        // A wrong answer ends the exchange by itself, never a time-out: on a loaded machine a
        // short reply wait would run out first and turn it into a missing answer.
        if (GetParam().text == Expect::incorrect)
            timings.replyTimeoutMs = 5000;
        connect();
    }

    void connect()
    {
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    }

    Transfer transfer() const { return GetParam().transfer; }

    ZarvoTimings timings = fastTimings();

    // What a transfer carries, in one form for both sides.
    static std::vector<uint8_t> flatten (const std::vector<std::string>& names)
    {
        std::vector<uint8_t> out;
        for (auto& n : names)
            out.insert (out.end(), n.c_str(), n.c_str() + n.size() + 1);
        return out;
    }
    static std::vector<uint8_t> flatten (const std::vector<AudioFileEntry>& files)
    {
        std::vector<uint8_t> out;
        for (auto& f : files)
        {
            out.insert (out.end(), f.name.c_str(), f.name.c_str() + f.name.size() + 1);
            out.push_back ((uint8_t) f.index);
        }
        return out;
    }
    std::vector<uint8_t> partOf (const PatternRecord& r) const
    {
        auto all = bytesOfRecord (r);
        switch (transfer())
        {
            case Transfer::stepNote: case Transfer::rhythmUpload: return std::vector<uint8_t> (all.begin() + 5440, all.end());
            case Transfer::dataUpload: return std::vector<uint8_t> (all.begin(), all.begin() + 5440);
            default: return all;
        }
    }

    // What the device object holds of it.
    std::vector<uint8_t> held()
    {
        switch (transfer())
        {
            case Transfer::names:
            {
                std::vector<std::string> names;
                zarvo->getPatternNames (names);
                return flatten (names);
            }
            case Transfer::settings: case Transfer::settingsUpload:
            {
                const auto block = settingsInCopy (*zarvo);
                return std::vector<uint8_t> (block.begin(), block.end());
            }
            case Transfer::audioList: case Transfer::activeList:
            {
                std::vector<AudioFileEntry> files;
                if (transfer() == Transfer::audioList)
                    zarvo->getAudioFiles (files);
                else
                    zarvo->getActiveAudioFiles (files);
                return flatten (files);
            }
            case Transfer::effects:
            {
                const auto table = zarvo->effectTypeTable();
                return std::vector<uint8_t> (table.begin(), table.end());
            }
            default: return partOf (zarvo->patternRecord (pattern));
        }
    }

    // What the emulated device holds of it.
    std::vector<uint8_t> deviceHolds()
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) {
            switch (transfer())
            {
                case Transfer::names:
                {
                    std::vector<std::string> names;
                    parsePatternNames (m.patternNames.data(), m.patternNames.size(), names);
                    return flatten (names);
                }
                case Transfer::audioList: case Transfer::activeList:
                {
                    std::vector<AudioFileEntry> files;
                    if (transfer() == Transfer::audioList)
                        parseAudioFileList (m.audioFileList.data(), m.audioFileList.size(), files);
                    else
                        parseActiveAudioFileList (m.activeAudioFileList.data(), m.activeAudioFileList.size(), files);
                    return flatten (files);
                }
                case Transfer::settings: case Transfer::settingsUpload:
                    return std::vector<uint8_t> (m.ringSettings.begin(), m.ringSettings.end());
                case Transfer::effects:
                    return std::vector<uint8_t> (m.effectTable.begin(), m.effectTable.end());
                default:
                    return partOf (m.patterns[pattern]);
            }
        });
    }

    // A change on one side that a transfer which got through would carry to the other.
    void changeWhatTheTransferCarries()
    {
        if (info (transfer()).upload)
        {
            // Made when the upload is asked for, so that the edit's own upload and the one asked
            // for are one.
            editsToCarry = [this] {
                if (transfer() == Transfer::settingsUpload)
                {
                    zarvo->editSettings (20, (uint8_t) (settingsInCopy (*zarvo)[20] ^ 0x3F));
                    return;
                }
                editCurrentRecord (*zarvo, [] (PatternRecord& record, auto note) {
                    record.data.arpeggiatorStyle ^= 0x05;
                    record.rhythm.swing = (int8_t) (record.rhythm.swing == 10 ? 11 : 10);
                    note (record.data.arpeggiatorStyle);
                    note (record.rhythm.swing);
                });
            };
            return;
        }
        device->withMemory ([] (ZarvoEmulatorMemory& m) {
            bytesOf (m.patterns[pattern])[100] ^= 0x5A;
            bytesOf (m.patterns[pattern])[5440 + 30] ^= 0x5A;
            m.patternNames[0] ^= 0x01;
            m.ringSettings[3] ^= 0x3F;
            m.effectTable[0] ^= 0x01;
            m.audioFileList[0] ^= 0x01;
            m.activeAudioFileList[0] ^= 0x01;
        });
    }

    // Runs the transfer as its caller would, on a thread of its own while this one runs the
    // message loop (the port scan among it). Ends once the exchange has run.
    void run (std::function<void()> whileWaiting = {})
    {
        // Shared with the callback, which the link thread may answer after this returns.
        auto answersHeld = std::make_shared<std::atomic<int>> (0);
        auto& answers = *answersHeld;
        auto callback = [answersHeld] (bool) { ++*answersHeld; };
        // An upload is asked for with the edits it carries, while the link waits.
        if (info (transfer()).upload)
        {
            whileLinkHeld (*zarvo, [&] {
                if (editsToCarry)
                    editsToCarry();
                else if (transfer() == Transfer::settingsUpload)
                    zarvo->editSettings (21, (uint8_t) (settingsInCopy (*zarvo)[21] ^ 0x01));   // the block goes up only with an edit
                editsToCarry = {};
                if (transfer() == Transfer::dataUpload)
                {
                    EXPECT_TRUE (zarvo->sendDataPattern (DataPart::Filter, callback));
                }
                else if (transfer() == Transfer::rhythmUpload)
                {
                    EXPECT_TRUE (zarvo->sendRhythmPattern (callback));
                }
            });
        }
        auto caller = std::async (std::launch::async, [&] {
            try
            {
                switch (transfer())
                {
                    case Transfer::rhythmPart: case Transfer::dataPart: ZarvoTestSeam (*zarvo).requestPattern (pattern, true); break;
                    case Transfer::names: ZarvoTestSeam (*zarvo).requestPatternNames (false); break;
                    case Transfer::settings: ZarvoTestSeam (*zarvo).requestRingSettings(); break;
                    case Transfer::audioList: ZarvoTestSeam (*zarvo).requestAudioFileList(); break;
                    case Transfer::activeList: ZarvoTestSeam (*zarvo).requestActiveAudioFileList(); break;
                    case Transfer::effects: ZarvoTestSeam (*zarvo).requestEffects(); break;
                    case Transfer::stepNote: zarvo->sendStepNote (64, 1, 100, 240); break;
                    case Transfer::dataUpload: case Transfer::rhythmUpload: case Transfer::settingsUpload: break;
                }
            }
            catch (const std::runtime_error&)
            {
                // Recorded in the error list, which the test reads.
            }
        });
        if (whileWaiting)
            whileWaiting();
        ASSERT_TRUE (pumpUntil ([&] { return caller.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 20000));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }, 20000));
        if (transfer() == Transfer::dataUpload || transfer() == Transfer::rhythmUpload)
        {
            EXPECT_LE (answers.load(), 1) << "a callback answers once at most";
        }
    }

    bool errorListHas (const std::string& text)
    {
        const auto e = errors();
        return std::find (e.begin(), e.end(), text) != e.end();
    }

    // The request that starts the transfer, as the device receives it.
    SysexBody requestPrefix() const
    {
        switch (transfer())
        {
            case Transfer::dataPart: return ZarvoSysex::command (0x00, { 1 });
            case Transfer::rhythmPart: return ZarvoSysex::command (0x00, { 0 });
            case Transfer::dataUpload: return ZarvoSysex::command (0x01, { 1 });
            case Transfer::rhythmUpload: return ZarvoSysex::command (0x01, { 0 });
            default: return ZarvoSysex::command (info (transfer()).command);
        }
    }
};

TEST_P (FaultTable, NothingBreaksTheCopyKeepsWhatItHeldTheTextIsRecordedAndTheNextExchangeSucceeds)
{
    const auto& row = GetParam();
    const auto& transferInfo = info (row.transfer);

    const auto before = held();
    changeWhatTheTransferCarries();
    zarvo->clearErrors();
    zarvo->errorsSeen();

    if (row.portsVanish)
    {
        device->holdRepliesFrom (requestPrefix());
        run ([&] {
            ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
            device->unplug();
        });
        EXPECT_TRUE (connectionReaches (ConnectionState::Idle));
    }
    else
    {
        device->injectFault (row.fault);
        run();
    }

    const bool failed = errorListHas (transferInfo.noReply);
    if (row.text == Expect::nothing || (row.text == Expect::either && ! failed))
    {
        EXPECT_TRUE (errors().empty()) << row.name;
    }
    else
    {
        EXPECT_TRUE (errorListHas (row.text == Expect::incorrect ? transferInfo.incorrect : transferInfo.noReply))
            << row.name << ": " << (errors().empty() ? std::string ("no errors") : errors().back());
    }
    // Before the look at the names, which asks for them again once a download failed.
    EXPECT_FALSE (zarvo->isBusy()) << row.name << ": nothing stays armed";
    if (row.text == Expect::either && ! failed)
    {
        EXPECT_EQ (held(), deviceHolds()) << row.name << ": it got through after all";
    }
    else if (! transferInfo.upload)
    {
        EXPECT_EQ (held(), before) << row.name << ": the copy keeps what it held";
    }
    else if (row.text == Expect::incorrect)
    {
        // The device refused the edit: the screen shows what the device holds, not the edit. A
        // loaded machine may also lose the fetch that shows it: the record is then in doubt, and
        // is fetched before its next upload. (An edit the device left unanswered stays, to go
        // out again: the next exchange below carries it.)
        if (transfer() == Transfer::settingsUpload || ZarvoTestSeam (*zarvo).isPatternLoaded (pattern))
        {
            EXPECT_EQ (held(), deviceHolds()) << row.name << ": the copy is brought back to the device's";
        }
    }

    // The device is itself again; after a goodbye or lost ports, a new connection first.
    device->clearFaults();
    if (row.portsVanish)
    {
        device->holdReplies (false);
        device->plugIn();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    }
    else if (row.fault.kind == Kind::disconnectAfter)
    {
        // The device says goodbye in answer to the object's next message of the transfer. On a
        // machine loaded far past its cores the object may give up on the reply before that
        // message, and the device then never says it: the connection stays.
        ASSERT_TRUE (pumpUntil ([&] { return bus->messagesPushed() == bus->messagesHandled() && ! zarvo->isBusy(); }));
        if (! device->isConnected())
        {
            ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice))
                << row.name << ": connection state " << (int) zarvo->connectionState.load() << ", last error " << zarvo->getLastError();
            connect();
        }
    }
    ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    // A reply to a request given up on may still be on its way (a busy device answers each
    // resend): it arrives before this report, not as the answer to the next request.
    device->reportPosition (4321);
    ASSERT_TRUE (pumpUntil ([&] { return ZarvoTestSeam (*zarvo).positionMessage().position == 4321; }));

    // The reply timeout is short here, and a machine loaded far past its cores misses it now
    // and then: the object is itself again when the next transfer succeeds within three tries,
    // each after a time-out only. Whatever the fault left behind fails every one of them.
    std::string outcome;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        zarvo->clearErrors();
        zarvo->errorsSeen();
        run();
        if (errors().empty() && held() == deviceHolds())
        {
            outcome.clear();
            break;
        }
        outcome = errors().empty() ? std::string ("the transfer did not carry what the device holds") : errors().back();
        if (! errorListHas (transferInfo.noReply))
            break;
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
    }
    EXPECT_EQ (outcome, "") << row.name << ": the next transfer carries it whole";
}

void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }

INSTANTIATE_TEST_SUITE_P (EveryTransfer, FaultTable, ::testing::ValuesIn (rows()),
                          [] (const ::testing::TestParamInfo<Row>& p) { return p.param.name; });
} // namespace
