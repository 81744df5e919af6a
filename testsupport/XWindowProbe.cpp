/*
 * Wraps one Xlib connection, opened by the constructor and closed by the destructor, to inspect
 * and drive windows from outside the program that owns them. Queries read window properties,
 * attributes and the window tree, and longsOf serves those that read 32-bit properties. Actions
 * send client messages, change properties, move the pointer or make windows, and each ends with
 * XSync so the server has handled it before the call returns. Most methods give an empty or zero
 * result when no display opened. activationRequested is the only method that keeps state,
 * gathering the _NET_ACTIVE_WINDOW targets that arrive after watchActivationRequests.
 */
#include "XWindowProbe.h"

#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <memory>

void XWindowProbe::prepareForJuceWindows()
{
    // Must come before any other Xlib call in the process. The error handler returns 0, so X
    // errors are ignored instead of ending the process through Xlib's default handler.
    XInitThreads();
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    // Kept open for the process's life, so the server does not reset and drop the atoms.
    static XWindowProbe keeper;
    keeper.createWindowManagerAtoms();
}

void XWindowProbe::createWindowManagerAtoms() const
{
    if (display == nullptr)
        return;
    // Passing False creates each atom the server does not have yet.
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE",
                               "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS",
                               "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE",
                               "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
        XInternAtom (display, name, False);
    // Waits until the server has created every atom, so a program started right after finds them.
    XSync (display, False);
}

namespace
{
// A property of 32-bit items (which come back as longs), at most `most` of them; empty when the
// window has none.
std::vector<unsigned long> longsOf (Display* display, unsigned long window, Atom atom, Atom wantedType, long most)
{
    std::vector<unsigned long> values;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // atom is None when a lookup made with only-if-exists found no such atom, and then no window
    // can have the property.
    if (display != nullptr && atom != None
        && XGetWindowProperty (display, window, atom, 0, most, False, wantedType, &type, &format, &count, &after, &data) == Success
        && data != nullptr)
    {
        // Xlib hands 32-bit items back as an array of longs, hence the copy as unsigned long; any
        // other format yields nothing, though the data is still freed.
        if (format == 32)
            values.assign ((const unsigned long*) data, (const unsigned long*) data + count);
        XFree (data);
    }
    return values;
}
} // namespace

XWindowProbe::MotifHints XWindowProbe::motifHints (unsigned long window) const
{
    // Five items are read; item 1 holds the functions and item 2 the decorations, so fewer than 3
    // counts as absent.
    const auto values = longsOf (display, window, XInternAtom (display, "_MOTIF_WM_HINTS", True), AnyPropertyType, 5);
    if (values.size() < 3)
        return {};
    return { true, values[1], values[2] };
}

// A null name opens DISPLAY's server; when the open fails, display stays null and isOpen reports
// false.
XWindowProbe::XWindowProbe (const char* displayName) : display (XOpenDisplay (displayName)) {}

XWindowProbe::~XWindowProbe()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

XWindowProbe::Geometry XWindowProbe::screenSize() const
{
    if (display == nullptr)
        return {};
    const int screen = DefaultScreen (display);
    return { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
}

std::string XWindowProbe::title (unsigned long window) const
{
    char* name = nullptr;
    std::string result;
    // XFetchName returns nonzero on success, and its string must be freed with XFree.
    if (XFetchName (display, window, &name) != 0 && name != nullptr)
    {
        result = name;
        XFree (name);
        return result;
    }
    // JUCE names its windows in UTF-8 through _NET_WM_NAME and WM_NAME alike; XFetchName can
    // refuse a UTF8_STRING WM_NAME, so read the property raw.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length is counted in 4-byte units, so up to 4096 bytes are read; AnyPropertyType accepts
    // a UTF8_STRING name that XFetchName refused.
    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data != nullptr)
    {
        // For 8-bit data count is the number of bytes, so the copy does not depend on a
        // terminating zero.
        result.assign ((const char*) data, count);
        XFree (data);
    }
    return result;
}

// Depth first, each window before its children, so outer windows come before the windows inside
// them; a window whose attributes cannot be read is skipped but its children are still searched.
void XWindowProbe::collect (unsigned long window, const std::string& wanted, std::vector<unsigned long>& found) const
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable && title (window) == wanted)
        found.push_back (window);

    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // A window that vanished during the search cannot be queried, so its branch ends here.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        collect (children[i], wanted, found);
    if (children != nullptr)
        XFree (children);
}

std::vector<unsigned long> XWindowProbe::findWindows (const std::string& wanted) const
{
    std::vector<unsigned long> found;
    if (display != nullptr)
        collect (DefaultRootWindow (display), wanted, found);
    return found;
}

XWindowProbe::Geometry XWindowProbe::geometry (unsigned long window) const
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};
    int x = 0, y = 0;
    Window child;
    // Converts the client area's origin to root coordinates through any frame a window manager put
    // around it.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

XWindowProbe::SizeHints XWindowProbe::sizeHints (unsigned long window) const
{
    SizeHints result;
    XSizeHints hints {};
    long supplied = 0;
    // Filled only when both a minimum and a maximum are given; otherwise hasMinMax stays false.
    if (XGetWMNormalHints (display, window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0)
        result = { true, hints.min_width, hints.min_height, hints.max_width, hints.max_height };
    return result;
}

bool XWindowProbe::requestClose (unsigned long window) const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    // data.l[0] names the protocol and data.l[1] holds the timestamp, laid out as a window manager
    // lays them out.
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the X server delivers the event to the client that created the
    // window, which is the program that owns it.
    const bool sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    // Once this returns, the server has passed the request on to the window's program.
    XSync (display, False);
    return sent;
}

void XWindowProbe::iconify (unsigned long window) const
{
    if (display == nullptr)
        return;
    const Atom state = XInternAtom (display, "WM_STATE", False);
    // WM_STATE holds the state followed by the icon window, and None here means there is no icon
    // window.
    const long iconic[] = { IconicState, None };
    XChangeProperty (display, window, state, state, 32, PropModeReplace, (const unsigned char*) iconic, 2);
    // Unmapping makes isViewable, and any search through findWindows, stop seeing the window.
    XUnmapWindow (display, window);
    XSync (display, False);
}

bool XWindowProbe::isViewable (unsigned long window) const
{
    XWindowAttributes attributes;
    return display != nullptr && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void XWindowProbe::watchActivationRequests() const
{
    if (display == nullptr)
        return;
    // Sent to the root with this mask among others: the window manager, where one runs, takes
    // them through the redirect, which only one client may select.
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);
}

bool XWindowProbe::activationRequested (unsigned long window)
{
    if (display == nullptr)
        return false;
    const Atom active = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    // Drains every queued event without blocking and drops all but activation requests.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == active)
            activated.push_back (event.xclient.window);
    }
    // activated keeps every id it has seen, so once a request is found, later calls find it too.
    return std::find (activated.begin(), activated.end(), window) != activated.end();
}

std::vector<uint32_t> XWindowProbe::screenRow (int x, int y, int width) const
{
    std::vector<uint32_t> row;
    if (display == nullptr || width <= 0)
        return row;
    // The deleter frees the image on every return path.
    std::unique_ptr<XImage, int (*) (XImage*)> image (
        XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, 1, AllPlanes, ZPixmap),
        [] (XImage* i) { return XDestroyImage (i); });
    if (image == nullptr)
        return row;
    row.reserve ((size_t) width);
    for (int i = 0; i < width; ++i)
        row.push_back ((uint32_t) XGetPixel (image.get(), i, 0) & 0xffffffu);
    return row;
}

void XWindowProbe::movePointer (int x, int y) const
{
    if (display == nullptr)
        return;
    // A source of None moves the pointer regardless of where it is, and the root as destination
    // makes x and y screen coordinates.
    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
    XSync (display, False);
}

unsigned long XWindowProbe::createWindow (Geometry where) const
{
    if (display == nullptr)
        return 0;
    // No border, on a dark grey background.
    const Window w = XCreateSimpleWindow (display, DefaultRootWindow (display), where.x, where.y, (unsigned) where.width,
                                          (unsigned) where.height, 0, 0, 0x404040);
    // Maps the window above its siblings, then waits until the server has shown it.
    XMapRaised (display, w);
    XSync (display, False);
    return w;
}

void XWindowProbe::raise (unsigned long window) const
{
    if (display == nullptr)
        return;
    XRaiseWindow (display, window);
    XSync (display, False);
}

std::vector<unsigned long> XWindowProbe::stackingOrder() const
{
    std::vector<unsigned long> order;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists the children bottom to top, which gives the order its meaning.
    if (display == nullptr || XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return order;
    for (unsigned int i = 0; i < count; ++i)
        if (isViewable (children[i]))
            order.push_back (children[i]);
    if (children != nullptr)
        XFree (children);
    return order;
}

// Climbs parents until one's parent is the root: a window inside a window manager's frame yields
// the frame, a bare top-level window yields itself, and a failed query yields 0.
unsigned long XWindowProbe::topLevelOf (unsigned long window) const
{
    while (display != nullptr)
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

long XWindowProbe::processOf (unsigned long window) const
{
    if (display == nullptr)
        return 0;
    // Reads one CARDINAL; a missing atom or property gives an empty vector and so 0.
    const auto values = longsOf (display, window, XInternAtom (display, "_NET_WM_PID", True), XA_CARDINAL, 1);
    return values.size() == 1 ? (long) values[0] : 0;
}
