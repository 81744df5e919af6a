#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

// Gives a slider its style, its value box and its colours with one making of the value box.
// JUCE makes the box again at each change of the slider's style, box or colours; with the box
// off first, those changes make nothing, and the box is made once at the end.
//
// A click gives the slider the keyboard, whose arrow keys then step it, and the look-and-feel
// marks it while it has it.
//
// Message thread only.
void styleSlider (juce::Slider& slider, juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition box,
                  bool readOnly, int boxWidth, int boxHeight, std::initializer_list<std::pair<int, juce::Colour>> colours);
