/*
 * Tracks which pattern the device stands on. moveOut and actOut open an exchange and exchangeEnded
 * closes it; reported uses that state to decide whether a report can be trusted. While it cannot,
 * candidates gathers every pattern the device may be on.
 */
#include "DevicePosition.h"

#include <algorithm>
#include <utility>

void DevicePosition::connectionStarted() { *this = DevicePosition(); }

void DevicePosition::mayBe (int pattern)
{
    if (pattern != unknown && std::find (candidates.begin(), candidates.end(), pattern) == candidates.end())
        candidates.push_back (pattern);
}

void DevicePosition::out (bool acts, int wasOn)
{
    exchangeOut = true;
    acting = acts;
    crossed = false;
    // A known starting pattern replaces the older candidates; when wasOn is unknown they stay,
    // since the device may still be on any of them.
    if (wasOn != unknown)
        candidates.clear();
    mayBe (wasOn);
    mayBe (on);
}

void DevicePosition::moveOut (int pattern)
{
    const int wasOn = on;
    on = pattern;
    out (false, wasOn);
}

void DevicePosition::actOut() { out (true, on); }

void DevicePosition::deviceAnswered()
{
    unansweredMayAct = false;
    unansweredActed = false;
}

bool DevicePosition::exchangeEnded (bool answered)
{
    exchangeOut = false;
    unansweredMayAct = ! answered;
    // An unanswered acting exchange keeps counting as having acted until the device answers
    // something.
    unansweredActed = unansweredMayAct && (acting || unansweredActed);
    return std::exchange (crossed, false);
}

void DevicePosition::moveUnanswered (int pattern)
{
    if (on == pattern)
        on = unknown;
}

void DevicePosition::moveRefused (int pattern, int wasOn)
{
    if (on == pattern)
        on = wasOn;
}

DevicePosition::Report DevicePosition::reported (int pattern)
{
    Report r;
    r.crossed = uncertain();
    r.actedOn = r.crossed && (acting || unansweredActed);
    crossed = crossed || r.crossed;
    on = r.crossed ? unknown : pattern;
    if (r.crossed)
        mayBe (pattern);
    else
        candidates.clear();
    return r;
}

int DevicePosition::selectionLandsIn() const { return uncertain() ? unknown : on; }
