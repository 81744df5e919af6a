#pragma once

#include "Zarvo.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The instrument that a call-out (the colour picker, the modulation settings) was opened for: the
// current pattern and its selected instrument at that moment. A call-out edits only while that
// instrument is still the selected one; once the selection moves (on the device or in the window)
// it closes instead, so an edit never lands on another instrument. Message thread.
struct ZarvoCallOutTarget
{
    static ZarvoCallOutTarget ofSelection (Zarvo& device);

    // True once there is a current record whose pattern or selected instrument is another. (Without
    // a record nothing can be edited anyway.)
    bool selectionMoved (Zarvo& device) const;

    // Closes the call-out box that shows content, if it is in one.
    static void close (juce::Component& content);

    // Opens content in a call-out box that points at a control and owns the content. The box is
    // drawn inside the control's window, over its neighbours: a box in a desktop window of its
    // own is see-through only where a compositor blends it, and elsewhere hides them in a black
    // rectangle. A control in no window gets a box on the desktop.
    static void launch (std::unique_ptr<juce::Component> content, juce::Component& pointAt);

    int pattern = -1;
    int instrument = -1;
};
