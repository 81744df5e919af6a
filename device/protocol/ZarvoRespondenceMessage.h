#pragma once

#include "ZarvoMessage.h"

#include <map>

// A message answered by the generic reply manufacturerId 00 70 00 <status>.
// With isRequest false it is receive-only and accepts every generic reply offered to it. A request
// answered busy (126) ends its arming as busy, so that its waiter asks again after a pause.
class ZarvoRespondenceMessage : public ZarvoMessage
{
public:
    ZarvoRespondenceMessage (SysexBody request, bool isRequest);

    bool handleMessage (const juce::MidiMessage& message) override;

    // The text of the status now held in the reply; never fails, also for unknown codes.
    std::string respondenceText() const;

    static std::string textForStatus (int code);
    static const std::map<int, std::string>& respondenceTexts();
};
