#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a component with its children once into scratch memory, at the scale its window draws
// it, and throws the pixels away. What a first drawing costs (decoding the pictures, rendering the
// glyphs, reading in the pixels the program carries) is then paid here, so a window that calls it
// while it waits for its first frame shows that frame sooner; the frame's pixels are the same.
// The scratch image is one band of rows, drawn over the component from top to bottom, so the
// memory it takes stays small.
//
// Message thread only.
void drawAhead (juce::Component& component);
