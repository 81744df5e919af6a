#pragma once

// Colour ids by number. The look-and-feel and the widgets use these rather than JUCE's enums,
// whose values may move between JUCE versions while our colour tables must not.
namespace ZarvoColourIds
{
constexpr int textButtonBackground = 0x1000100;
constexpr int textButtonOnBackground = 0x1000101;
constexpr int textButtonTextOff = 0x1000102;
constexpr int textButtonTextOn = 0x1000103;

constexpr int textEditorBackground = 0x1000200;
constexpr int textEditorText = 0x1000201;
constexpr int textEditorHighlight = 0x1000202;
constexpr int textEditorHighlightedText = 0x1000203;
constexpr int caret = 0x1000204;
constexpr int textEditorOutline = 0x1000205;
constexpr int textEditorFocusedOutline = 0x1000206;

constexpr int labelBackground = 0x1000280;
constexpr int labelText = 0x1000281;
constexpr int labelOutline = 0x1000282;

constexpr int popupMenuText = 0x1000600;
constexpr int popupMenuBackground = 0x1000700;
constexpr int popupMenuHighlightedText = 0x1000800;
constexpr int popupMenuHighlightedBackground = 0x1000900;

constexpr int comboBoxText = 0x1000a00;
constexpr int bubbleBackground = 0x1000af0;
constexpr int comboBoxOutline = 0x1000c00;
constexpr int comboBoxButton = 0x1000d00;
constexpr int comboBoxArrow = 0x1000e00;

constexpr int sliderThumb = 0x1001300;
constexpr int sliderTrack = 0x1001310;
constexpr int rotarySliderFill = 0x1001311;

constexpr int listBoxBackground = 0x1002800;

constexpr int alertWindowBackground = 0x1001800;
constexpr int alertWindowText = 0x1001810;
constexpr int alertWindowOutline = 0x1001820;

constexpr int progressBarBackground = 0x1001900;
constexpr int progressBarForeground = 0x1001a00;

constexpr int tooltipText = 0x1001c00;

constexpr int documentWindowText = 0x1005701;
} // namespace ZarvoColourIds

// The program's own colour id: set on a LumoImageButton or ZarvoImageComponent, it recolours the
// image's visible pixels.
constexpr int tintColourId = 0x1004000;
