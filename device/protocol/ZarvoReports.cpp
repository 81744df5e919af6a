/*
 * Handles the messages the device sends unasked. Each constructor names the body indices to
 * capture and arms itself permanently; each handleMessage returns false, calling nothing, when
 * matchesAndCapture rejects the message, and otherwise hands the captured bytes to the listener or
 * callback and returns true.
 */
#include "ZarvoReports.h"

namespace
{
// Bytes 5 and 6 carry a 14-bit value, low group first: lo 0x10 and hi 0x02 give 16 + 128 * 2 =
// 272.
uint16_t fourteenBits (const ZarvoMessage& m) { return (uint16_t) (m.replyByte (5) + 128 * m.replyByte (6)); }
} // namespace

ZarvoPosition::ZarvoPosition (ZarvoListener& deviceOwner) : ZarvoMessage ({}), owner (deviceOwner)
{
    name = "ZarvoPosition";
    setExpectedReply (ZarvoSysex::sysexPosition, { 5, 6 });
    armPermanently();
}

bool ZarvoPosition::handleMessage (const juce::MidiMessage& message)
{
    if (! matchesAndCapture (message))
        return false;
    // The value is stored in the atomic before the listener is told, so another thread can read
    // position; the listener gets the same value.
    position = fourteenBits (*this);
    owner.positionChanged (position.load());
    return true;
}

// This one alone carries a request body, the current-pattern command itself; the other receivers
// here pass an empty one.
ZarvoCurrentPattern::ZarvoCurrentPattern (ZarvoListener& deviceOwner)
    : ZarvoMessage (ZarvoSysex::sysexCurrentPattern), owner (deviceOwner)
{
    name = "ZarvoCurrentPattern";
    setExpectedReply (ZarvoSysex::sysexCurrentPattern, { 5, 6 });
    armPermanently();
}

bool ZarvoCurrentPattern::handleMessage (const juce::MidiMessage& message)
{
    if (! matchesAndCapture (message))
        return false;
    owner.currentPatternChanged (fourteenBits (*this));
    return true;
}

ZarvoRecvTransport::ZarvoRecvTransport (ZarvoListener& deviceOwner) : ZarvoMessage ({}), owner (deviceOwner)
{
    name = "ZarvoTransportRecv";
    setExpectedReply (ZarvoSysex::sysexRecvTransport, { 5 });
    armPermanently();
}

bool ZarvoRecvTransport::handleMessage (const juce::MidiMessage& message)
{
    if (! matchesAndCapture (message))
        return false;
    owner.transportChanged (replyByte (5));
    return true;
}

ZarvoSelectInstrumentRecv::ZarvoSelectInstrumentRecv (ZarvoListener& deviceOwner) : ZarvoMessage ({}), owner (deviceOwner)
{
    name = "ZarvoSelectInstrumentRecv";
    setExpectedReply (ZarvoSysex::sysexSelectInstrument, { 5 });
    armPermanently();
}

bool ZarvoSelectInstrumentRecv::handleMessage (const juce::MidiMessage& message)
{
    if (! matchesAndCapture (message))
        return false;
    owner.instrumentSelected (replyByte (5));
    return true;
}

ZarvoDisconnectRecv::ZarvoDisconnectRecv (ZarvoListener& deviceOwner) : ZarvoMessage ({}), owner (deviceOwner)
{
    name = "ZarvoDisconnectRecv";
    // An empty index list: only the body match decides, nothing is captured.
    setExpectedReply (ZarvoSysex::sysexDisconnect, {});
    armPermanently();
}

bool ZarvoDisconnectRecv::handleMessage (const juce::MidiMessage& message)
{
    if (! matchesAndCapture (message))
        return false;
    owner.deviceDisconnected();
    return true;
}

ZarvoUpdateActiveAudioList::ZarvoUpdateActiveAudioList (std::function<void()> onChanged)
    : ZarvoMessage ({}), changed (std::move (onChanged))
{
    setExpectedReply (ZarvoSysex::sysexUpdateActiveAudioList, {});
    armPermanently();
}

bool ZarvoUpdateActiveAudioList::handleMessage (const juce::MidiMessage& message)
{
    if (! matchesAndCapture (message))
        return false;
    // With no callback a match is still claimed and true returned.
    if (changed)
        changed();
    return true;
}
