#pragma once

#include "ZarvoMessage.h"

// One-shot commands: built on the sender's stack, sent once, never answered through themselves.

class ZarvoDisconnect : public ZarvoMessage
{
public:
    ZarvoDisconnect() : ZarvoMessage (ZarvoSysex::sysexDisconnect) {}
};
