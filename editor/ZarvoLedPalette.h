#pragma once

#include "ZarvoConstants.h"

#include <juce_graphics/juce_graphics.h>
#include <array>

// The colours of the pad lights: 32 hues and, last, the grey for no colour, indexed by palette
// index (ZarvoConstants converts to and from the device's stored bytes). Made once, on first
// use, also when that first use is on another thread; read-only from then on.
const std::array<juce::Colour, ZarvoConstants::ledPaletteSize>& ledPalette();
