#include "ZarvoEmulatorCore.h"

namespace
{
bool startsWith (const SysexBody& body, const SysexBody& prefix)
{
    return body.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), body.begin());
}

bool isCommand (const SysexBody& body, uint8_t command)
{
    return body.size() >= 5 && startsWith (body, { manufacturerId, 0x00, 0x70, 0x63 }) && body[4] == command;
}
} // namespace

ZarvoEmulatorCore::Replies ZarvoEmulatorCore::respond (const SysexBody& body)
{
    if (body == ZarvoSysex::identityRequest)
    {
        auto reply = ZarvoSysex::identityReply;
        std::copy (version.begin(), version.begin() + 4, reply.begin() + 9);
        return { reply };
    }

    if (isCommand (body, ZarvoSysex::connect))
    {
        connected = connectStatus == 0;
        return { ZarvoSysex::respondence (connectStatus) };
    }

    if (isCommand (body, ZarvoSysex::disconnect))
    {
        connected = false;
        return {};
    }

    return {};
}
