// Incoming MIDI and the device object's reactions to the device's reports.
#include "DebugTrace.h"
#include "Zarvo.h"

#include <cstring>

void Zarvo::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // An exception leaving the MIDI input thread would end the program: whatever the device
    // sent, the message is dropped instead.
    try
    {
        // MIDI clock is ignored outright.
        if (! message.isSysEx() && message.getRawDataSize() > 0 && message.getRawData()[0] == 0xF8)
            return;

        for (auto* receiver : receiverMessages)
            if (receiver->handleMessage (message))
                return;

        // A generic reply that nobody claimed answers the last edit command or selection.
        if (respondenceListener.handleMessage (message) && pendingAction != PendingAction::None)
            startWorker ([this] { pendingActionWorker(); });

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

void Zarvo::positionChanged (uint16_t position)
{
    callEach ([position] (ZarvoListener*& l) { l->positionChanged (position); return true; });
}

void Zarvo::currentPatternChanged (uint16_t patternIndex)
{
    // An index the store does not hold is ignored.
    if (patternIndex >= patternCount)
        return;
    currentPattern = patternIndex;
    callEach ([patternIndex] (ZarvoListener*& l) { l->currentPatternChanged (patternIndex); return true; });

    // An edit of a record that was never downloaded would upload a part that is zero but for
    // that edit: fetch it first.
    bool loaded;
    {
        std::lock_guard<std::mutex> lock (storeMutex);
        loaded = isPatternRecordLoaded (patternStore[patternIndex]);
    }
    if (! loaded)
        startWorker ([this, patternIndex] {
            if (requestPattern (patternIndex, false))
                sendChangeMessage();
        });
}

void Zarvo::patternDataChanged()
{
    // Only a complete rhythm part goes into the store, and into the record it was asked for.
    if (! rhythmPatternReq.transferSucceeded())
        return;
    const auto index = rhythmPatternReq.getRequestedPattern();
    if (index >= patternCount)
        return;
    {
        std::lock_guard<std::mutex> lock (storeMutex);
        rhythmPatternReq.readPayload (bytesOf (patternStore[index].rhythm), (uint32_t) sizeof (_RHYTHM_PATTERN_VER2));
    }
    callEach ([] (ZarvoListener*& l) { l->patternDataChanged(); return true; });
}

void Zarvo::deviceDisconnected()
{
    clearErrors();
    startWorker ([this] { disconnectWorker(); });
}

void Zarvo::instrumentSelected (uint8_t instrument)
{
    // Handed to a worker: listeners may take their time without stalling the input thread.
    startWorker ([this, instrument] {
        callEach ([instrument] (ZarvoListener*& l) { l->instrumentSelected (instrument); return true; });
        sendChangeMessage();
    });
}

void Zarvo::transportChanged (int value)
{
    startWorker ([this, value] { callEach ([value] (ZarvoListener*& l) { l->transportChanged (value); return true; }); });
}

void Zarvo::pendingActionWorker()
{
    const auto action = pendingAction.exchange (PendingAction::None);
    try
    {
        if (action == PendingAction::CurrentPatternEdited || action == PendingAction::OtherPatternEdited)
            requestPatternNames (true);

        if (action == PendingAction::InstrumentEdited || action == PendingAction::CurrentPatternEdited)
        {
            updateCurrentPatternData();
            std::vector<std::string> names;
            collectInstrumentNames (names);
            callEach ([&names] (ZarvoListener*& l) { l->instrumentNamesChanged (&names); return true; });
            sendChangeMessage();
        }

        if (action == PendingAction::InstrumentSelected)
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
