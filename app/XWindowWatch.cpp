#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "XWindowWatch.h"

#if JUCE_LINUX
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <poll.h>
 #include <string>
 #include <vector>
#endif

namespace
{
// The message a second start sends to the running copy's window.
constexpr const char* showRequestName = "_ZARVO_EDITOR_SHOW";
// How long a second start waits for the running copy's window to come to the front.
constexpr int showWaitMs = 3000;

#if JUCE_LINUX
// The window's title as JUCE sets it: WM_NAME, possibly as UTF8_STRING, which XFetchName refuses.
std::string titleOf (::Display* display, ::Window window)
{
    std::string result;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data != nullptr)
    {
        if (format == 8)
            result.assign ((const char*) data, count);
        XFree (data);
    }
    return result;
}

// Anywhere in the tree: a window manager puts the program's window into a frame of its own.
void collectTitled (::Display* display, ::Window window, const std::string& title, std::vector<::Window>& found)
{
    if (titleOf (display, window) == title)
        found.push_back (window);
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectTitled (display, children[i], title, found);
    if (children != nullptr)
        XFree (children);
}

// Whether a window manager runs: it alone redirects what the root's children ask for.
bool hasWindowManager (::Display* display)
{
    XWindowAttributes root;
    return XGetWindowAttributes (display, DefaultRootWindow (display), &root) != 0
           && (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// The child of the root that holds the window (a window manager's frame, or the window itself).
::Window topLevelOf (::Display* display, ::Window window)
{
    for (;;)
    {
        ::Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

::Window activeWindow (::Display* display)
{
    const Atom active = XInternAtom (display, "_NET_ACTIVE_WINDOW", True);
    if (active == None)
        return 0;
    ::Window result = 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, DefaultRootWindow (display), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                            &after, &data) == Success && data != nullptr)
    {
        if (format == 32 && count == 1)
            result = (::Window) *(const unsigned long*) data;
        XFree (data);
    }
    return result;
}

bool isViewable (::Display* display, ::Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Shown, and either the window manager's active window or above every other shown window of
// the display (menus and tooltips, which float over everything, aside).
bool isAtFront (::Display* display, ::Window window)
{
    if (! isViewable (display, window))
        return false;
    if (activeWindow (display) == window)
        return true;
    const auto top = topLevelOf (display, window);
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (top == 0 || XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return false;
    ::Window topmost = 0;
    for (unsigned int i = count; i-- > 0 && topmost == 0;)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && ! attributes.override_redirect)
            topmost = children[i];
    }
    if (children != nullptr)
        XFree (children);
    return topmost == top;
}
#endif
} // namespace

XWindowWatch::XWindowWatch (juce::Component& w, std::function<void()> destroyed, std::function<void()> askedToShow)
    : window (w), onDestroyed (std::move (destroyed)), onAskedToShow (std::move (askedToShow))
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
    display = own;
    showRequest = (unsigned long) x.xInternAtom (own, showRequestName, False);
    watchCurrentPeer();
    juce::LinuxEventLoop::registerFdCallback (x.xConnectionNumber (own), [this] (int) { readEvents(); });
   #endif
}

XWindowWatch::~XWindowWatch()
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

void XWindowWatch::watchCurrentPeer()
{
   #if JUCE_LINUX
    auto* peer = window.getPeer();
    const auto handle = peer != nullptr ? (unsigned long) (::Window) peer->getNativeHandle() : 0ul;
    if (handle == 0 || handle == watched)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    // Structure events bring the destruction, and the show request, which is sent to them.
    x.xSelectInput (own, (::Window) handle, StructureNotifyMask);
    x.xFlush (own);
    watched = handle;
   #endif
}

void XWindowWatch::readEvents()
{
   #if JUCE_LINUX
    auto& x = *juce::X11Symbols::getInstance();
    auto* own = static_cast<::Display*> (display);
    bool destroyed = false, askedToShow = false;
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
        else if (event.type == ClientMessage && event.xclient.message_type == (Atom) showRequest
                 && event.xclient.window == (::Window) watched)
        {
            askedToShow = true;
        }
    }
    watchCurrentPeer();
    if (destroyed && onDestroyed)
        onDestroyed();
    else if (askedToShow && onAskedToShow)
        onAskedToShow();
   #endif
}

bool XWindowWatch::raiseWhereNoWindowManager()
{
   #if JUCE_LINUX
    auto* own = static_cast<::Display*> (display);
    if (own == nullptr)
        return false;
    watchCurrentPeer();
    if (watched == 0 || hasWindowManager (own))
        return false;
    XRaiseWindow (own, (::Window) watched);
    XFlush (own);
    return true;
   #else
    return false;
   #endif
}

bool XWindowWatch::askRunningCopyToShow (const juce::String& title)
{
   #if JUCE_LINUX
    // This start opened no window and made no framework display: Xlib straight, on a connection
    // of its own.
    auto* own = XOpenDisplay (nullptr);
    if (own == nullptr)
        return false;

    std::vector<::Window> windows;
    collectTitled (own, DefaultRootWindow (own), title.toStdString(), windows);

    // A window that went meanwhile is no reason to end this start with an X error.
    const auto previousHandler = XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    // What brings a window to the front comes as events: restacking and mapping among the root's
    // children, a new active window.
    XSelectInput (own, DefaultRootWindow (own), SubstructureNotifyMask | PropertyChangeMask);
    const Atom request = XInternAtom (own, showRequestName, False);
    for (auto w : windows)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = request;
        event.xclient.format = 32;
        // To whoever watches the window's structure: the running copy's watch, not only the
        // framework's connection, which made the window and would drop the message.
        XSendEvent (own, w, False, StructureNotifyMask, &event);
    }
    XSync (own, False);

    const auto atFront = [&] {
        for (auto w : windows)
            if (isAtFront (own, w))
                return true;
        return false;
    };
    bool shown = false;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) showWaitMs;
    while (! windows.empty() && ! (shown = atFront()))
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            break;
        pollfd ready { ConnectionNumber (own), POLLIN, 0 };
        if (XPending (own) == 0)
            poll (&ready, 1, (int) (end - now));
        while (XPending (own) > 0)
        {
            XEvent event;
            XNextEvent (own, &event);
        }
    }

    XSetErrorHandler (previousHandler);
    XCloseDisplay (own);
    return shown;
   #else
    juce::ignoreUnused (title);
    return false;
   #endif
}
