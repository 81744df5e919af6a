#pragma once

#include "ZarvoClock.h"

// Every protocol timing of the device link, in one place. The program uses the defaults;
// tests build a device object with shorter ones.
struct ZarvoTimings
{
    int scanIntervalMs = 2000;      // port scan period
    int replyTimeoutMs = 2500;      // how long a request waits for its answer
    int busyPollMs = 60;            // the pause before asking a busy device again
    int busyPollCount = 30;         // with the reply wait, how long a busy device is asked (busyAsksAgain)
    int disconnectDelayMs = 1000;   // from the device's disconnection report to closing the ports
    int sliderThrottleMs = 501;     // the panels' slider send throttle
    int quitBoundMs = 60000;        // the longest a quit waits for the last edits to reach the device
    // Requests in a row that the device leaves without an answer of any kind before the link
    // closes the connection and the scan connects again. Four: one more than the tries a pattern
    // download makes on its own, so a download that lost its answers on a bad line fails as
    // before and the connection stays, while a fourth reply wait of silence in a row (10 s
    // without a word) is a device that is gone, though its ports are still listed.
    int unansweredBeforeClosing = 4;

    // What the link's waits go by (the reply wait, the busy pause, the close after a goodbye, a
    // quit's bound): the steady clock unless a test drives time itself. Not the port scan, which
    // runs on the window's timer.
    ZarvoClock* clock = nullptr;
    ZarvoClock& timeSource() const { return clock != nullptr ? *clock : ZarvoClock::steady(); }

    // How many times an exchange asks a busy device again: for as long as a request once waited
    // for a busy device, its polls and then its reply wait.
    int busyAsksAgain() const { return busyPollCount + replyTimeoutMs / (busyPollMs > 0 ? busyPollMs : 1); }

    static ZarvoTimings defaults() { return {}; }
};
