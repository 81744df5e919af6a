#pragma once

#include "PictureSpec.h"

// The two full-window backgrounds, drawn from the layout tables.
namespace zarvo::art
{

void mainBackground (juce::Graphics&, const PictureSpec&);
void settingsBackground (juce::Graphics&, const PictureSpec&);

} // namespace zarvo::art
