#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Works around a gap in the framework's X11 event loop: it reads X events only when the
// connection's socket becomes readable, but any X call that waits for a reply (a paint's sync,
// a pointer query, the round trips of showing a window) reads the events that came in meanwhile
// into Xlib's queue. Those then wait for the next event on the socket, which without a window
// manager may never come: a close request sat there for good. And the expose events that
// showing the window brings sat there until a later check, then repainted the whole window a
// second time with the same pixels.
//
// So the watch hands whatever waits in Xlib's queue to the framework's own X event handler: at
// once when it starts (the window is shown by then, so its exposes join the first paint), and
// from then on at every check. A nudge sent through the server would not do: the next round
// trip reads it into the same queue.
//
// Message thread only. Does nothing where there is no X11 display.
class XEventQueueWatch : private juce::Timer
{
public:
    explicit XEventQueueWatch (juce::Component& window);
    ~XEventQueueWatch() override;

    // True when events waited in Xlib's queue; the framework has handled them on return.
    bool dispatchQueuedEvents();

private:
    void timerCallback() override;

    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWatch)
};
