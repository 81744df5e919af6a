#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::art
{

// Writes an image as an 8-bit grey-with-alpha PNG. JUCE's own writer only knows RGB(A),
// and one picture is carried as grey with alpha.
class GreyAlphaPngWriter
{
public:
    // Returns false when libpng fails; the stream then holds an incomplete file.
    static bool write (const juce::Image& image, juce::OutputStream& out);
};

} // namespace zarvo::art
