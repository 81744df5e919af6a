#pragma once

#include "LayoutEntry.h"

// Fixed places of the pad and MIDI settings overlay's children (the overlay covers the whole
// 1149 x 700 content). The overlay's background picture draws its section frames and column
// captions from this table.
namespace zarvo::layout
{

constexpr LayoutEntry settingsLayout[] = {
    // id                              x     y    w    h   caption         side                group            kind
    { "closeButton",                1100,  20,  25,  25, "",             CaptionSide::none, "",              EntryKind::control },
    { "itemLabel",                   596,  87, 150,  32, "",             CaptionSide::none, "midiOutput",    EntryKind::control },
    { "midiValueBackground",        1047, 152,  39,  37, "",             CaptionSide::none, "midiOutput",    EntryKind::picture },
    { "minMaxBackground",            677, 152, 409,  37, "",             CaptionSide::none, "midiOutput",    EntryKind::picture },
    { "xAxisImage",                  792, 239, 125,  68, "",             CaptionSide::none, "accelerometer", EntryKind::picture },
    { "yAxisImage",                  962, 239, 125,  68, "",             CaptionSide::none, "accelerometer", EntryKind::picture },
    { "itemChannelCombo",            878, 107,  30,  28, "CHANNEL",      CaptionSide::left, "midiOutput",    EntryKind::control },
    { "messageTypeCombo",           1003, 107,  80,  28, "MESSAGE TYPE", CaptionSide::left, "midiOutput",    EntryKind::control },
    // valueCombos: right, middle, left; their column captions are in the two pictures above.
    { "valueCombos0",               1053, 167,  30,  28, "",             CaptionSide::none, "midiOutput",    EntryKind::control },
    { "valueCombos1",                879, 167,  30,  28, "",             CaptionSide::none, "midiOutput",    EntryKind::control },
    { "valueCombos2",                705, 167,  30,  28, "",             CaptionSide::none, "midiOutput",    EntryKind::control },
    { "xChannelCombo",               879, 353,  30,  28, "CHANNEL",      CaptionSide::left, "accelerometer", EntryKind::control },
    { "yChannelCombo",              1053, 353,  30,  28, "CHANNEL",      CaptionSide::left, "accelerometer", EntryKind::control },
    { "xControllerCombo",            879, 413,  30,  28, "CC NUMBER",    CaptionSide::left, "accelerometer", EntryKind::control },
    { "yControllerCombo",           1053, 413,  30,  28, "CC NUMBER",    CaptionSide::left, "accelerometer", EntryKind::control },
    { "xMinimumCombo",               879, 473,  30,  28, "MINIMUM",      CaptionSide::left, "accelerometer", EntryKind::control },
    { "yMinimumCombo",              1053, 473,  30,  28, "MINIMUM",      CaptionSide::left, "accelerometer", EntryKind::control },
    { "aftertouchSensitivityCombo",  872, 579,  40,  28, "SENSITIVITY",  CaptionSide::left, "aftertouch",    EntryKind::control },
    { "aftertouchMinimumCombo",     1053, 579,  30,  28, "MINIMUM",      CaptionSide::left, "aftertouch",    EntryKind::control },
};

// Section titles, drawn over the frame around each group of the table above.
constexpr LayoutSection settingsSections[] = {
    { "midiOutput",    "MIDI OUTPUT" },
    { "accelerometer", "ACCELEROMETER" },
    { "aftertouch",    "AFTERTOUCH" },
};

constexpr LayoutMark settingsMarks[] = {
    { "title", 596, 16, 330, 40, "PAD & MIDI SETTINGS" },
    { "logo",  952, 12, 138, 40, "ZARVO" },
};

} // namespace zarvo::layout
