#pragma once

// The framework looks the atoms of the window-manager protocols (the close request among them)
// up once, when it opens its X display, and never creates them: on an X server that no window
// manager has prepared they do not exist, and the program would then ignore every close request.
// They are created here on the framework's own connection, which lives as long as the windows,
// and the framework's table takes them. A connection of our own could fail, or be dropped
// with the atoms when the server resets after its last client left, and the windows would then
// go without WM_PROTOCOLS.
class XWindowManagerAtoms
{
public:
    // Opens the framework's display when it is not open yet. False when there is no X display
    // to open; true otherwise, and on platforms without X11. Message thread, before the first
    // window is made.
    static bool prepare();
};
