#pragma once

#include "DeviceTestSupport.h"
#include "XEventQueueWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// Puts the content on the display in a window of its own, as the program's window has it: X events
// that a round trip read ahead are handled (its event watch, returned). Then waits until the window
// has the keyboard, which it takes once the display has mapped it; false when it never came.
inline bool showAsTheProgramsWindow (juce::Component& content, std::unique_ptr<XEventQueueWatch>& watch)
{
    content.setTopLeftPosition (40, 40);
    content.addToDesktop (0);
    content.setVisible (true);
    watch = std::make_unique<XEventQueueWatch> (content);
    return pumpUntil ([&] {
        content.grabKeyboardFocus();
        return content.hasKeyboardFocus (false);
    }, 10000);
}
