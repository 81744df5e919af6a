/*
 * Listens for the device's disconnect command for as long as it lives and tells its owner on every
 * match.
 */
#include "ZarvoReports.h"

ZarvoDisconnectRecv::ZarvoDisconnectRecv (ZarvoListener& deviceOwner) : ZarvoMessage ({}), owner (deviceOwner)
{
    name = "ZarvoDisconnectRecv";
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
