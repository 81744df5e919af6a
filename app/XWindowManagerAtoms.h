#pragma once

// The framework looks the atoms of the window-manager protocols (the close request among them)
// up once, when it opens its X display, and never creates them: on an X server that no window
// manager has prepared they do not exist, and the program then ignores every close request.
// Created here first, before the framework connects, they are found.
class XWindowManagerAtoms
{
public:
    // Interns the atoms on a connection of its own, which stays open for the program's life so
    // that the server does not reset and drop them. Does nothing without an X11 display or when
    // called again.
    static void makeSureTheyExist();
};
