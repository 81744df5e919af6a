/*
 * Matches the device's generic reply and turns its status byte into text. The constructor always
 * captures the status at statusIndex; only a non-request arms permanently. handleMessage matches
 * under the message's lock, so the status and the outcome are settled together.
 */
#include "ZarvoRespondenceMessage.h"

ZarvoRespondenceMessage::ZarvoRespondenceMessage (SysexBody request, bool isRequest)
    : ZarvoMessage (std::move (request))
{
    name = "Respondence";
    setExpectedReply (ZarvoSysex::sysexRespondence, { ZarvoSysex::statusIndex });
    if (! isRequest)
        armPermanently();
}

bool ZarvoRespondenceMessage::handleMessage (const juce::MidiMessage& message)
{
    auto held = lock();
    if (! matchesAndCapture (message))
        return false;
    // With completeOnMatch false a match is only captured and claimed; the subclass decides what
    // it means.
    if (completeOnMatch && status() == ZarvoSysex::statusBusy)
        endAsBusy();
    else if (completeOnMatch)
        complete();
    return true;
}

const std::map<int, std::string>& ZarvoRespondenceMessage::respondenceTexts()
{
    static const std::map<int, std::string> texts {
        { 0, "Correctly processed" },
        { 5, "Error: Timeout" },
        { 6, "Error: Illegal address" },
        { 7, "Error: Illegal data size" },
        { 8, "Error: CRC32 isn't correct" },
        { 9, "Error: Communications error" },
        { 10, "Error: Illegal mode" },
        { 11, "Error: No device" },
        { 16, "Error: Not enough memory!" },
        { 17, "PCM list not updated" },
        { 126, "Busy..." },
        { 127, "Error: Unknown error" },
    };
    return texts;
}

std::string ZarvoRespondenceMessage::textForStatus (int code)
{
    const auto& texts = respondenceTexts();
    auto it = texts.find (code);
    if (it != texts.end())
        return it->second;
    // A code not in the table, for example 3, gives "Error: Unknown status 3".
    return "Error: Unknown status " + std::to_string (code);
}

std::string ZarvoRespondenceMessage::respondenceText() const { return textForStatus (status()); }
