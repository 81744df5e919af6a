#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the device object reports to the views. Every operation does nothing by default.
//
// Threads: positionChanged and currentPatternChanged arrive on the MIDI input thread;
// patternDataChanged, patternNamesChanged and instrumentNamesChanged on the device object's link
// thread, once the exchange that brought them is whole; instrumentSelected and transportChanged
// on its delivery thread, where a newer value replaces one not yet delivered. None arrives on
// the message thread, and a listener must never block waiting for it (a caller there may be
// waiting for the link thread): hand component work over with juce::MessageManager::callAsync
// (with a SafePointer) or an AsyncUpdater.
class ZarvoListener
{
public:
    virtual void positionChanged (uint16_t /*position*/) {}
    virtual void currentPatternChanged (uint16_t /*patternIndex*/) {}
    virtual void patternDataChanged() {}
    // The vector belongs to the caller and lives only during the call.
    virtual void patternNamesChanged (std::vector<std::string>* /*names*/) {}
    virtual void instrumentNamesChanged (std::vector<std::string>* /*names*/) {}
    virtual void deviceDisconnected() {}
    virtual void instrumentSelected (uint8_t /*instrument*/) {}
    // 1 means stopped.
    virtual void transportChanged (int /*value*/) {}

protected:
    // Listeners are never deleted through this interface.
    ~ZarvoListener() = default;
};
