#pragma once

#include "ZarvoMessage.h"

// Receive-only on one fixed body; accepts it any number of times and never completes.
class ZarvoResponseOnlyMessage : public ZarvoMessage
{
public:
    explicit ZarvoResponseOnlyMessage (SysexBody expected) : ZarvoMessage ({})
    {
        setExpectedReply (std::move (expected), {});
        armPermanently();
    }
};
