/*
 * Declares the main window's layout as constexpr data: one LayoutEntry row per child giving its
 * rectangle, caption, caption side, backdrop group and kind, plus LayoutMark rows for background
 * text tied to no control. Code fetches a row with find (mainLayout, "name"). That call scans the
 * table and returns the first row whose id matches, so ids must stay unique, and a missing name
 * stops compilation wherever the result is used as a constant. Rows of kind scrolled give only a
 * size, since their viewport places them, while the overlay row spans the whole content.
 */
#pragma once

#include "LayoutEntry.h"

// Fixed places of the main content's children (1149 x 700), in declaration order of
// MainContentComponent. The background picture draws the captions, frames and backdrops
// from this same table, so what is painted and what is placed cannot drift apart.
namespace zarvo::layout
{

// Width of the space every row is measured in. The settingsOverlay row repeats 1149 x 700 as
// literals rather than using these constants, so a change here has to be made there too. The
// rightmost column of rows ends at 1108: effectSendPanel at 1011 + 97, accessPanel at 902 + 206,
// scalePanel at 295 + 813 and bottomStepper at 1066 + 42.
constexpr int contentWidth = 1149;
// Heights of scrolled rows are not bound by it. keyboard and pianoRoll are 877 tall, and their
// viewports show 192 of that from y 106, ending at 298. Among placed rows the lowest is
// scalePanel, ending at 597 + 82 = 679.
constexpr int contentHeight = 700;

// The layout rules switch the piano roll's viewport to this height once the roll is wider
// than its 512-pixel start (no horizontal scroll bar is needed then).
constexpr int pianoRollViewportTallHeight = 210;

// Neighbouring rows share edges, so changing one edge breaks the alignment unless its neighbours
// follow. The instrument panels start at x 295 and step by their width plus a 12-pixel gap:
// oscPanel spans 295-413, noisePanel 425-500 and insertPanel 512-630. The ruler and rulerViewport
// share the roll's x of 500 and its width of 512. pianoRollViewport is 530 wide, 18 more than the
// roll, and pianoRollViewportTallHeight is likewise 18 more than its 192. patternNameButton starts
// at y -2, two pixels above the content's top.
constexpr LayoutEntry mainLayout[] = {
    // id                        x     y    w    h   caption          side                 group            kind
    { "settingsOverlay",         0,    0, 1149, 700, "",              CaptionSide::none,  "",              EntryKind::overlay },
    { "midiLabelImage",        566,  352,   37,  21, "",              CaptionSide::none,  "instrumentRow", EntryKind::picture },
    { "bottomSideLabelImage",  716,  352,   83,  21, "",              CaptionSide::none,  "instrumentRow", EntryKind::picture },
    { "patternNameButton",      64,   -2,  320,  64, "",              CaptionSide::none,  "header",        EntryKind::control },
    { "patternNumberLabel",     32,   26,   32,  24, "",              CaptionSide::none,  "header",        EntryKind::control },
    { "autosaveCombo",         498,   25,   80,  30, "AUTOSAVE",      CaptionSide::above, "header",        EntryKind::control },
    { "barLengthCombo",        638,   25,   60,  30, "BAR LENGTH",    CaptionSide::above, "header",        EntryKind::control },
    { "quantizeCombo",         758,   25,   60,  30, "QUANTIZE",      CaptionSide::above, "header",        EntryKind::control },
    { "swingStepper",          882,   20,   54,  40, "SWING",         CaptionSide::above, "header",        EntryKind::control },
    { "settingsButton",       1100,   18,   31,  31, "",              CaptionSide::none,  "",              EntryKind::control },
    { "arpPanel",               57,  344,  165, 145, "",              CaptionSide::none,  "leftPanels",    EntryKind::panel },
    { "accelPanel",             57,  501,  165, 175, "",              CaptionSide::none,  "leftPanels",    EntryKind::panel },
    { "ring",                   16,   77,  236, 236, "",              CaptionSide::none,  "",              EntryKind::control },
    { "instrumentCountCombo",   92,  172,   84,  45, "",              CaptionSide::none,  "",              EntryKind::control },
    { "instrumentListButton",  104,  222,   64,  24, "",              CaptionSide::none,  "",              EntryKind::control },
    { "tempoStepper",          379,  126,   60,  40, "TEMPO",         CaptionSide::left,  "transport",     EntryKind::control },
    { "velocityStepper",      1065,   93,   45,  40, "VELOCITY",      CaptionSide::above, "steps",         EntryKind::control },
    { "lastStepStepper",      1070,  271,   40,  40, "LAST STEP",     CaptionSide::above, "steps",         EntryKind::control },
    { "durationCombo",        1052,  155,   60,  30, "DURATION",      CaptionSide::above, "steps",         EntryKind::control },
    { "stepQuantizeCombo",    1052,  221,   60,  30, "STEP QUANTIZE", CaptionSide::above, "steps",         EntryKind::control },
    { "barDisplay",            347,  201,   90,  46, "BAR",           CaptionSide::above, "transport",     EntryKind::control },
    { "playButton",            330,  256,   47,  47, "",              CaptionSide::none,  "transport",     EntryKind::control },
    { "stopButton",            387,  256,   47,  47, "",              CaptionSide::none,  "transport",     EntryKind::control },
    { "keyboard",              462,  106,   39, 877, "",              CaptionSide::none,  "",              EntryKind::scrolled },
    { "pianoRoll",             500,  106,  512, 877, "",              CaptionSide::none,  "",              EntryKind::scrolled },
    { "ruler",                 500,   84,  512,  22, "",              CaptionSide::none,  "",              EntryKind::scrolled },
    { "pianoRollViewport",     500,  106,  530, 192, "",              CaptionSide::none,  "roll",          EntryKind::viewport },
    { "keyboardViewport",      462,  106,   39, 192, "NOTE",          CaptionSide::above, "roll",          EntryKind::viewport },
    { "rulerViewport",         500,   84,  512,  22, "PIANO ROLL",    CaptionSide::above, "roll",          EntryKind::viewport },
    { "instrumentLabel",       326,  346,  200,  40, "",              CaptionSide::none,  "instrumentRow", EntryKind::control },
    { "topInstrumentLabel",    326,   72,  150,  40, "",              CaptionSide::none,  "transport",     EntryKind::control },
    { "channelCombo",          662,  353,   30,  20, "CHANNEL",       CaptionSide::left,  "instrumentRow", EntryKind::control },
    { "variationCombo",        872,  353,   50,  20, "VARIATION",     CaptionSide::left,  "instrumentRow", EntryKind::control },
    { "sideStepper",           962,  349,   42,  25, "SIDE",          CaptionSide::left,  "instrumentRow", EntryKind::control },
    { "bottomStepper",        1066,  349,   42,  25, "BOTTOM",        CaptionSide::left,  "instrumentRow", EntryKind::control },
    { "oscPanel",              295,  382,  118, 146, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "noisePanel",            425,  411,   75, 117, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "insertPanel",           512,  382,  118, 146, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "filterPanel",           642,  382,  118, 146, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "ampPanel",              772,  382,  118, 146, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "outputPanel",           902,  382,   97,  88, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "effectSendPanel",      1011,  382,   97,  88, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "ledPanel",             1011,  476,   97,  52, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "accessPanel",           902,  535,  206,  55, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "scalePanel",            295,  597,  813,  82, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "modPanels0",            316,  540,   75,  43, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "modPanels1",            425,  540,   75,  43, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "modPanels2",            534,  540,   75,  43, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "modPanels3",            664,  540,   75,  43, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "modPanels4",            794,  540,   75,  43, "",              CaptionSide::none,  "panels",        EntryKind::panel },
    { "modPanels5",            912,  482,   75,  43, "",              CaptionSide::none,  "panels",        EntryKind::panel },
};

// The accelerometer panel leaves the space left of its two rows of boxes to the background.
constexpr LayoutMark mainMarks[] = {
    { "logo",       952, 10, 138, 44, "ZARVO" },
    { "accelXAxis",  60, 527, 58, 51, "X AXIS" },
    { "accelYAxis",  60, 607, 58, 51, "Y AXIS" },
};

} // namespace zarvo::layout
