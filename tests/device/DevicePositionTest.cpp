// Where the device stands, as tables of events and what the link then knows.
#include "DevicePosition.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int unknown = DevicePosition::unknown;

struct Step
{
    std::string what;
    std::function<void (DevicePosition&)> event;
    int current;          // where the link believes the device is
    int selectionLands;   // where a selection of the device's user would land now
};

void runTable (const std::vector<Step>& steps)
{
    DevicePosition p;
    for (const auto& s : steps)
    {
        s.event (p);
        EXPECT_EQ (p.current(), s.current) << s.what;
        EXPECT_EQ (p.selectionLandsIn(), s.selectionLands) << s.what;
    }
}
} // namespace

TEST (DevicePosition, RequestsMoveTheDeviceAndReportsOutsideAnExchangeAreBelieved)
{
    runTable ({
        { "a new connection", [] (DevicePosition&) {}, unknown, unknown },
        { "a load of 4 goes out", [] (DevicePosition& p) { p.moveOut (4); }, 4, unknown },
        { "answered", [] (DevicePosition& p) { p.deviceAnswered(); p.exchangeEnded (true); }, 4, 4 },
        { "the device's user goes to 9", [] (DevicePosition& p) { p.reported (9); }, 9, 9 },
        { "a load of 2 goes unanswered", [] (DevicePosition& p) { p.moveOut (2); p.exchangeEnded (false); p.moveUnanswered (2); },
          unknown, unknown },
        { "the device answers again", [] (DevicePosition& p) { p.deviceAnswered(); }, unknown, unknown },
        { "a report tells", [] (DevicePosition& p) { p.reported (3); }, 3, 3 },
        { "the connection ends", [] (DevicePosition& p) { p.connectionStarted(); }, unknown, unknown },
    });
}

TEST (DevicePosition, AReportThatCrossesAnExchangeLeavesThePositionUnknownUntilTheDeviceAnswers)
{
    DevicePosition p;
    p.moveOut (5);
    p.deviceAnswered();
    p.exchangeEnded (true);

    // A note goes out on 5 and the device's user switches to 8 meanwhile.
    p.actOut();
    const auto crossing = p.reported (8);
    EXPECT_TRUE (crossing.crossed);
    EXPECT_TRUE (crossing.actedOn) << "the note may be in 8";
    EXPECT_EQ (p.current(), unknown);
    EXPECT_EQ (p.selectionLandsIn(), unknown);
    EXPECT_EQ (p.mayBeOn(), (std::vector<int> { 5, 8 }));
    p.deviceAnswered();
    EXPECT_TRUE (p.exchangeEnded (true)) << "the exchange hears that a report crossed it";
    EXPECT_FALSE (p.exchangeEnded (true)) << "once";

    // Unanswered, an exchange may still be taken after reports the device sends meanwhile.
    p.moveOut (6);
    p.exchangeEnded (false);
    const auto late = p.reported (7);
    EXPECT_TRUE (late.crossed);
    EXPECT_FALSE (late.actedOn) << "a load moves, it does not act";
    p.deviceAnswered();
    const auto after = p.reported (7);
    EXPECT_FALSE (after.crossed) << "once the device answered, a report is believed";
    EXPECT_EQ (p.current(), 7);
}

TEST (DevicePosition, AnExchangeThatActedAndWentUnansweredMakesEveryReportUntilAnAnswerSuspect)
{
    DevicePosition p;
    p.moveOut (1);
    p.deviceAnswered();
    p.exchangeEnded (true);
    p.actOut();
    p.exchangeEnded (false);
    // A load follows, also unanswered: the selection that went unanswered may still land.
    p.moveOut (2);
    p.exchangeEnded (false);
    EXPECT_TRUE (p.reported (3).actedOn);
    p.deviceAnswered();
    EXPECT_FALSE (p.reported (3).actedOn);
}

TEST (DevicePosition, WhileThePositionIsNotKnownEveryPatternTheDeviceMayBeOnStaysACandidate)
{
    DevicePosition p;
    p.moveOut (34);
    p.deviceAnswered();
    p.exchangeEnded (true);

    // Two loads go unanswered one after the other: the device took either, both or none of them.
    for (int pattern : { 5, 96 })
    {
        p.moveOut (pattern);
        p.exchangeEnded (false);
        p.moveUnanswered (pattern);
    }
    EXPECT_EQ (p.selectionLandsIn(), unknown);
    EXPECT_EQ (p.mayBeOn(), (std::vector<int> { 34, 5, 96 })) << "a selection of its user may be in any of them";

    // A report crossing the next exchange adds where it says the device is; one believed ends it.
    p.actOut();
    p.reported (7);
    EXPECT_EQ (p.mayBeOn(), (std::vector<int> { 34, 5, 96, 7 }));
    p.deviceAnswered();
    p.exchangeEnded (true);
    p.reported (7);
    EXPECT_EQ (p.selectionLandsIn(), 7);
    EXPECT_TRUE (p.mayBeOn().empty());
}
