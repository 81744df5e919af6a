#pragma once

#include "PictureRecipe.h"

// The two full-window backgrounds, drawn from the layout tables.
namespace zarvo::art
{

void mainBackground (juce::Graphics&, const PictureRecipe&);
void settingsBackground (juce::Graphics&, const PictureRecipe&);

} // namespace zarvo::art
