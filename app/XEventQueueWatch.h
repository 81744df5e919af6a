#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Works around a gap in the framework's X11 event loop: it reads X events only when the
// connection's socket becomes readable, but any X call that waits for a reply (a paint's sync,
// a pointer query) reads the events that came in meanwhile into Xlib's queue. Those then wait
// for the next event on the socket, which without a window manager may never come: a close
// request sat there for good. A timer looks for such queued events and, when there are some,
// sends the window a no-op event of its own, whose arrival makes the framework read them all.
//
// Message thread only. Does nothing where there is no X11 display.
class XEventQueueWatch : private juce::Timer
{
public:
    explicit XEventQueueWatch (juce::Component& window);
    ~XEventQueueWatch() override;

    // True when events wait in Xlib's queue; a nudge goes out for them. Called by the timer.
    bool nudgeIfEventsWait();

private:
    void timerCallback() override;

    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWatch)
};
