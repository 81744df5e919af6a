#pragma once

#include <vector>

// Where the device stands: on a known pattern, or not known, with the patterns it may be on.
//
// Asking for a pattern moves the device there; a note, a selection, a sound or a command acts
// on the pattern it is on; its own user can move it at any time, which it reports. A report that
// comes in while an exchange that moves or acts on the pattern is out, or after one the device
// left unanswered and before it answers again, may be older than what the device did with that
// exchange: the two crossed on the wire, and where the device stands is then not known, and
// whatever the exchange did may have landed in the reported pattern.
//
// Not thread-safe: the owner guards it.
class DevicePosition
{
public:
    static constexpr int unknown = -1;

    // A new connection: a device we have not heard from yet stands nowhere we know.
    void connectionStarted();

    // An exchange goes out that moves the device to pattern.
    void moveOut (int pattern);
    // An exchange goes out that acts on the pattern the device is on (known: current() >= 0).
    void actOut();
    // The device answered something (a reply or busy): whatever it was asked before, it took or
    // dropped.
    void deviceAnswered();
    // An exchange that acts on the device's pattern is out, and a report crossed it: the device
    // may no longer be where the exchange was meant for, so asking again would act elsewhere.
    bool actingCrossed() const { return exchangeOut && acting && crossed; }
    // The exchange out ended, answered or not. True when a report crossed it.
    bool exchangeEnded (bool answered);
    // A request for pattern got no answer: it may have moved the device or not.
    void moveUnanswered (int pattern);
    // The device refused a request for pattern: it stayed where it was (wasOn, or not known).
    void moveRefused (int pattern, int wasOn);

    struct Report
    {
        bool crossed = false;   // where the device stands is not known
        bool actedOn = false;   // and what the crossed exchange did may be in the reported pattern
    };
    // The device reports its current pattern.
    Report reported (int pattern);

    // The pattern a selection of the device's own user landed in, or unknown; then it may be in
    // any of mayBeOn().
    int selectionLandsIn() const;
    const std::vector<int>& mayBeOn() const { return candidates; }

    int current() const { return on; }

private:
    void out (bool acts, int wasOn);
    void mayBe (int pattern);
    bool uncertain() const { return exchangeOut || unansweredMayAct; }

    int on = unknown;
    bool exchangeOut = false, acting = false, crossed = false;
    // An exchange went unanswered and the device has answered nothing since: it may still take
    // the request after reports it sends meanwhile; and it acted on the device's pattern.
    bool unansweredMayAct = false, unansweredActed = false;
    // While such an exchange is out, and after it while not known: where the device was, where the
    // exchanges since took it, and the reports that crossed them. Exchanges that go out while the
    // position is not known add to these: the device may still be on any of them.
    std::vector<int> candidates;
};
