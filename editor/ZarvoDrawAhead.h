#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a component with its children once into scratch memory, at the scale its window draws
// it, and throws the pixels away. What a first drawing costs (decoding the pictures, rendering the
// glyphs, reading in the pixels the program carries) is then paid here, so a window that calls it
// while it waits for its first frame shows that frame sooner; the frame's pixels are the same.
//
// It returns at once and draws one band of rows per message, top to bottom, so that whatever else
// the message thread has to do meanwhile (the window's own events first of all) waits for one
// band at most, and the scratch memory stays one band. A component deleted before its last band
// ends it.
//
// Message thread only.
void drawAhead (juce::Component& component);
