/*
 * Implements the arming, matching and waiting that every protocol message shares. build starts a
 * new generation and marks the message pending. Input-thread handlers match sysex against the
 * reply template with matchesAndCapture and end the arming through complete, completeAsFailed or
 * endAsBusy. Each goes through setState, which refreshes the atomic flags and wakes awaitAnswer,
 * whose timeout starts again whenever noteProgress counts a transfer step.
 */
#include "ZarvoMessage.h"

#include <algorithm>

ZarvoMessage::ZarvoMessage (SysexBody request) : requestBytes (std::move (request)) {}

ZarvoMessage::SysexView ZarvoMessage::viewOf (const juce::MidiMessage& message) noexcept
{
    const auto size = message.getRawDataSize();
    if (size < 2 || ! message.isSysEx())
        return {};
    const auto* raw = message.getRawData();
    if (raw[size - 1] != 0xF7)
        return {};
    // Drops F0 and F7: raw F0 01 02 F7 gives the two-byte body 01 02, and raw F0 F7 gives a whole,
    // empty body.
    return { raw + 1, (size_t) size - 2, true };
}

SysexBody ZarvoMessage::bodyOf (const juce::MidiMessage& message)
{
    const auto view = viewOf (message);
    return SysexBody (view.data, view.data + view.size);
}

juce::MidiMessage ZarvoMessage::sysexOf (const SysexBody& body)
{
    // An empty vector may hand out a null pointer, which the copy inside must not see.
    static const uint8_t nothing = 0;
    return juce::MidiMessage::createSysExMessage (body.empty() ? &nothing : body.data(), (int) body.size());
}

void ZarvoMessage::setState (State s)
{
    state = s;
    // A permanent message reports pending in every state, so the input thread keeps offering it
    // messages.
    pending = s == State::pending || permanent;
    done = s == State::done;
    answered.notify_all();
}

juce::MidiMessage ZarvoMessage::build()
{
    SysexBody body;
    {
        auto held = lock();
        // onArm runs after the generation moves and before pending is set, all under the lock
        // every handler takes, so no handler sees the new arming half reset.
        ++generation;
        failed = false;
        onArm();
        setState (State::pending);
        body = requestBytes;
    }
    return sysexOf (body);
}

bool ZarvoMessage::matchesAndCapture (const juce::MidiMessage& message)
{
    auto held = lock();
    // Once done, further matches are refused, so a repeated reply cannot overwrite the bytes
    // captured for an answered arming.
    if (done.load() || ! pending.load())
        return false;
    const auto view = viewOf (message);
    if (! view.whole || view.size != expectedReply.size())
        return false;

    auto isVariable = [this] (size_t i)
    { return std::find (variablePositions.begin(), variablePositions.end(), (int) i) != variablePositions.end(); };

    // Example: a 13-byte template with variable positions 9 to 12 takes any 13-byte body whose
    // other nine bytes match, then keeps bytes 9 to 12.
    for (size_t i = 0; i < view.size; ++i)
        if (! isVariable (i) && view.data[i] != expectedReply[i])
            return false;

    for (auto pos : variablePositions)
        if (pos >= 0 && (size_t) pos < view.size)
            expectedReply[(size_t) pos] = view.data[pos];
    return true;
}

bool ZarvoMessage::handleMessage (const juce::MidiMessage& message)
{
    auto held = lock();
    if (! matchesAndCapture (message))
        return false;
    // With completeOnMatch cleared, a match is taken but the arming stays pending for the subclass
    // to end.
    if (completeOnMatch)
        complete();
    return true;
}

void ZarvoMessage::complete()
{
    auto held = lock();
    if (! permanent)
        setState (State::done);
}

void ZarvoMessage::noteProgress()
{
    auto held = lock();
    ++progress;
    answered.notify_all();
}

void ZarvoMessage::completeAsFailed()
{
    auto held = lock();
    failed = true;
    complete();
}

void ZarvoMessage::endAsBusy()
{
    auto held = lock();
    if (! permanent)
        setState (State::busy);
}

uint64_t ZarvoMessage::armedGeneration() const
{
    auto held = lock();
    return generation;
}

ZarvoMessage::Answer ZarvoMessage::awaitAnswer() { return awaitAnswer (armedGeneration()); }

ZarvoMessage::Answer ZarvoMessage::awaitAnswer (uint64_t arming)
{
    auto held = lock();
    if (expectedReply.empty() || arming != generation || waitedGeneration == generation)
        return Answer::noReply;
    const auto mine = generation;
    // Marked before sleeping, so a second wait on this arming answers noReply at once.
    waitedGeneration = mine;

    for (;;)
    {
        const auto seen = progress;
        clock->waitFor (held, answered, replyTimeoutMs.load(),
                        [&] { return generation != mine || state != State::pending || progress != seen; });
        // Another round only when the transfer progressed and is still pending: with the 2500 ms
        // default, a step every two seconds keeps it waiting, while 2500 ms of silence ends it.
        if (generation != mine || state != State::pending || progress == seen)
            break;
    }

    if (generation != mine)
        return Answer::noReply;   // armed again: whatever comes answers the new arming
    switch (state)
    {
        case State::done:      return Answer::replied;
        case State::busy:      return Answer::busy;
        case State::abandoned: return Answer::abandoned;
        // Idle means disarmed during the wait; pending means the timeout ran out.
        case State::idle:
        case State::pending:   break;
    }
    return Answer::noReply;
}

bool ZarvoMessage::waitForResponse() { return awaitAnswer() == Answer::replied; }

void ZarvoMessage::disarm()
{
    auto held = lock();
    if (! permanent && state == State::pending)
        setState (State::idle);
}

void ZarvoMessage::abandon()
{
    auto held = lock();
    if (! permanent && state == State::pending)
        setState (State::abandoned);
}

uint8_t ZarvoMessage::status() const { return replyByte ((size_t) ZarvoSysex::statusIndex); }

bool ZarvoMessage::succeeded() const { return isDone() && ! hasFailed() && status() == 0; }

SysexBody ZarvoMessage::replyBytes() const
{
    auto held = lock();
    return expectedReply;
}

uint8_t ZarvoMessage::replyByte (size_t index) const
{
    auto held = lock();
    // Out of range reads 0, so status() of a template shorter than the status index reads 0.
    return index < expectedReply.size() ? expectedReply[index] : 0;
}

SysexBody ZarvoMessage::request() const
{
    auto held = lock();
    return requestBytes;
}

void ZarvoMessage::setRequest (SysexBody body)
{
    auto held = lock();
    requestBytes = std::move (body);
}

void ZarvoMessage::setRequestByte (size_t index, uint8_t value)
{
    auto held = lock();
    if (index < requestBytes.size())
        requestBytes[index] = value;
}

void ZarvoMessage::setExpectedReply (SysexBody body, std::vector<int> variable)
{
    auto held = lock();
    expectedReply = std::move (body);
    variablePositions = std::move (variable);
}

void ZarvoMessage::armPermanently()
{
    auto held = lock();
    permanent = true;
    // permanent makes complete a no-op, and setState then keeps pending true for good.
    completeOnMatch = false;
    setState (State::pending);
}
