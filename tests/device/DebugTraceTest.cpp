/*
 * Checks that debugTrace builds its arguments only while debugTraceOn is set: the counter ends at
 * 1 with tracing on and 0 with it off.
 */
#include "DebugTrace.h"

#include <gtest/gtest.h>
#include <string>

TEST (DebugTrace, WhileOffItsArgumentsAreNeverBuilt)
{
    int built = 0;
    const auto line = [&built] {
        ++built;
        return std::string ("an expensive description");
    };
    debugTrace ("Received undefined MIDI message: %s", line().c_str());
    debugTrace ("Error handling incoming MIDI message");
    EXPECT_EQ (built, debugTraceOn ? 1 : 0);
}
