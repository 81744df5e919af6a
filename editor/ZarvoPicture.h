#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's embedded pictures. Each is held once through the image cache, however many
// widgets show it, and decoded when it is first drawn rather than when it is loaded: widgets take
// their hover and pressed pictures when they are built, and the first frame shows none of those.
//
// Message thread only.
namespace ZarvoPicture
{
// The picture in embedded PNG data: its size comes from the PNG header at once, its pixels on
// first use (ARGB). Null when the data is no PNG; a PNG that then fails to decode shows nothing.
juce::Image load (const char* data, int size);

// Whether the picture's pixels have been decoded yet.
bool isDecoded (const juce::Image&);
} // namespace ZarvoPicture
