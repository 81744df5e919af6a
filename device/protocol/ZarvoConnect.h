#pragma once

#include "ZarvoRespondenceMessage.h"

// The connect command; its last reply tells whether a disconnect command is owed.
class ZarvoConnect : public ZarvoRespondenceMessage
{
public:
    ZarvoConnect() : ZarvoRespondenceMessage (ZarvoSysex::sysexConnect, true) {}
};
