/*
 * Puts a ZarvoEmulatorCore on a VirtualMidiBus as a device. plugIn registers an output endpoint
 * whose receiver is receive, and an input endpoint that replies and reports go out on. receive
 * logs each message (or hands it to the writer), feeds system-exclusive bodies to the core, counts
 * the requests it answers, and then either sends the replies or queues them while holding. Every
 * public method takes the one mutex, and sendLocked expects it to be held already. The test
 * controls (silent, line dead, hold, release, drop, stamp) only shape what reaches the editor; the
 * core decides what the answer is.
 */
#include "ZarvoEmulator.h"
#include "ZarvoMessage.h"

#include <algorithm>
#include <cstddef>

ZarvoEmulator::ZarvoEmulator (VirtualMidiBus& b, bool plugInNow) : bus (b)
{
    if (plugInNow)
        plugIn();
}

ZarvoEmulator::~ZarvoEmulator() { unplug(); }

void ZarvoEmulator::restart (const ZarvoEmulatorMemory& memory)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Only the core and the flags are replaced: the endpoint ids stay, so the device stays plugged
    // in or unplugged as before. The request count, its time and any writer are kept as they were.
    core = ZarvoEmulatorCore (memory);
    log.clear();
    silent = false;
    lineDead = false;
    holding = false;
    stamping = false;
    holdFrom.reset();
    heldReplies.clear();
}

void ZarvoEmulator::plugIn()
{
    std::lock_guard<std::mutex> lock (mutex);
    // An outputId of 0 marks the device as unplugged, so a second plugIn registers nothing new.
    if (outputId != 0)
        return;
    // The receiver captures this, and the bus calls it on the editor's sending thread, where
    // receive takes the device's lock.
    outputId = bus.addOutputEndpoint (devicePortName, [this] (const juce::MidiMessage& m) { receive (m); });
    inputId = bus.addInputEndpoint (devicePortName);
}

void ZarvoEmulator::unplug()
{
    int out, in;
    {
        std::lock_guard<std::mutex> lock (mutex);
        // The ids are zeroed under the lock, so sendLocked and sendMessageToEditor stop using the
        // old input at once. The bus calls below then run without the device's lock held.
        out = std::exchange (outputId, 0);
        in = std::exchange (inputId, 0);
    }
    if (out != 0)
        bus.removeEndpoint (out);
    if (in != 0)
        bus.removeEndpoint (in);
}

void ZarvoEmulator::replug()
{
    // The held replies are dropped between unplug and plugIn, so none of them can go out on the
    // new ports.
    unplug();
    {
        std::lock_guard<std::mutex> lock (mutex);
        holding = false;
        holdFrom.reset();
        heldReplies.clear();
    }
    plugIn();
}

void ZarvoEmulator::setLineDead (bool dead)
{
    std::lock_guard<std::mutex> lock (mutex);
    lineDead = dead;
}

bool ZarvoEmulator::isPluggedIn() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return outputId != 0;
}

void ZarvoEmulator::setSilent (bool shouldBeSilent)
{
    std::lock_guard<std::mutex> lock (mutex);
    silent = shouldBeSilent;
}

void ZarvoEmulator::setConnectStatus (uint8_t status)
{
    std::lock_guard<std::mutex> lock (mutex);
    core.connectStatus = status;
}

bool ZarvoEmulator::isConnected() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return core.isConnected();
}

void ZarvoEmulator::receive (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    // A dead line neither records the message nor answers it.
    if (lineDead)
        return;
    if (receivedWriter)
        receivedWriter (message);
    else
        log.push_back (message);
    // A silent device has already recorded the message above; only the answer is skipped.
    if (silent || ! message.isSysEx())
        return;
    const auto body = ZarvoMessage::bodyOf (message);
    // The prefix is matched before this message's replies are made, so the arming request's own
    // replies are held too. holdFrom is reset, so the prefix arms holding only once.
    if (holdFrom && body.size() >= holdFrom->size() && std::equal (holdFrom->begin(), holdFrom->end(), body.begin()))
    {
        holding = true;
        holdFrom.reset();
    }
    const auto now = clock->nowMs();
    const auto replies = core.respond (body);
    // A command the device answers is a request; an acknowledgement only moves its transfer on.
    if (! replies.empty() && ZarvoEmulatorCore::isCommand (body))
    {
        latestRequestAtMs = now;
        ++requests;
    }
    // This is read after any increment, so replies to a request carry that request's number. An
    // acknowledgement's replies carry the number of the latest request before it.
    const auto request = requests.load();
    for (auto& reply : replies)
    {
        // A held reply keeps its request time for dropRepliesHeldLongerThan and its number for
        // stamping when it is released later.
        if (holding)
            heldReplies.push_back ({ reply, now, request });
        else
            sendLocked (reply, request);
    }
}

void ZarvoEmulator::holdReplies (bool hold)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Either way this disarms any prefix set by holdRepliesFrom. Releasing sends every held reply
    // in its original order.
    holding = hold;
    holdFrom.reset();
    if (! hold)
    {
        for (auto& reply : heldReplies)
            sendLocked (reply.body, reply.request);
        heldReplies.clear();
    }
}

void ZarvoEmulator::holdRepliesFrom (const SysexBody& requestPrefix)
{
    std::lock_guard<std::mutex> lock (mutex);
    holdFrom = requestPrefix;
}

void ZarvoEmulator::releaseHeldReplies (size_t count)
{
    std::lock_guard<std::mutex> lock (mutex);
    // The count is clamped to what is held, so asking for too many sends all of them. The holding
    // flag itself is left unchanged.
    count = std::min (count, heldReplies.size());
    for (size_t i = 0; i < count; ++i)
        sendLocked (heldReplies[i].body, heldReplies[i].request);
    heldReplies.erase (heldReplies.begin(), heldReplies.begin() + (std::ptrdiff_t) count);
}

void ZarvoEmulator::dropRepliesHeldLongerThan (std::chrono::milliseconds age)
{
    std::lock_guard<std::mutex> lock (mutex);
    // For example, an age of 500 ms at time 10000 gives a cutoff of 9500: a reply to a request at
    // 9400 is dropped and one at 9500 is kept, because the test is strict.
    const auto cutoff = clock->nowMs() - (int64_t) age.count();
    heldReplies.erase (std::remove_if (heldReplies.begin(), heldReplies.end(),
                                       [&] (const HeldReply& r) { return r.requestTimeMs < cutoff; }),
                       heldReplies.end());
}

bool ZarvoEmulator::isHolding() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return holding;
}

void ZarvoEmulator::reportPosition (uint16_t position)
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (core.reportPosition (position));
}

void ZarvoEmulator::reportCurrentPattern (uint16_t pattern)
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (core.reportCurrentPattern (pattern));
}

void ZarvoEmulator::reportInstrumentSelected (uint8_t instrument)
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (core.reportInstrumentSelected (instrument));
}

void ZarvoEmulator::reportTransport (uint8_t value)
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (core.reportTransport (value));
}

void ZarvoEmulator::reportDisconnect()
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (core.reportDisconnect());
}

void ZarvoEmulator::reportActiveAudioListChanged()
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (core.reportActiveAudioListChanged());
}

void ZarvoEmulator::sendToEditor (const SysexBody& body)
{
    std::lock_guard<std::mutex> lock (mutex);
    sendLocked (body);
}

void ZarvoEmulator::sendMessageToEditor (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (inputId != 0 && ! lineDead)
        bus.sendFromPeer (inputId, message);
}

void ZarvoEmulator::stampReplies (bool stamp)
{
    std::lock_guard<std::mutex> lock (mutex);
    stamping = stamp;
}

bool ZarvoEmulator::isLateReply (const juce::MidiMessage& reply, std::chrono::milliseconds age) const
{
    if (reply.getTimeStamp() <= 0.0)
        return false;   // not stamped: a report, or stamping is off
    // The request number first: one taken after the time means a newer request.
    const auto askedAt = latestRequestAtMs.load();
    // The stamp is truncated to a whole number. For example, a reply stamped 3 while requests is 4
    // was made stale by a newer request.
    if ((uint64_t) reply.getTimeStamp() < requests.load())
        return true;
    // A chunk or an end marker names its place in a transfer: one that comes late is still the
    // answer to the latest request, and only that request's transfer can take it.
    const auto body = ZarvoMessage::bodyOf (reply);
    // isCommand guarantees at least five bytes, so reading body[4] is in range here.
    if (ZarvoEmulatorCore::isCommand (body) && (body[4] == ZarvoSysex::dataChunk || body[4] == ZarvoSysex::dataEnd))
        return false;
    // If a reply reaches this test, its stamp equals the current request count, so the latest
    // request's time is its own request's time.
    return clock->nowMs() - askedAt > (int64_t) age.count();
}

void ZarvoEmulator::sendLocked (const SysexBody& body, uint64_t request)
{
    // Replies are dropped without trace while unplugged or while the line is dead. The caller must
    // hold the mutex.
    if (inputId == 0 || lineDead)
        return;
    auto message = ZarvoMessage::sysexOf (body);
    // A request number of 0 marks a report or a reply sent before any request, and such replies
    // get no stamp.
    if (stamping && request > 0)
        message.setTimeStamp ((double) request);
    bus.sendFromPeer (inputId, message);
}

void ZarvoEmulator::injectFault (const ZarvoEmulatorFault& fault)
{
    std::lock_guard<std::mutex> lock (mutex);
    core.injectFault (fault);
}

void ZarvoEmulator::clearFaults()
{
    std::lock_guard<std::mutex> lock (mutex);
    core.clearFaults();
}

ZarvoEmulatorCore::Observations ZarvoEmulator::observations() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return core.observations();
}

std::vector<juce::MidiMessage> ZarvoEmulator::received() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return log;
}

int ZarvoEmulator::countReceived (const SysexBody& body) const
{
    std::lock_guard<std::mutex> lock (mutex);
    int n = 0;
    for (auto& m : log)
        if (ZarvoMessage::bodyOf (m) == body)
            ++n;
    return n;
}

void ZarvoEmulator::clearReceived()
{
    std::lock_guard<std::mutex> lock (mutex);
    log.clear();
}

void ZarvoEmulator::writeReceivedTo (std::function<void (const juce::MidiMessage&)> writer)
{
    std::lock_guard<std::mutex> lock (mutex);
    receivedWriter = std::move (writer);
    // The kept log is cleared and its memory released. After an empty writer is set again,
    // recording starts from nothing.
    log.clear();
    log.shrink_to_fit();
}

std::vector<ZarvoEmulatorCore::Event> ZarvoEmulator::events() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return core.events();
}

uint64_t ZarvoEmulator::eventsSoFar() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return core.eventsSoFar();
}

void ZarvoEmulator::clearEvents()
{
    std::lock_guard<std::mutex> lock (mutex);
    core.clearEvents();
}
