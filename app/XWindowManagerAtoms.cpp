#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "XWindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

void XWindowManagerAtoms::makeSureTheyExist()
{
   #if JUCE_LINUX
    static const bool done = [] {
        auto& x = *juce::X11Symbols::getInstance();
        // Until loaded the symbols do nothing; the framework loads them again, harmlessly.
        if (! x.loadAllSymbols())
            return true;
        auto* display = x.xOpenDisplay (nullptr);
        if (display == nullptr)
            return true;
        // The framework's window-manager atoms, as it looks them up.
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                   "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                   "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE_NORMAL" })
            x.xInternAtom (display, name, False);
        x.xSync (display, False);
        return true;   // the connection is never closed
    }();
    (void) done;
   #endif
}
