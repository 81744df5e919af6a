#pragma once

#include "ZarvoSysex.h"

#include <cstdint>
#include <vector>

// The emulated device's protocol: respond(request) -> replies, over its own memory image.
// No ports, no threads; the caller serialises calls.
class ZarvoEmulatorCore
{
public:
    using Replies = std::vector<SysexBody>;

    Replies respond (const SysexBody& body);

    // Behaviour a test can choose.
    uint8_t connectStatus = 0;           // status of the reply to the connect command
    SysexBody version { '1', '.', '0', '.' };

    bool isConnected() const noexcept { return connected; }

private:
    bool connected = false;
};
