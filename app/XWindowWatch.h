#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Tells what other programs do to a window's X window that the framework ignores:
// - they destroy it (a tool's "close", a session ending): the framework's window is gone, yet the
//   program would run on without one, holding the single-instance lock for good;
// - a second start of this program asks for it (askRunningCopyToShow): the framework passes a
//   second start on to the running copy everywhere but on Linux, where it drops it.
//
// Watches on an X connection of its own, whose events the message loop reads as they come.
// Message thread only; the callbacks run there too. Does nothing where there is no X11 display.
class XWindowWatch
{
public:
    XWindowWatch (juce::Component& window, std::function<void()> onDestroyed, std::function<void()> onAskedToShow);
    ~XWindowWatch();

    // From a second start: asks every window of the display (DISPLAY's) with this title to show
    // itself, and waits a little for one of them to come to the front: made the active window by
    // the window manager, or the topmost window of the display. True once one has; false when
    // none did in time, or there is no display or no such window. Any thread; touches no window
    // of this process.
    static bool askRunningCopyToShow (const juce::String& title);

    // Raises the window above the others itself when no window manager runs on the display: the
    // framework's toFront only asks the window manager, and there nobody answers. True when it
    // raised it. Message thread.
    bool raiseWhereNoWindowManager();

private:
    void readEvents();
    void watchCurrentPeer();

    juce::Component& window;
    std::function<void()> onDestroyed, onAskedToShow;
    void* display = nullptr;   // ::Display*
    unsigned long watched = 0;
    unsigned long showRequest = 0;   // the atom a second start names in its message

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XWindowWatch)
};
