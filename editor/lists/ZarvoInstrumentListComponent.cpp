/*
 * Paints and drives the instrument list: each row shows a pad square, a colour chip with the row
 * number on it, and the sound name. Clicks select instruments on the device, and the inherited row
 * buttons lead through confirmations to the swap, erase and copy senders. Swap mode reuses the
 * base's buttons: the first SWAP hides COPY and ERASE and remembers sourceRow, and the second
 * asks, then sends.
 */
#include "ZarvoInstrumentListComponent.h"

#include "ZarvoLedPalette.h"
#include "ZarvoListCommands.h"
#include "ZarvoListSupport.h"

#include <algorithm>
#include <cmath>

using namespace ZarvoListSupport;

namespace
{
const juce::Colour lastInstrumentSwatch { 0xffffffff };
} // namespace

ZarvoInstrumentListComponent::ZarvoInstrumentListComponent (Zarvo& device, int count)
    : ZarvoNameListComponent (device, 2, "SWAP", "Copy INST"),
      instrumentCount (juce::jlimit (0, PatternLimits::instrumentArraySize, count))
{
    zarvo.collectInstrumentNames (names);   // reads the record under the store's lock
    startListening();
}

ZarvoInstrumentListComponent::~ZarvoInstrumentListComponent()
{
    // Unregistered before this class's members go, since the link thread may call
    // instrumentNamesChanged until then.
    stopListening();
}

int ZarvoInstrumentListComponent::colourIndexOf (int row)
{
    return juce::jlimit (0, ZarvoConstants::ledPaletteSize - 1, zarvo.instrumentColourIndex ((uint8_t) row));
}

void ZarvoInstrumentListComponent::paintListBoxItem (int row, juce::Graphics& g, int, int, bool rowIsSelected)
{
    if (row < 0 || row >= getNumRows())
        return;

    fillRow (g, rowIsSelected);

    // Squares mark the 32 pads, filled for those in use; the 33rd instrument has none.
    if (row < lastRow)
    {
        g.setColour (markColour);
        g.drawRect (juce::Rectangle<float> (4.0f, 4.0f, 12.0f, 12.0f), 1.0f);
        // With an instrument count of 8, rows 0 to 7 (numbers 01-08) get a filled square and rows
        // 8 to 31 only the outline.
        if (row < instrumentCount)
            g.fillRect (6, 6, 8, 8);
    }

    const auto chip = row < lastRow ? ledPalette()[(size_t) colourIndexOf (row)] : lastInstrumentSwatch;
    g.setColour (chip);
    g.fillRect (22, 1, 16, 17);

    // The number lies on the chip, whose colour may be any of the lights'.
    setTextStyle (g, rowIsSelected);
    g.setColour (chipNumberColour (chip));
    g.drawText (numberOf (row), 24, 0, 25, listRowHeight, textJustification, false);
    setTextStyle (g, rowIsSelected);
    g.drawText (displayName (names[(size_t) row]), 47, 0, 200, listRowHeight, textJustification, false);
}

juce::Colour ZarvoInstrumentListComponent::chipNumberColour (juce::Colour chip)
{
    // Relative luminance (sRGB), and the contrast of two colours as readability guides count it.
    const auto luminance = [] (juce::Colour c) {
        const auto linear = [] (juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto contrast = [&] (juce::Colour a, juce::Colour b) {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    };
    const juce::Colour dark = selectedTextColour, light = juce::Colours::white;
    // For a white chip, the dark text's luminance is about 0.010, so dark gives 1.05/0.06 ≈ 17
    // against 1 for white. For a black chip, dark gives about 1.2 and white 21. A tie picks dark.
    return contrast (chip, dark) >= contrast (chip, light) ? dark : light;
}

bool ZarvoInstrumentListComponent::isSelectable (int row) const
{
    // With an instrument count of 8, rows 0-7 and row 32 are selectable and rows 8-31 are not.
    return row >= 0 && row < (int) names.size() && (row < instrumentCount || row == lastRow);
}

void ZarvoInstrumentListComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Rows of instruments not in use only move the selection.
    if (! isSelectable (row))
        return;
    zarvo.selectInstrument ((uint8_t) row);
    if (isInPasteMode())
        setPasteMode (false);
}

void ZarvoInstrumentListComponent::placeButtons()
{
    // The 33rd row carries no buttons, so row -1 moves them above the visible rows.
    int r = getSelectedRow();
    if (r == lastRow)
        r = -1;
    const int y = buttonTop (r);
    swapButton.setBounds (200, y, 40, listRowHeight);
    copyButton.setBounds (240, y, 40, listRowHeight);
    // PASTE shares COPY's place and CANCEL shares ERASE's; paste mode and swap mode each show only
    // one of each pair.
    pasteButton.setBounds (240, y, 40, listRowHeight);
    eraseButton.setBounds (280, y, 40, listRowHeight);
    cancelButton.setBounds (280, y, 50, listRowHeight);
}

bool ZarvoInstrumentListComponent::carriesButtons (int row) const
{
    // The 33rd row carries no buttons, so no command acts on it.
    return ZarvoNameListComponent::carriesButtons (row) && row < lastRow;
}

void ZarvoInstrumentListComponent::swapPressed (int s)
{
    // A visible ERASE means neither paste nor swap mode, so this is the first press: remember the
    // source and enter swap mode.
    if (eraseButton.isVisible())
    {
        sourceRow = s;
        copyButton.setVisible (false);
        eraseButton.setVisible (false);
        cancelButton.setVisible (true);
        repaintRow (s);
        return;
    }

    const int source = sourceRow;
    // A source outside the current names ends swap mode without asking.
    if (source < 0 || source >= getNumRows())
    {
        leaveSwapMode();
        return;
    }
    auto prompt = ZarvoListPrompt::confirmation ("Swap INST", "Are you sure you want to swap " + numberAndName (s) + " with " + numberAndName (source), "Yes");
    const auto answer = ask (prompt);
    if (answer == Answer::closed)
        return;
    if (answer == Answer::confirmed)
        sendSwapInstrument (zarvo, s, source);
    leaveSwapMode();
}

void ZarvoInstrumentListComponent::leaveSwapMode()
{
    copyButton.setVisible (true);
    eraseButton.setVisible (true);
    cancelButton.setVisible (false);
    // CANCEL also leaves swap mode, through the base's setPasteMode(false), which shows ERASE and
    // COPY again.
    repaintRow (getSelectedRow());
}

void ZarvoInstrumentListComponent::erasePressed (int s)
{
    auto prompt = ZarvoListPrompt::confirmation ("Erase INST", "Are you sure you want to erase " + numberAndName (s), "OK");
    if (ask (prompt) == Answer::confirmed)
        sendEraseInstrument (zarvo, s);
}

void ZarvoInstrumentListComponent::paste (int source, int target)
{
    sendCopyInstrument (zarvo, source, target);
}
