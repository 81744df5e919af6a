#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a component with its children once, at the scale its window draws it. What a first
// drawing costs (decoding the pictures, rendering the glyphs, reading in the pixels the program
// carries) is then paid here, so a window that calls it while it waits for its first frame shows
// that frame sooner; the frame's pixels are the same.
//
// An opaque component at the window's own scale keeps the picture: its first frame is that
// picture, with whatever changed since it was drawn drawn over it, and later frames draw the
// component as usual. Any other component is drawn into a scratch band and the pixels are thrown
// away.
//
// It returns at once and draws one band of rows per message, top to bottom, so that whatever else
// the message thread has to do meanwhile (the window's own events first of all) waits for one
// band at most. A component deleted before its last band ends it.
//
// Message thread only.
void drawAhead (juce::Component& component);
