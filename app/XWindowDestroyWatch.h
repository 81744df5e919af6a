#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Tells when a window's X window is destroyed by another program (a tool's "close", a session
// ending). The framework ignores that: its window is gone, yet the program would run on without
// one, holding the single-instance lock for good.
//
// Watches on an X connection of its own, whose events the message loop reads as they come.
// Message thread only; onDestroyed runs there too. Does nothing where there is no X11 display.
class XWindowDestroyWatch
{
public:
    XWindowDestroyWatch (juce::Component& window, std::function<void()> onDestroyed);
    ~XWindowDestroyWatch();

private:
    void readEvents();
    void watchCurrentPeer();

    juce::Component& window;
    std::function<void()> onDestroyed;
    void* display = nullptr;   // ::Display*
    unsigned long watched = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XWindowDestroyWatch)
};
