/*
 * Implements one protocol message's cycle of arming, matching, completing and waiting. build() or
 * rebuildIfPending() arms the request under takingLock() and then stateMutex: it counts the arming
 * and replaces the promise. On the input thread, handleMessage() compares an incoming body with
 * the reply template, and complete() fulfils the promise with 1. abandon() fulfils it with 0
 * instead. waitForResponse() takes the future once and waits up to the reply timeout; any arming
 * made after build() counts as no answer. The lock order is always takeMutex first, then
 * stateMutex.
 */
#include "ZarvoMessage.h"
#include "DebugTrace.h"

#include <thread>

ZarvoMessage::ZarvoMessage (SysexBody request) : requestBytes (std::move (request)) {}

// Raw data includes F0 and F7, so fewer than 2 bytes cannot hold both. For raw F0 7D 00 70 F7
// (size 5), the view starts after F0 and has size 3.
ZarvoMessage::SysexView ZarvoMessage::viewOf (const juce::MidiMessage& message) noexcept
{
    const auto size = message.getRawDataSize();
    if (size < 2 || ! message.isSysEx())
        return {};
    const auto* raw = message.getRawData();
    if (raw[size - 1] != 0xF7)
        return {};
    return { raw + 1, (size_t) size - 2, true };
}

SysexBody ZarvoMessage::bodyOf (const juce::MidiMessage& message)
{
    // A view with no body has a null pointer and size zero, which gives an empty range.
    const auto view = viewOf (message);
    return SysexBody (view.data, view.data + view.size);
}

juce::MidiMessage ZarvoMessage::sysexOf (const SysexBody& body)
{
    // An empty vector may hand out a null pointer, which the copy inside must not see.
    static const uint8_t nothing = 0;
    return juce::MidiMessage::createSysExMessage (body.empty() ? &nothing : body.data(), (int) body.size());
}

// The caller holds stateMutex, and takingLock() as well. Resetting failed here means a
// completeAsFailed from the previous arming does not carry over.
SysexBody ZarvoMessage::armLocked()
{
    ++armings;
    done = false;
    pending = true;
    failed = false;
    // Dropping the old promise wakes an earlier waiter with broken_promise; waitForResponse
    // turns that into the time-out it would have seen.
    promise = std::promise<int>();
    promiseSet = false;
    return requestBytes;
}

juce::MidiMessage ZarvoMessage::build()
{
    SysexBody body;
    {
        auto taking = takingLock();
        std::lock_guard<std::mutex> lock (stateMutex);
        body = armLocked();
        // Recorded only here. If armings later differs from armingsAtBuild, rebuildIfPending has
        // armed the message again since this build.
        armingsAtBuild = armings;
    }
    return sysexOf (body);
}

std::optional<juce::MidiMessage> ZarvoMessage::rebuildIfPending()
{
    SysexBody body;
    {
        auto taking = takingLock();
        std::lock_guard<std::mutex> lock (stateMutex);
        // A message that was completed, disarmed or abandoned is not armed again, so a resend
        // cannot restart an exchange that has ended.
        if (! pending.load() || done.load())
            return std::nullopt;
        body = armLocked();
    }
    return sysexOf (body);
}

bool ZarvoMessage::matchesAndCapture (const juce::MidiMessage& message)
{
    // An unlocked early check. A permanently armed message stays pending and never becomes done,
    // so it keeps taking matches.
    if (done.load() || ! pending.load())
        return false;
    const auto view = viewOf (message);
    if (! view.whole)
        return false;

    const auto* data = view.data;
    const auto size = view.size;

    std::lock_guard<std::mutex> lock (stateMutex);
    // The length must equal the template's exactly. Variable positions only relax the byte values,
    // never the size.
    if (size != expectedReply.size())
        return false;

    auto isVariable = [this] (size_t i)
    { return std::find (variablePositions.begin(), variablePositions.end(), (int) i) != variablePositions.end(); };

    for (size_t i = 0; i < size; ++i)
        if (! isVariable (i) && data[i] != expectedReply[i])
            return false;

    // Positions outside the body are skipped. Captured bytes overwrite the template, so
    // replyBytes() returns the fixed bytes together with the last values received.
    for (auto pos : variablePositions)
        if (pos >= 0 && (size_t) pos < size)
            expectedReply[(size_t) pos] = data[pos];
    return true;
}

bool ZarvoMessage::handleMessage (const juce::MidiMessage& message)
{
    // Held across both matching and completion, so no arming can slip between them and have this
    // reply complete the new request.
    auto taking = takingLock();
    if (! matchesAndCapture (message))
        return false;
    if (completeOnMatch)
        complete();
    return true;
}

void ZarvoMessage::complete()
{
    std::lock_guard<std::mutex> lock (stateMutex);
    done = true;
    pending = false;
    // promiseSet prevents a second set_value, which would throw future_error. A later match or
    // abandon then changes only the flags.
    if (! promiseSet)
    {
        promiseSet = true;
        promise.set_value (1);
    }
}

void ZarvoMessage::completeAsFailed()
{
    // Set before complete() wakes the waiter, so succeeded() is already false when the wait
    // returns.
    failed = true;
    complete();
}

bool ZarvoMessage::waitForResponse()
{
    std::future<int> future;
    bool restarted;
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        // With no template, no reply can ever match, so there is nothing to wait for.
        if (expectedReply.empty())
            return false;
        try
        {
            // A promise hands out one future. A second wait without a new build throws
            // future_already_retrieved, which returns false at once.
            future = promise.get_future();
        }
        catch (const std::future_error& e)
        {
            debugTrace ("Future Error: %s", e.what());
            return false;
        }
        // Read under the same lock as the future, so a resend made before the wait began is
        // already seen here.
        restarted = armings != armingsAtBuild;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (replyTimeoutMs.load());
    if (future.wait_until (deadline) != std::future_status::ready)
        return false;

    int value = -1;   // stays -1 when the message was built again while we waited
    try
    {
        // If armLocked replaced the promise while this thread waited, get() throws broken_promise
        // and value stays -1.
        value = future.get();   // 1: completed, 0: abandoned
    }
    catch (const std::future_error&)
    {
    }
    // A request built again, or sent again after a busy reply (also before we began to wait), is
    // no answer to ours: we see the time-out we would have seen. An abandoned wait ends now.
    const bool answered = value == 1 && ! restarted;
    // Any result other than abandon's 0 that is not an answer sleeps out the rest of the deadline,
    // so the caller sees the same timing as a real time-out.
    if (! answered && value != 0)
        std::this_thread::sleep_until (deadline);
    return answered;
}

void ZarvoMessage::disarm()
{
    std::lock_guard<std::mutex> lock (stateMutex);
    // The promise is left alone: a current waiter runs to its deadline unless a new arming drops
    // the promise.
    done = false;
    pending = false;
}

void ZarvoMessage::abandon()
{
    std::lock_guard<std::mutex> lock (stateMutex);
    // A message that is unarmed or already completed is left as it is. Its waiter, if any, has
    // been woken already or will time out.
    if (! pending.load() || done.load())
        return;
    pending = false;
    if (! promiseSet)
    {
        promiseSet = true;
        promise.set_value (0);
    }
}

// Reads 0 when the last reply is shorter than the status index.
uint8_t ZarvoMessage::status() const { return replyByte ((size_t) ZarvoSysex::statusIndex); }

bool ZarvoMessage::succeeded() const { return isDone() && ! hasFailed() && status() == 0; }

SysexBody ZarvoMessage::replyBytes() const
{
    std::lock_guard<std::mutex> lock (stateMutex);
    return expectedReply;
}

uint8_t ZarvoMessage::replyByte (size_t index) const
{
    std::lock_guard<std::mutex> lock (stateMutex);
    // Any index past the template's end yields 0.
    return index < expectedReply.size() ? expectedReply[index] : 0;
}

SysexBody ZarvoMessage::request() const
{
    std::lock_guard<std::mutex> lock (stateMutex);
    return requestBytes;
}

void ZarvoMessage::setRequest (SysexBody body)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    requestBytes = std::move (body);
}

void ZarvoMessage::setRequestByte (size_t index, uint8_t value)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    // Writes past the end of the request are ignored.
    if (index < requestBytes.size())
        requestBytes[index] = value;
}

void ZarvoMessage::setExpectedReply (SysexBody body, std::vector<int> variable)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    expectedReply = std::move (body);
    variablePositions = std::move (variable);
}

void ZarvoMessage::armPermanently()
{
    // Sets pending without arming: there is no new promise and no arming count. The message takes
    // matching bodies but offers nothing to wait on.
    pending = true;
    completeOnMatch = false;
}
