#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "XEventQueueWatch.h"

#if JUCE_LINUX
 // The run loop's own entry for a file descriptor's callback, meant for hosts that run the loop
 // themselves: here it runs the framework's X event handler, which reads the queue to the end.
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace
{
constexpr int checkIntervalMs = 50;
} // namespace

XEventQueueWatch::XEventQueueWatch (juce::Component& w) : window (w)
{
    dispatchQueuedEvents();
    startTimer (checkIntervalMs);
}

XEventQueueWatch::~XEventQueueWatch() { stopTimer(); }

void XEventQueueWatch::timerCallback() { dispatchQueuedEvents(); }

bool XEventQueueWatch::dispatchQueuedEvents()
{
   #if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr || window.getPeer() == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (x.xEventsQueued (display, QueuedAlready) == 0)
            return false;
        connection = x.xConnectionNumber (display);
    }
    // The handler takes the lock itself, event by event.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
   #else
    return false;
   #endif
}
