// Incoming MIDI and the device object's reactions to the device's reports.
#include "DebugTrace.h"
#include "Zarvo.h"

#include <array>
#include <cstring>

void Zarvo::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // An exception leaving the MIDI input thread would end the program: whatever the device
    // sent, the message is dropped instead.
    lastHeardMs = timings.timeSource().nowMs();
    try
    {
        // MIDI clock is ignored outright.
        if (! message.isSysEx() && message.getRawDataSize() > 0 && message.getRawData()[0] == 0xF8)
            return;

        // Whatever the device sends but its own reports answers a request, if only with a broken
        // or late message: the line carries its answers, and is not closed for silence.
        const auto answered = [&] (const ZarvoMessage* taker) {
            if (message.isSysEx() && (taker == nullptr || ! isReport (taker)))
                ++answersHeard;
        };
        for (auto* receiver : receiverMessages)
            if (receiver->handleMessage (message))
                return answered (receiver);
        answered (nullptr);

        // A generic reply that nobody claimed answers the one-shot command in flight, if any.
        if (respondenceListener.handleMessage (message))
            commandReply.handleMessage (message);

        if (! (message.isSysEx() && message.getSysExDataSize() > 16))
            debugTrace ("Received undefined MIDI message: %s", message.getDescription().toRawUTF8());
    }
    catch (const std::exception& e)
    {
        debugTrace ("Error handling incoming MIDI message: %s", e.what());
    }
    catch (...)
    {
        debugTrace ("Error handling incoming MIDI message");
    }
}

bool Zarvo::isReport (const ZarvoMessage* message) const
{
    // A device whose output still works may go on reporting while it no longer hears the link.
    return message == &positionMessage || message == &currentPatternMessage || message == &disconnectRecvMessage
           || message == &selectInstrumentRecvMessage || message == &updateActiveAudioListMessage || message == &recvTransportMessage;
}

void Zarvo::positionChanged (uint16_t position)
{
    callEach ([position] (ZarvoListener*& l) { l->positionChanged (position); return true; });
}

void Zarvo::currentPatternChanged (uint16_t patternIndex)
{
    // An index the store does not hold is ignored.
    if (patternIndex >= patternCount)
        return;
    DevicePosition::Report report;
    {
        // The later of a pick and a report wins.
        std::lock_guard<std::mutex> lock (currentMutex);
        currentPattern = patternIndex;
        report = position.reported (patternIndex);
    }
    const bool crossed = report.crossed;
    if (report.actedOn)
        doubt (patternIndex);   // what the exchange did (a note, a selection, a sound) may be here

    // An edit of a record that was never downloaded would upload a part that is zero but for
    // that edit: fetch it first. Reports of the same pattern queue one load between them. The
    // exchange ends by bringing the device back to the current pattern if the two parted. A
    // record already loaded is not fetched again, but where a crossing left the device unknown,
    // the device is brought to the pattern.
    if (crossed || ! isPatternLoaded (patternIndex))
        postExchange ("load " + std::to_string (patternIndex), true, [this, patternIndex] {
            if (currentPattern.load() != patternIndex)
                return;
            try
            {
                isPatternLoaded (patternIndex) ? bringDeviceTo (patternIndex) : requestPattern (patternIndex, false);
            }
            catch (const std::exception&)
            {
            }
            // Whichever way it ended, the window shows the pattern the device's user went to.
            sendChangeMessage();
        });

    // Told once what it brings is queued: a listener that then finds the link at rest finds it
    // after the load.
    callEach ([patternIndex] (ZarvoListener*& l) { l->currentPatternChanged (patternIndex); return true; });
}

void Zarvo::patternDataChanged()
{
    // Nothing to do here: the exchange that asked for a part copies it into the store once it is
    // whole and tells the listeners.
}

void Zarvo::deviceDisconnected()
{
    clearErrors();
    relay.postDelayed (timings.disconnectDelayMs, [this] { closeAfterGoodbye(); });
}

void Zarvo::instrumentSelected (uint8_t instrument)
{
    // The device's user chose it in the pattern the device is on: the copy of that pattern holds
    // it now, whatever the window shows by the time the report reaches it.
    if (instrument < PatternLimits::instrumentCount)
    {
        int on;
        std::vector<int> mayBeOn;
        {
            // Where the link does not know where the device stands, which pattern took the
            // selection is not known: each it may have landed in is fetched again before use.
            std::lock_guard<std::mutex> lock (currentMutex);
            on = position.selectionLandsIn();
            mayBeOn = position.mayBeOn();
        }
        auto lock = copy.lock();
        if (on >= 0 && on < patternCount)
            copy.deviceWrote (PartRef::data (on), offsetof (_DATA_PATTERN_BODY, selectedInstrument), &instrument, 1);
        else
            for (int p : mayBeOn)
                if (p >= 0 && p < patternCount)
                    doubt ((uint16_t) p);
    }
    relay.postSelection (instrument);
}

void Zarvo::transportChanged (int value) { relay.postTransport (value); }

void Zarvo::runFollowUp (FollowUp action, uint16_t index)
{
    try
    {
        if (action == FollowUp::CurrentPatternEdited || action == FollowUp::OtherPatternEdited)
            requestPatternNames (true);

        if (action == FollowUp::InstrumentEdited || action == FollowUp::CurrentPatternEdited)
        {
            updatePatternData (index);
            std::vector<std::string> names;
            collectInstrumentNames (names);
            callEach ([&names] (ZarvoListener*& l) { l->instrumentNamesChanged (&names); return true; });
            sendChangeMessage();
        }

        if (action == FollowUp::InstrumentSelected)
        {
            requestEffects();
            sendChangeMessage();
        }
    }
    catch (const std::exception&)
    {
        // The text is in the error list already.
    }
}
