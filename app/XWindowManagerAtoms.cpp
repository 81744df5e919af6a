#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "XWindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool XWindowManagerAtoms::prepare()
{
   #if JUCE_LINUX
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system->getDisplay();
    if (display == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // The framework's window-manager atoms, those it looks up once and those it looks up as it
    // uses them.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS",
                               "_NET_WM_WINDOW_TYPE_NORMAL" })
        x.xInternAtom (display, name, False);
    // The table belongs to the framework's one window system, which is not const; its own
    // constructor finds every atom now.
    const_cast<juce::XWindowSystemUtilities::Atoms&> (system->getAtoms()) = juce::XWindowSystemUtilities::Atoms (display);
   #endif
    return true;
}
