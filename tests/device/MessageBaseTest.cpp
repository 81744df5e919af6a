/*
 * Tests ZarvoMessage, the request and reply base, and its subclasses. They cover how an armed
 * request matches a reply of fixed length whose listed bytes may vary, and what it keeps once
 * done. They also cover how waiting behaves on completion, on time-out and on re-arming, including
 * a race between a late reply and a new arming. build arms a message and handleMessage returns
 * whether it took the message. The last tests check the respondence status texts and identity
 * parsing.
 */
#include "DebugTrace.h"
#include <future>
#include "TransferTestSupport.h"
#include "ZarvoCommands.h"
#include "ZarvoIdentity.h"
#include "ZarvoMessage.h"
#include "ZarvoRespondenceMessage.h"
#include "ZarvoResponseOnlyMessage.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>

namespace
{
// A request awaiting a 7-byte reply whose bytes 5 and 6 vary.
struct ProbeRequest : ZarvoMessage
{
    // Sends command 0x40 and expects command 0x41 with two bytes; bytes 5 and 6 may hold anything
    // and are copied on a match, readable through replyByte.
    ProbeRequest() : ZarvoMessage (ZarvoSysex::command (0x40))
    {
        setExpectedReply (ZarvoSysex::command (0x41, { 0, 0 }), { 5, 6 });
        setReplyTimeout (60);
    }
};
} // namespace

// Only an exact-length 0x41 reply is accepted; one byte short, one byte long, a wrong fixed byte
// and an empty sysex are all refused.
TEST (MessageBase, AcceptsOnlyAReplyOfExactlyTheExpectedLength)
{
    struct Case
    {
        SysexBody body;
        bool accepted;
    } cases[] = {
        { ZarvoSysex::command (0x41, { 3, 4 }), true },
        { ZarvoSysex::command (0x41, { 3 }), false },
        { ZarvoSysex::command (0x41, { 3, 4, 5 }), false },
        { ZarvoSysex::command (0x42, { 3, 4 }), false },   // a fixed byte differs
        { {}, false },
    };
    // A fresh request per case, so an accepted case does not leave a done request behind for the
    // next.
    for (auto& c : cases)
    {
        ProbeRequest m;
        m.build();
        EXPECT_EQ (m.handleMessage (sysex (c.body)), c.accepted) << juce::String::toHexString (c.body.data(), (int) c.body.size());
    }

    // A note-on is not sysex and is refused even though the request is armed.
    ProbeRequest notSysex;
    notSysex.build();
    EXPECT_FALSE (notSysex.handleMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
}

TEST (MessageBase, CopiesTheVariableBytesAndAcceptsNothingMoreOnceDone)
{
    ProbeRequest m;
    // Before build nothing is expected, so even a matching reply is refused.
    EXPECT_FALSE (m.handleMessage (sysex (ZarvoSysex::command (0x41, { 3, 4 })))) << "not armed yet";

    m.build();
    EXPECT_TRUE (m.handleMessage (sysex (ZarvoSysex::command (0x41, { 0x10, 0x02 }))));
    EXPECT_TRUE (m.isDone());
    EXPECT_FALSE (m.isPending());
    EXPECT_EQ (m.replyByte (5), 0x10);
    EXPECT_EQ (m.replyByte (6), 0x02);
    // Once done, a further match is refused and the kept bytes are not overwritten.
    EXPECT_FALSE (m.handleMessage (sysex (ZarvoSysex::command (0x41, { 7, 7 }))));
    EXPECT_EQ (m.replyByte (5), 0x10);

    // build re-arms the request: it is no longer done and takes the next match.
    m.build();
    EXPECT_FALSE (m.isDone());
    EXPECT_TRUE (m.handleMessage (sysex (ZarvoSysex::command (0x41, { 7, 7 }))));
}

TEST (MessageBase, ReceiveOnlyMessagesAcceptEveryMatchAndKeepTheLastValues)
{
    // Receive-only listeners never become done, so every matching respondence is taken and status
    // holds the latest one.
    ZarvoRespondenceMessage listener ({}, false);
    for (uint8_t status : { 0, 6, 126 })
    {
        EXPECT_TRUE (listener.handleMessage (sysex (ZarvoSysex::respondence (status))));
        EXPECT_EQ (listener.status(), status);
        EXPECT_FALSE (listener.isDone());
    }

    // Takes each repeat of its own body and refuses any other body.
    ZarvoResponseOnlyMessage uploadDone (ZarvoSysex::sysexUploadDone);
    EXPECT_TRUE (uploadDone.handleMessage (sysex (ZarvoSysex::sysexUploadDone)));
    EXPECT_TRUE (uploadDone.handleMessage (sysex (ZarvoSysex::sysexUploadDone)));
    EXPECT_FALSE (uploadDone.handleMessage (sysex (ZarvoSysex::sysexDataEnd)));
}

// A completion allows one successful wait; the second finds nothing new and must return at once,
// within 50 ms of the JUCE millisecond counter.
TEST (MessageBase, WaitingSucceedsOnceAfterACompletionAndFailsAtOnceTheSecondTime)
{
    ProbeRequest m;
    m.build();
    m.handleMessage (sysex (ZarvoSysex::command (0x41, { 1, 2 })));
    EXPECT_TRUE (m.waitForResponse());

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (m.waitForResponse());
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 50u) << "a second wait must not block";
}

// With no reply, the wait ends false after the time-out and the request is still outstanding.
TEST (MessageBase, WaitingTimesOutWithoutAReply)
{
    ProbeRequest m;
    m.build();
    EXPECT_FALSE (m.waitForResponse());
    EXPECT_TRUE (m.isPending()) << "a request whose wait ran out stays outstanding";
}

// The disconnect command expects no reply, so waitForResponse returns false at once.
TEST (MessageBase, OneShotCommandsExpectNothingAndNeverWait)
{
    ZarvoDisconnect command;
    const auto message = command.build();
    EXPECT_EQ (ZarvoMessage::bodyOf (message), ZarvoSysex::sysexDisconnect);
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (command.waitForResponse());
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 50u);
}

// The 60000 time-out keeps the time-out from being what wakes the waiter within 30 seconds.
TEST (MessageBase, AnAnswerToALaterArmingIsNoneForTheWaiterOfAnEarlierOne)
{
    ProbeRequest m;
    m.setReplyTimeout (60000);
    m.build();
    const auto first = m.armedGeneration();

    // Whether the waiter is already waiting when the message is armed again (asked again after
    // a busy reply) or only begins afterwards, the reply to the new arming is not its answer.
    auto waiter = std::async (std::launch::async, [&] { return m.awaitAnswer (first); });
    // Re-arming starts a new generation: the waiter of the first must end with noReply, while
    // awaitAnswer without an argument reports the reply to the current arming.
    m.build();
    m.handleMessage (sysex (ZarvoSysex::command (0x41, { 1, 2 })));
    ASSERT_EQ (waiter.wait_for (std::chrono::seconds (30)), std::future_status::ready) << "woken by the new arming, not its time-out";
    EXPECT_EQ (waiter.get(), ZarvoMessage::Answer::noReply);
    EXPECT_EQ (m.awaitAnswer(), ZarvoMessage::Answer::replied) << "the new arming has its answer";
}

namespace
{
// Runs a hook the first time it completes: after a reply was matched, before it answers.
struct HookedRequest : ProbeRequest
{
    // std::exchange clears the hook before running it, so it fires only on the first completion,
    // even if complete is reached again from inside the hook.
    void complete() override
    {
        if (auto hook = std::exchange (whileTakingAReply, nullptr))
            hook();
        ProbeRequest::complete();
    }
    std::function<void()> whileTakingAReply;
};
} // namespace

TEST (MessageBase, AReplyTakenWhileTheRequestIsArmedAgainAnswersOnlyTheRequestItCameFor)
{
    // The requesting thread gives up on a request and arms the next one just as the input
    // thread takes the late reply to the first. That reply must not answer the new request,
    // whose own reply is still to come.
    HookedRequest request;
    request.build();
    std::thread next;
    std::atomic<bool> armedAgain { false };
    request.whileTakingAReply = [&]
    {
        // The first lambda re-arms the request and sets armedAgain, which the second lambda
        // reports; the thread is kept in next and joined once handleMessage returns.
        next = startRacing ([&] { request.build(); armedAgain = true; }, [&] { return armedAgain.load(); });
    };
    EXPECT_TRUE (request.handleMessage (sysex (ZarvoSysex::command (0x41, { 1, 2 }))));
    next.join();

    // After the race the request must be armed and waiting; the following reply {3, 4} is the one
    // that completes it.
    EXPECT_TRUE (request.isPending()) << "armed again, and waiting";
    EXPECT_FALSE (request.isDone()) << "the late reply answered the new request";
    EXPECT_TRUE (request.handleMessage (sysex (ZarvoSysex::command (0x41, { 3, 4 }))));
    EXPECT_TRUE (request.waitForResponse());
    EXPECT_EQ (request.replyByte (5), 3);
}

// Each listed code maps to its text; codes outside the table still get a non-empty text but have
// no entry in respondenceTexts.
TEST (MessageBase, EveryStatusHasItsTextAndUnknownCodesStillGiveOne)
{
    const std::pair<int, const char*> table[] = {
        { 0, "Correctly processed" },         { 5, "Error: Timeout" },
        { 6, "Error: Illegal address" },      { 7, "Error: Illegal data size" },
        { 8, "Error: CRC32 isn't correct" },  { 9, "Error: Communications error" },
        { 10, "Error: Illegal mode" },        { 11, "Error: No device" },
        { 16, "Error: Not enough memory!" },  { 17, "PCM list not updated" },
        { 126, "Busy..." },                   { 127, "Error: Unknown error" },
    };
    ZarvoRespondenceMessage reply ({}, false);
    for (auto& [code, text] : table)
    {
        reply.handleMessage (sysex (ZarvoSysex::respondence ((uint8_t) code)));
        EXPECT_EQ (reply.respondenceText(), text);
    }
    for (int code : { 1, 4, 12, 100, 125 })
    {
        reply.handleMessage (sysex (ZarvoSysex::respondence ((uint8_t) code)));
        EXPECT_FALSE (reply.respondenceText().empty());
        EXPECT_EQ (reply.respondenceTexts().count (code), 0u);
    }
}

// succeeded needs a done request with status 0: status 6 fails, and re-arming clears done until a
// new reply arrives.
TEST (MessageBase, SucceededMeansDoneWithStatusZero)
{
    ZarvoRespondenceMessage request (ZarvoSysex::sysexConnect, true);
    EXPECT_FALSE (request.succeeded());
    request.build();
    request.handleMessage (sysex (ZarvoSysex::respondence (6)));
    EXPECT_FALSE (request.succeeded());
    request.build();
    EXPECT_FALSE (request.succeeded()) << "armed again: not done";
    request.handleMessage (sysex (ZarvoSysex::respondence (0)));
    EXPECT_TRUE (request.succeeded());
}

TEST (Identity, ReadsTheFourVersionCharactersAndRefusesALongerReply)
{
    ZarvoIdentity identity;
    // The request body built by ZarvoIdentity.
    EXPECT_EQ (ZarvoMessage::bodyOf (identity.build()), (SysexBody { 0x7E, 0x00, 0x06, 0x01 }));

    auto reply = ZarvoSysex::identityReply;
    // Writes the four version characters, without a terminator, at offset 9 of the reply template.
    std::copy_n ("1.0.", 4, reply.begin() + 9);
    auto longer = reply;
    longer.push_back (0);
    // One byte more than the template is refused, and so is a change to byte 1.
    EXPECT_FALSE (identity.handleMessage (sysex (longer)));
    auto otherDevice = reply;
    otherDevice[1] = 0x01;   // another device byte
    EXPECT_FALSE (identity.handleMessage (sysex (otherDevice)));

    EXPECT_TRUE (identity.handleMessage (sysex (reply)));
    EXPECT_EQ (identity.versionString(), "1.0.");
}
