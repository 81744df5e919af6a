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

    // One request for all of them: each lookup on its own would wait for the server's answer.
    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS",
                            "_NET_WM_WINDOW_TYPE_NORMAL" };
    constexpr int count = (int) (sizeof (names) / sizeof (names[0]));
    Atom atoms[count] = {};
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (XInternAtoms (display, const_cast<char**> (names), count, False, atoms) == 0)
            return true;   // the framework goes on with what it found
    }

    // The framework's table belongs to its one window system, which is not const. The last two
    // atoms are looked up where they are used, and need only exist.
    using Table = juce::XWindowSystemUtilities::Atoms;
    auto& table = const_cast<Table&> (system->getAtoms());
    Atom* const slots[] = { &table.protocols,  &table.protocolList[Table::TAKE_FOCUS], &table.protocolList[Table::DELETE_WINDOW],
                            &table.protocolList[Table::PING], &table.changeState, &table.state, &table.windowType,
                            &table.windowState, &table.windowStateHidden };
    for (size_t i = 0; i < sizeof (slots) / sizeof (slots[0]); ++i)
        *slots[i] = atoms[i];
   #endif
    return true;
}
