#pragma once

#include "LayoutEntry.h"
#include "SettingsItemAreas.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What both backgrounds draw from the layout tables, in the content's own coordinates
// (the painter doubles them): backdrops under groups of controls, frames, captions, markers.
namespace zarvo::art
{

constexpr float captionHeight = 13.0f;

juce::Rectangle<float> toFloat (const layout::LayoutEntry& entry);

// Where an entry's caption goes; empty when it has none.
juce::Rectangle<float> captionArea (const layout::LayoutEntry& entry);

// The rectangle around every entry of a group and their captions.
juce::Rectangle<float> groupArea (const layout::LayoutEntry* entries, std::size_t count, std::string_view group);

std::vector<std::string_view> groupsOf (const layout::LayoutEntry* entries, std::size_t count);

void drawBackdrops (juce::Graphics& g, const layout::LayoutEntry* entries, std::size_t count, float margin);
void drawCaptionsAndFrames (juce::Graphics& g, const layout::LayoutEntry* entries, std::size_t count);

// The hit area of a settings item as a path, the way the overlay builds it.
juce::Path itemAreaPath (const layout::ItemArea& area);

// The program's name as a small mark: a ring of dots and the word.
void drawLogo (juce::Graphics& g, const layout::LayoutMark& mark);

} // namespace zarvo::art
