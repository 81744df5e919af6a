/*
 * Asks with the universal identity request and expects the identity reply, capturing bytes 9 to
 * 12, which versionString reads back as four characters.
 */
#include "ZarvoIdentity.h"
#include "DebugTrace.h"

ZarvoIdentity::ZarvoIdentity() : ZarvoMessage (ZarvoSysex::identityRequest)
{
    name = "Identity";
    setExpectedReply (ZarvoSysex::identityReply, { 9, 10, 11, 12 });
}

std::string ZarvoIdentity::versionString() const
{
    const auto reply = replyBytes();
    std::string version;
    for (size_t i = 9; i < 13 && i < reply.size(); ++i)
        version += (char) reply[i];
    debugTrace ("Zarvo Version: %s", version.c_str());
    return version;
}
