/*
 * Drives the instrument list of a connected emulated device end to end. Each test opens the list
 * on the fixture's device object, clicks rows, presses the row buttons and answers the scripted
 * confirmations, then pumps the message loop until the emulated device, the device object's store
 * and the list's names agree. The checks cover the sysex each confirmed command sends and what the
 * confirmation dialogs show. They also cover which buttons a row carries in each mode, how rows
 * and colour chips are painted, and what happens without a connection or when names arrive from
 * another thread.
 */
#include "DeviceSent.h"
#include "ListTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoLedPalette.h"
#include "ZarvoInstrumentListComponent.h"

#include <algorithm>
#include <cmath>
#include <thread>

using namespace ListTest;
using ZarvoListSupport::cancelled;
using ZarvoListSupport::confirmed;

namespace
{
using InstrumentList = Scripted<ZarvoInstrumentListComponent>;

// Adds the helpers the tests share to the connected fixture; open() is called inside each test
// body, so the device is already connected when the list first reads the store.
class InstrumentListTest : public ConnectedListTest
{
protected:
    // Builds the list on the fixture's device object with count as its second argument. Tests that
    // open it with 8 treat rows 9 to 32 as instruments not in use, yet the list has 33 rows with
    // 32 and with 4 alike.
    std::unique_ptr<InstrumentList> open (int count = 32)
    {
        auto list = std::make_unique<InstrumentList> (*zarvo, count);
        // 351 is also paintRow's default width, so rows painted alone match the list's own layout
        // and button positions.
        list->setSize (351, 648);
        list->setVisible (true);   // as the dialog's content; rows take clicks only when showing
        return list;
    }

    int current() const { return zarvo->currentPattern.load(); }

    // The store's names, one per row; the list's own copy is compared against these.
    std::vector<std::string> storeNames()
    {
        std::vector<std::string> names;
        zarvo->collectInstrumentNames (names);   // takes the store's lock itself
        return names;
    }

    uint8_t deviceSelection()
    {
        // Reads the emulated device's selection, not the store's, so waiting on it proves the
        // select command arrived.
        return device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[m.currentPattern].data.selectedInstrument; });
    }

    // The device acknowledged an instrument command: the current pattern's data part is back
    // in the store as the device holds it, and the list shows the names drawn from it.
    bool settles (InstrumentList& list, const PatternRecord& expected)
    {
        // Waits on all three together because the list can lag the store and the store can lag the
        // device; only the data part is compared here, leaving the whole record to the callers'
        // own checks.
        return pumpUntil ([&] {
            return sameData (devicePattern (current()), expected) && sameData (storePattern (current()), expected)
                   && list.getNames() == storeNames();
        });
    }
};

// Regions within a painted row, 19 pixels high; nameArea bounds the instrument name for the text
// colour checks.
const juce::Rectangle<int> numberArea (24, 0, 25, 19), nameArea (47, 0, 200, 19);
} // namespace

TEST_F (InstrumentListTest, OpensOnTheCurrentPatternsInstrumentsWithNothingSelected)
{
    auto list = open();
    // 33 rows: the 32 instruments and the 33rd.
    ASSERT_EQ (list->getNumRows(), 33);
    EXPECT_EQ (list->getNames(), storeNames());
    EXPECT_EQ (list->getNumSelectedRows(), 0);
    EXPECT_EQ (list->getViewport()->getViewPositionY(), 0);
    // The three row buttons show even with nothing selected; PASTE and CANCEL appear only after
    // COPY or SWAP has been pressed, as the later tests show.
    for (auto* text : { "SWAP", "ERASE", "COPY" })
        EXPECT_TRUE (shown (*list, text)) << text;
    EXPECT_FALSE (shown (*list, "PASTE"));
    EXPECT_FALSE (shown (*list, "CANCEL"));
}

TEST_F (InstrumentListTest, EachConfirmedCommandChangesTheCurrentPatternAndTheListShowsItsNewNames)
{
    auto list = open();
    namespace Edits = ZarvoEmulatorListEdits;
    // changed is the row whose name must end up equal to from's old name, or, with from at -1, to
    // the sound-off waveform's name.
    struct Case
    {
        const char* what;
        std::function<void (InstrumentList&)> act;
        SysexBody command;
        std::function<void (PatternRecord&)> apply;    // what the device does to the current pattern
        int changed, from;                             // the instrument that changes and where it comes from
    };
    // The cases run in order on one list, each starting from the pattern the previous case left.
    // Rows are 0-based in code and 1-based in the descriptions, so SWAP on 3 is row 2.
    const Case cases[] = {
        { "SWAP on 3, click on 9, SWAP, Yes",
          [this] (InstrumentList& l) {
              clickRow (l, 2);
              ListTest::press (l, "SWAP");
              // In swap mode a click still selects on the device, and the expected pattern keeps
              // instrument 9 selected; waiting for it ensures the select exchange is done before
              // the swap is confirmed.
              clickRow (l, 8);
              ASSERT_TRUE (pumpUntil ([&] { return deviceSelection() == 8; })) << "the click selected 9 on the device";
              pumpFor (50);
              // The extra pump and the wait on isBusy let the select exchange finish before the
              // swap command goes out.
              ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
              l.script.answer (confirmed);
              ListTest::press (l, "SWAP");
          },
          ZarvoSysex::command (0x06, { 8, 2 }),
          [] (PatternRecord& r) { Edits::swapInstruments (r, 8, 2); r.data.selectedInstrument = 8; }, 8, 2 },
        { "ERASE on 5, OK",
          [] (InstrumentList& l) { l.selectRow (4); l.script.answer (confirmed); ListTest::press (l, "ERASE"); },
          ZarvoSysex::command (0x07, { 4, 0 }), [] (PatternRecord& r) { Edits::eraseInstrument (r, 4); }, 4, -1 },
        { "COPY on 4, keys down to 7, PASTE, Yes",
          [] (InstrumentList& l) {
              l.selectRow (3);
              ListTest::press (l, "COPY");
              // Three down-arrow presses move the selection from row 3 to row 6 (4 to 7 as
              // numbered), which becomes the paste target.
              moveSelectionBy (l, 3);
              l.script.answer (confirmed);
              ListTest::press (l, "PASTE");
          },
          ZarvoSysex::command (0x05, { 3, 6 }), [] (PatternRecord& r) { Edits::copyInstrument (r, 3, 6); }, 6, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // No exchange may be in flight, so the messages cleared below cannot include leftovers
        // from the previous case.
        ASSERT_TRUE (atRest());
        const auto beforeNames = list->getNames();
        const auto before = devicePattern (current());
        if (c.from >= 0)
        {
            // With equal names the check on the changed row would pass even if the command did
            // nothing.
            ASSERT_NE (beforeNames[(size_t) c.changed], beforeNames[(size_t) c.from]) << "pick instruments that differ";
        }
        device->clearReceived();

        c.act (*list);
        // The expected pattern is the device's before-image with the emulator's own edit applied,
        // so the list's command is judged by what the device does with it.
        auto expected = before;
        c.apply (expected);
        ASSERT_TRUE (settles (*list, expected));

        // Exactly one list command per case, carrying its two index bytes; SWAP sends 0x06 with 8
        // then 2, the second-chosen row first.
        EXPECT_EQ (listCommandsReceived (*device), std::vector<SysexBody> { c.command });
        EXPECT_TRUE (same (devicePattern (current()), expected)) << "the sequence stays";
        // ERASE has no source row, so the erased instrument shows the sound-off waveform's name.
        const auto expectedName = c.from >= 0 ? beforeNames[(size_t) c.from] : waveformNames()[PatternLimits::soundOff].toStdString();
        EXPECT_EQ (list->getNames()[(size_t) c.changed], expectedName);
        // A confirmed command ends paste and swap mode.
        EXPECT_FALSE (list->isInPasteMode());
        EXPECT_FALSE (list->isInSwapMode());
    }
}

TEST_F (InstrumentListTest, ConfirmationsNameBothInstrumentsAndCancellingSendsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (InstrumentList&)> prepare, press;
        juce::String title;
        std::function<juce::String (const std::vector<std::string>&)> message;
        juce::StringArray buttons;
    };
    // Turns a store name, read as UTF-8, into the juce::String that the expected messages embed.
    const auto n = [] (const std::vector<std::string>& names, int row) { return juce::String::fromUTF8 (names[(size_t) row].c_str()); };
    // Numbers in the messages are one-based and two digits wide, so row 8 shows as 09. The swap
    // message names the second-chosen row first. ERASE alone confirms with OK instead of Yes.
    const Case cases[] = {
        { "SWAP on 3, row 9, SWAP, Cancel",
          [] (InstrumentList& l) { l.selectRow (2); ListTest::press (l, "SWAP"); l.selectRow (8); },
          [] (InstrumentList& l) { l.script.answer (cancelled); ListTest::press (l, "SWAP"); }, "Swap INST",
          [&] (auto& names) { return "Are you sure you want to swap 09 " + n (names, 8) + " with 03 " + n (names, 2); },
          { "Yes", "Cancel" } },
        { "ERASE on 12, Cancel", [] (InstrumentList& l) { l.selectRow (11); },
          [] (InstrumentList& l) { l.script.answer (cancelled); ListTest::press (l, "ERASE"); }, "Erase INST",
          [&] (auto& names) { return "Are you sure you want to erase 12 " + n (names, 11); }, { "OK", "Cancel" } },
        { "COPY on 1, row 32, PASTE, Cancel",
          [] (InstrumentList& l) { l.selectRow (0); ListTest::press (l, "COPY"); l.selectRow (31); },
          [] (InstrumentList& l) { l.script.answer (cancelled); ListTest::press (l, "PASTE"); }, "Copy INST",
          [&] (auto& names) { return "Are you sure you want to copy 01 " + n (names, 0) + " to 32 " + n (names, 31); },
          { "Yes", "Cancel" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh list for each case, so one case's mode cannot carry into the next.
        auto list = open();
        c.prepare (*list);
        ASSERT_TRUE (atRest());
        // The snapshot and the clearing come after prepare, so only what the press and the
        // cancelled answer cause is checked.
        const auto before = deviceMemory();
        device->clearReceived();

        c.press (*list);
        ASSERT_TRUE (atRest());

        // The script records every prompt it answers; exactly one means the press asked once.
        ASSERT_EQ (list->script.shown.size(), 1u);
        const auto& seen = list->script.shown[0];
        EXPECT_EQ (seen.title, c.title);
        // The names are read after cancelling, which matches the prompt because a cancelled
        // command leaves them as they were.
        EXPECT_EQ (seen.message, c.message (list->getNames()));
        EXPECT_EQ (seen.buttons, c.buttons);
        EXPECT_FALSE (seen.hasNameEditor);

        // The whole received log is checked, not only list commands, so not even a select command
        // may have gone out.
        EXPECT_TRUE (device->received().empty()) << "nothing at all was sent";
        EXPECT_TRUE (same (devicePattern (current()), before.patterns[(size_t) current()]));
        EXPECT_FALSE (list->isInPasteMode());
        EXPECT_FALSE (list->isInSwapMode());
        // After a cancel the row is back in its normal mode with all three buttons.
        for (auto* text : { "SWAP", "ERASE", "COPY" })
            EXPECT_TRUE (shown (*list, text)) << text;
    }
}

TEST_F (InstrumentListTest, SwapModeShowsSwapAndCancelAndOnlyCancelOrTheSecondSwapEndsIt)
{
    auto list = open (8);
    list->selectRow (2);
    ListTest::press (*list, "SWAP");
    EXPECT_TRUE (list->isInSwapMode());
    EXPECT_EQ (list->getSourceRow(), 2);
    EXPECT_TRUE (shown (*list, "SWAP"));
    EXPECT_TRUE (shown (*list, "CANCEL"));
    EXPECT_FALSE (shown (*list, "COPY"));
    EXPECT_FALSE (shown (*list, "ERASE"));
    // In swap mode the source row still paints in the ordinary selection colour; paste mode uses
    // its own colour.
    EXPECT_TRUE (sameColour (paintRow (*list, 2, true).getPixelAt (2, 2), ZarvoListSupport::selectedRowColour));

    clickRow (*list, 5);
    EXPECT_TRUE (list->isInSwapMode()) << "a click does not end it";
    // CANCEL ends the mode with no confirmation prompt.
    ListTest::press (*list, "CANCEL");
    EXPECT_FALSE (list->isInSwapMode());
    EXPECT_TRUE (shown (*list, "ERASE"));
    EXPECT_TRUE (list->script.shown.empty());
}

TEST_F (InstrumentListTest, AClickSelectsOnlyAnInstrumentInUseOrTheThirtyThird)
{
    auto list = open (8);
    // The select command carries the instrument index as its single data byte.
    const auto selectCommand = [] (uint8_t i) { return ZarvoSysex::command (ZarvoSysex::selectInstrument, { i }); };

    clickRow (*list, 4);
    EXPECT_TRUE (pumpUntil ([&] { return deviceSelection() == 4; }));
    EXPECT_EQ (storePattern (current()).data.selectedInstrument, 4);
    // Exactly once: one click must not send the selection twice.
    EXPECT_EQ (device->countReceived (selectCommand (4)), 1);

    // COPY, then a click on an instrument not in use: nothing selected, paste mode stays.
    ListTest::press (*list, "COPY");
    // With 8 in use, row 12 is an instrument not in use.
    clickRow (*list, 12);
    // There is no condition to wait for when nothing should happen, so a fixed pump gives any
    // stray send time to arrive.
    pumpFor (80);
    EXPECT_EQ (device->countReceived (selectCommand (12)), 0);
    EXPECT_EQ (deviceSelection(), 4);
    EXPECT_EQ (list->getSelectedRow(), 12) << "the selection itself moves";
    EXPECT_TRUE (list->isInPasteMode());

    // The 33rd is selectable, leaves paste mode, and carries no buttons.
    clickRow (*list, 32);
    EXPECT_TRUE (pumpUntil ([&] { return deviceSelection() == 32; }));
    EXPECT_FALSE (list->isInPasteMode());
    for (auto* text : { "SWAP", "ERASE", "COPY" })
    {
        auto* b = findButton (*list, text);
        // On the 33rd row the buttons stay visible, which press requires, but are moved above the
        // list's top edge so they do not cover that row.
        EXPECT_LE (b->getBottom(), 0) << text << " must not sit on the 33rd row";
    }
    ASSERT_TRUE (atRest());
    device->clearReceived();
    // Pressed anyway, they must do nothing: no prompt and no mode.
    for (auto* text : { "SWAP", "ERASE", "COPY" })
        ListTest::press (*list, text);
    EXPECT_TRUE (list->script.shown.empty());
    EXPECT_FALSE (list->isInSwapMode());
    EXPECT_FALSE (list->isInPasteMode());

    // Back on a row in use, the buttons sit on it.
    list->selectRow (7);
    // The buttons sit right of the name at x 200, 240 and 280, each 40 wide. CANCEL takes ERASE's
    // place and is 10 wider, since the two are never shown together in these tests.
    EXPECT_EQ (findButton (*list, "SWAP")->getBounds(), juce::Rectangle<int> (200, rowTop (*list, 7), 40, 19));
    EXPECT_EQ (findButton (*list, "COPY")->getBounds(), juce::Rectangle<int> (240, rowTop (*list, 7), 40, 19));
    EXPECT_EQ (findButton (*list, "ERASE")->getBounds(), juce::Rectangle<int> (280, rowTop (*list, 7), 40, 19));
    EXPECT_EQ (findButton (*list, "CANCEL")->getBounds(), juce::Rectangle<int> (280, rowTop (*list, 7), 50, 19));
}

TEST_F (InstrumentListTest, RowsShowTheInstrumentsInUseAndTheirLightColours)
{
    // Seeds the current pattern as if the device had sent it: instrument 2 gets palette colour 7,
    // instrument 6 an unset light byte of 0, and both get sound number 10.
    deviceSent (*zarvo, current(), [] (PatternRecord& r) {
        r.data.ledColour[1] = ledByteForPaletteIndex (7);
        r.data.ledColour[5] = 0;   // unset
        r.data.instruments[1].soundNumber.set (10);
        r.data.instruments[5].soundNumber.set (10);
    });
    auto list = open (8);
    const auto grey = ZarvoListSupport::markColour;

    struct Case
    {
        int row;
        bool outline, filled;
        juce::Colour swatch;
    };
    // With count 8, rows 0 to 7 show outline and fill, rows 8 and 31 only the outline, and the
    // 33rd neither but a white swatch. The unset byte on row 5 shows palette entry 32. A default
    // colour is transparent, so rows without a swatch value skip that check.
    const Case cases[] = {
        { 0, true, true, {} },          { 1, true, true, ledPalette()[7] }, { 5, true, true, ledPalette()[32] },
        { 7, true, true, {} },          { 8, true, false, {} },             { 31, true, false, {} },
        { 32, false, false, juce::Colour (0xffffffff) },
    };
    for (const auto& c : cases)
    {
        const auto image = paintRow (*list, c.row, false);
        // Pixel (4,10) falls on the marker's outline and (10,10) inside it.
        EXPECT_EQ (sameColour (image.getPixelAt (4, 10), grey), c.outline) << "outline, row " << c.row;
        EXPECT_EQ (sameColour (image.getPixelAt (10, 10), grey), c.filled) << "fill, row " << c.row;
        if (! c.outline)
        {
            // Where a part is absent, the pixel must be left untouched, not merely drawn in
            // another colour.
            EXPECT_EQ (image.getPixelAt (4, 10).getAlpha(), 0) << c.row;
        }
        if (! c.filled)
        {
            EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0) << c.row;
        }
        if (! c.swatch.isTransparent())
        {
            EXPECT_TRUE (sameColour (image.getPixelAt (22, 9), c.swatch)) << "swatch, row " << c.row;
        }
    }

    // Selected rows: orange, red in paste mode; dark text over them.
    EXPECT_TRUE (sameColour (paintRow (*list, 3, true).getPixelAt (2, 2), ZarvoListSupport::selectedRowColour));
    list->selectRow (3);
    ListTest::press (*list, "COPY");
    // After COPY the source row paints in the paste colour instead.
    EXPECT_TRUE (sameColour (paintRow (*list, 3, true).getPixelAt (2, 2), ZarvoListSupport::pasteRowColour));
    // Selected rows draw their name in the selected text colour and others in the normal one; the
    // count runs over the name area only.
    EXPECT_GT (PaintProbe::countPixels (crop (paintRow (*list, 3, true), nameArea), ZarvoListSupport::selectedTextColour, 200), 0);
    EXPECT_GT (PaintProbe::countPixels (crop (paintRow (*list, 3, false), nameArea), ZarvoListSupport::textColour, 200), 0);
    // Row index 33 is past the last row and paints nothing.
    EXPECT_TRUE (PaintProbe::isBlank (paintRow (*list, 33, true)));
}

// The numbers sit on the colour chips, which take every light colour: on each of them the
// number must stand out (a contrast of at least 4 to 1, as readability guides count it).
TEST_F (InstrumentListTest, TheNumberOnEveryColourChipIsReadable)
{
    // Relative luminance: each sRGB channel is linearised (0.04045 splits the linear part from the
    // power curve) and then weighted, so white gives 1.0 and black 0.0.
    const auto luminance = [] (juce::Colour c) {
        const auto linear = [] (juce::uint8 v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    // The lighter luminance plus 0.05 over the darker plus 0.05: black on white gives 1.05 / 0.05
    // = 21, and equal colours give 1.
    const auto contrast = [&] (juce::Colour a, juce::Colour b) {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    };
    std::vector<juce::Colour> chips (ledPalette().begin(), ledPalette().end());
    chips.push_back (juce::Colours::white);   // the 33rd instrument's
    for (auto chip : chips)
        EXPECT_GE (contrast (chip, ZarvoInstrumentListComponent::chipNumberColour (chip)), 4.0) << chip.toDisplayString (false);

    // As painted: the digits on a light chip and on a dark one, selected or not.
    constexpr int yellow = 27, blue = 11;
    // The indices are checked against the palette first, so the two rows below stay one light chip
    // and one dark chip.
    ASSERT_EQ (ledPalette()[yellow], juce::Colour (0xffffff00));
    ASSERT_EQ (ledPalette()[blue], juce::Colour (0xff0000ff));
    deviceSent (*zarvo, current(), [&] (PatternRecord& r) {
        r.data.ledColour[1] = ledByteForPaletteIndex (yellow);
        r.data.ledColour[2] = ledByteForPaletteIndex (blue);
    });
    auto list = open (8);
    const juce::Rectangle<int> chipArea (22, 1, 16, 17);
    for (bool selected : { false, true })
        for (int row : { 1, 2 })
        {
            const auto chip = crop (paintRow (*list, row, selected), chipArea);
            const auto chipColour = ledPalette()[(size_t) (row == 1 ? yellow : blue)];
            // 1.0 is the lowest possible ratio. The best pixel in the chip must reach 4 against
            // the chip colour, selected or not, which only digits drawn in a contrasting colour
            // can give.
            double best = 1.0;
            for (int y = 0; y < chip.getHeight(); ++y)
                for (int x = 0; x < chip.getWidth(); ++x)
                    best = std::max (best, contrast (chip.getPixelAt (x, y), chipColour));
            EXPECT_GE (best, 4.0) << "row " << row << (selected ? ", selected" : "");
        }
}

TEST_F (InstrumentListTest, WithoutAConnectionConfirmedCommandsSendNothing)
{
    auto list = open();
    ASSERT_TRUE (atRest());
    const auto before = devicePattern (current());
    device->clearReceived();

    // No pumping while the state says Idle: the port scan would connect again.
    zarvo->connectionState = ConnectionState::Idle;
    // Runs SWAP, ERASE and COPY then PASTE straight through, confirming each. COPY asks nothing,
    // so three prompts are expected.
    list->selectRow (2);
    ListTest::press (*list, "SWAP");
    list->selectRow (3);
    list->script.answer (confirmed);
    ListTest::press (*list, "SWAP");
    list->script.answer (confirmed);
    ListTest::press (*list, "ERASE");
    ListTest::press (*list, "COPY");
    list->selectRow (5);
    list->script.answer (confirmed);
    ListTest::press (*list, "PASTE");
    // Restored before atRest pumps, so the port scan has nothing to reconnect.
    zarvo->connectionState = ConnectionState::Connected;
    ASSERT_TRUE (atRest());

    EXPECT_EQ (list->script.shown.size(), 3u);
    // Confirmed but not connected: no list command reached the device, and the pattern is
    // unchanged.
    EXPECT_TRUE (listCommandsReceived (*device).empty());
    EXPECT_TRUE (same (devicePattern (current()), before));
}

TEST (InstrumentListWithoutDevice, StoresTheSelectionAndSendsNothing)
{
    // A device object on a fresh virtual bus with nothing else on it, so it never connects.
    Zarvo lonely (std::make_shared<VirtualMidiBus>(), fastTimings());
    ZarvoTestSeam (lonely).loadFromDevice (0, lonely.patternRecord (0));   // had once, the device gone since
    Scripted<ZarvoInstrumentListComponent> list (lonely, 4);
    list.setSize (351, 648);
    list.setVisible (true);

    ASSERT_EQ (list.getNumRows(), 33);
    clickRow (list, 3);
    // The click stores the selection in the store's record even though it cannot be sent.
    EXPECT_EQ (lonely.patternRecord (0).data.selectedInstrument, 3);
    list.script.answer (confirmed);
    ListTest::press (list, "ERASE");
    // The confirmation is still shown, once.
    EXPECT_EQ (list.script.shown.size(), 1u);
}

TEST_F (InstrumentListTest, NamesFromAWorkerReachTheListOnTheMessageThreadAndClosingDropsThem)
{
    auto list = open();
    std::vector<std::string> renamed (33, "X");
    // The call runs and finishes on a worker thread, but the list does not take the names there,
    // so right after the join row 0 still has its old name.
    std::thread ([&] { list->instrumentNamesChanged (&renamed); }).join();
    EXPECT_NE (list->getNames()[0], "X") << "taken over on the message thread, not on the worker";
    // Only pumping the message loop delivers the names.
    ASSERT_TRUE (pumpUntil ([&] { return list->getNames()[0] == "X"; }));

    std::thread ([&] { list->instrumentNamesChanged (&renamed); }).join();
    // A second delivery is pending when the list is destroyed; Scripted's destructor stops
    // listening first, and the pump afterwards runs whatever was queued without reaching the
    // destroyed list.
    list.reset();
    pumpFor (50);
}
