#pragma once

// The one sink of the device link's trace lines (printf-style). It writes nothing; the calls
// stay so that a developer can route them to a log in one place. A line that costs something to
// put together is built only when debugTraceOn says the sink keeps it.
constexpr bool debugTraceOn = false;
void debugTrace (const char* format, ...) __attribute__ ((format (printf, 1, 2)));
