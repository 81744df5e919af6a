/*
 * Watches for the X window that the component currently shows being destroyed, using a second X
 * connection to the same display, and then calls onDestroyed. The constructor opens that
 * connection, selects structure events on the current peer and hands the connection's socket to
 * the message loop. From then on, readEvents drains the connection's queue and re-selects if the
 * framework replaced the peer. The destructor unregisters the socket before closing the
 * connection.
 */
#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "XWindowDestroyWatch.h"

XWindowDestroyWatch::XWindowDestroyWatch (juce::Component& w, std::function<void()> callback)
    : window (w), onDestroyed (std::move (callback))
{
   #if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    // The display the framework uses, so that the window's number means the same window here.
    auto* own = x.xOpenDisplay (DisplayString (system->getDisplay()));
    if (own == nullptr)
        return;
    // Set only once a connection exists, so the destructor's null check skips cleanup when nothing
    // was registered.
    display = own;
    watchCurrentPeer();
    juce::LinuxEventLoop::registerFdCallback (x.xConnectionNumber (own), [this] (int) { readEvents(); });
   #endif
}

XWindowDestroyWatch::~XWindowDestroyWatch()
{
   #if JUCE_LINUX
    if (display == nullptr)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    juce::LinuxEventLoop::unregisterFdCallback (x.xConnectionNumber (own));
    x.xCloseDisplay (own);
   #endif
}

void XWindowDestroyWatch::watchCurrentPeer()
{
   #if JUCE_LINUX
    auto* peer = window.getPeer();
    const auto handle = peer != nullptr ? (unsigned long) (::Window) peer->getNativeHandle() : 0ul;
    // A window that is already selected is skipped, so only a new peer gets a fresh selection.
    if (handle == 0 || handle == watched)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    x.xSelectInput (own, (::Window) handle, StructureNotifyMask);
    // The selection is only buffered until flushed; a destruction before then would go unseen.
    x.xFlush (own);
    watched = handle;
   #endif
}

void XWindowDestroyWatch::readEvents()
{
   #if JUCE_LINUX
    auto& x = *juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    bool destroyed = false;
    // The queue is read to the end, so events that are already buffered do not wait for the socket
    // to become readable again.
    while (x.xPending (own) > 0)
    {
        XEvent event;
        x.xNextEvent (own, &event);
        // The framework destroys a window itself when it makes a new one for the same
        // component: only the one the component still shows counts.
        if (event.type == DestroyNotify && event.xdestroywindow.window == (::Window) watched)
        {
            auto* peer = window.getPeer();
            destroyed = peer != nullptr && (unsigned long) (::Window) peer->getNativeHandle() == watched;
        }
    }
    watchCurrentPeer();
    // Runs at most once per drain, after the watch has moved to any new peer.
    if (destroyed && onDestroyed)
        onDestroyed();
   #endif
}
