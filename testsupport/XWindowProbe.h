#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A look at the X server from outside a program: its windows by title, where they are, their
// size hints and pixels, and the close request a window manager's close button sends. For the
// display tests and the start-up benchmark; needs DISPLAY.
class XWindowProbe
{
public:
    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;   // client area, in root coordinates
    };

    struct SizeHints
    {
        bool hasMinMax = false;
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };

    // The display named (":3"), or DISPLAY's.
    explicit XWindowProbe (const char* displayName = nullptr);
    ~XWindowProbe();
    XWindowProbe (const XWindowProbe&) = delete;
    XWindowProbe& operator= (const XWindowProbe&) = delete;

    // What JUCE does for a program with a JUCEApplication and skips for any other: thread-safe
    // Xlib and X errors that do not end the process. Then the window-manager atoms, as below.
    // Call first thing in a test program that opens windows.
    static void prepareForJuceWindows();

    // JUCE only looks up, never creates, the atoms of the window-manager protocols (close
    // requests, Motif hints, window state): on a bare Xvfb with no window manager they do not
    // exist, and a program started there ignores WM_DELETE_WINDOW. Create them as a window
    // manager would, before the program starts. They last while the server does.
    void createWindowManagerAtoms() const;

    struct MotifHints
    {
        bool present = false;
        unsigned long functions = 0, decorations = 0;
    };
    MotifHints motifHints (unsigned long window) const;

    bool isOpen() const { return display != nullptr; }
    Geometry screenSize() const;

    // Viewable windows whose WM_NAME is the title, anywhere in the tree.
    std::vector<unsigned long> findWindows (const std::string& title) const;
    Geometry geometry (unsigned long window) const;
    SizeHints sizeHints (unsigned long window) const;
    std::string title (unsigned long window) const;

    // WM_DELETE_WINDOW, as a window manager sends it for its close button.
    bool requestClose (unsigned long window) const;

    // As a window manager minimises a window: WM_STATE Iconic, and the window unmapped.
    void iconify (unsigned long window) const;
    bool isViewable (unsigned long window) const;

    // From now on the requests that a program sends the window manager to bring one of its
    // windows to the front (_NET_ACTIVE_WINDOW, sent to the root) reach this probe too;
    // activationRequested reads those that came in since.
    void watchActivationRequests() const;
    bool activationRequested (unsigned long window);

    // A plain window of this probe's (another program's), shown over the others at the given
    // place; it lasts as long as the probe. 0 when it could not be made.
    unsigned long createWindow (Geometry where) const;
    // Brings one of the probe's own windows to the top, as a window manager would for a click.
    void raise (unsigned long window) const;
    // The shown children of the root, bottom to top, and the one of them that holds a window
    // (a window manager's frame, or the window itself).
    std::vector<unsigned long> stackingOrder() const;
    unsigned long topLevelOf (unsigned long window) const;
    // The process that made a window, as it says (_NET_WM_PID); 0 when it does not say.
    long processOf (unsigned long window) const;

    // Moves the pointer as a user would; the windows under it get their enter and motion events.
    void movePointer (int x, int y) const;

    // One row of pixels (0xRRGGBB) of the screen, left to right.
    std::vector<uint32_t> screenRow (int x, int y, int width) const;

private:
    void collect (unsigned long window, const std::string& title, std::vector<unsigned long>& found) const;

    struct _XDisplay* display = nullptr;
    std::vector<unsigned long> activated;
};
