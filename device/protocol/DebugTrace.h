#pragma once

// The one sink of the device link's trace lines (printf-style). It keeps nothing: while
// debugTraceOn is false a trace compiles to nothing and its arguments are never evaluated, so a
// trace on the MIDI input thread costs nothing. A developer who wants the lines sets the switch
// and gives debugTraceLine a body.
constexpr bool debugTraceOn = false;
void debugTraceLine (const char* format, ...) __attribute__ ((format (printf, 1, 2)));

// A macro, so that the arguments are not even built while tracing is off; the format is still
// checked against them.
#define debugTrace(...)                     \
    do                                      \
    {                                       \
        if constexpr (debugTraceOn)         \
            debugTraceLine (__VA_ARGS__);   \
    } while (false)
