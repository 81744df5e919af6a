/*
 * Keeps the embedded Oswald typeface in one static pointer. load creates it from the binary data
 * and checks its name, withHeight builds fonts from it, and release drops the reference.
 */
#include "PainterFont.h"

#include "zarvo_font.h"

namespace zarvo::art
{

juce::Typeface::Ptr PainterFont::oswald;

bool PainterFont::load()
{
    oswald = juce::Typeface::createSystemTypefaceFor (BinaryData::OswaldRegular_ttf,
                                                      (size_t) BinaryData::OswaldRegular_ttfSize);
    return oswald != nullptr && oswald->getName() == "Oswald";
}

void PainterFont::release()
{
    oswald = nullptr;
}

juce::Font PainterFont::withHeight (float height)
{
    jassert (oswald != nullptr);
    return juce::Font (oswald).withHeight (height);
}

juce::Typeface::Ptr PainterFont::typeface()
{
    return oswald;
}

} // namespace zarvo::art
