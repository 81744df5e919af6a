#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "XEventQueueWatch.h"

namespace
{
constexpr int checkIntervalMs = 50;
} // namespace

XEventQueueWatch::XEventQueueWatch (juce::Component& w) : window (w) { startTimer (checkIntervalMs); }

XEventQueueWatch::~XEventQueueWatch() { stopTimer(); }

void XEventQueueWatch::timerCallback() { nudgeIfEventsWait(); }

bool XEventQueueWatch::nudgeIfEventsWait()
{
   #if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    auto* peer = window.getPeer();
    if (display == nullptr || peer == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return false;

    // A client message of a type the framework does not know: it reads the queue and drops it.
    XEvent nudge {};
    nudge.xclient.type = ClientMessage;
    nudge.xclient.window = (::Window) peer->getNativeHandle();
    nudge.xclient.message_type = x.xInternAtom (display, "ZARVO_EVENT_QUEUE_NUDGE", False);
    nudge.xclient.format = 32;
    x.xSendEvent (display, nudge.xclient.window, False, NoEventMask, &nudge);
    x.xFlush (display);
    return true;
   #else
    return false;
   #endif
}
