#pragma once

#include "ZarvoMessage.h"

// The MIDI universal identity request and the device's reply, the first step of a connection.
class ZarvoIdentity : public ZarvoMessage
{
public:
    ZarvoIdentity();

    // The four version characters of the last reply.
    std::string versionString() const;
};
