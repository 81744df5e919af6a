#pragma once

// Every protocol timing of the device link, in one place. The program uses the defaults;
// tests build a device object with shorter ones.
struct ZarvoTimings
{
    int scanIntervalMs = 2000;      // port scan period
    int replyTimeoutMs = 2500;      // how long a request waits for its answer
    int busyPollMs = 60;            // the pause before asking a busy device again
    int busyPollCount = 30;         // how many times an exchange asks a busy device again
    int disconnectDelayMs = 1000;   // from the device's disconnection report to closing the ports
    int sliderThrottleMs = 501;     // the panels' slider send throttle

    static ZarvoTimings defaults() { return {}; }
};
