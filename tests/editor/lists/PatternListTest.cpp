/*
 * Drives the pattern list component against an emulated device over a connected link, using the
 * fixture's row clicks, button presses and scripted dialog answers. Each test opens a list and
 * acts as a user would. It then pumps the message loop until the device, the device object's store
 * and the list agree, and checks the sysex the emulator received, its memory and the list's
 * painted rows. Scripted records each dialog the list shows in script.shown and answers it with
 * the reply queued by script.answer, optionally after editing its name entry first. The emulator's
 * received log is cleared just before each act, so order and count checks see only what that act
 * caused.
 */
#include "ListTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoListCommands.h"
#include "ZarvoPatternListComponent.h"

#include <thread>

using namespace ListTest;
using ZarvoListSupport::cancelled;
using ZarvoListSupport::confirmed;

namespace
{
using PatternList = Scripted<ZarvoPatternListComponent>;

// Clearing and then inserting at the caret sends the text through any input filter the editor has,
// as typing would, which setText does not; a restricted name entry therefore trims it as it would
// trim typing.
void retype (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText ({});
    editor.insertTextAtCaret (text);
}

// Every row has the fixed listRowHeight, so a row's top is row times that height; the row counts
// as visible only when both its top and bottom lie inside the viewport's shown span, so a partly
// scrolled-in row does not.
bool rowIsVisible (juce::ListBox& list, int row)
{
    const auto* viewport = list.getViewport();
    const int top = row * ZarvoListSupport::listRowHeight;
    return top >= viewport->getViewPositionY() && top + ZarvoListSupport::listRowHeight <= viewport->getViewPositionY() + viewport->getViewHeight();
}

// Fixture with a connected emulator, adding helpers that wait on the device object, the emulator
// and the list together.
class PatternListTest : public ConnectedListTest
{
protected:
    // The size matches the one the first test gives the list as the dialog does; the list comes
    // back by pointer so a test can destroy it mid-run, as the closing test does with reset.
    std::unique_ptr<PatternList> open()
    {
        auto list = std::make_unique<PatternList> (*zarvo);
        list->setSize (351, 648);
        list->setVisible (true);   // as the dialog's content; rows take clicks only when showing
        return list;
    }

    // The device acknowledged a command on row, the names came back, and the row's pattern
    // is current and loaded.
    bool settles (PatternList& list, int row, const std::string& name)
    {
        // Requires all Zarvo::patternCount names to be back, the changed row to carry the expected
        // name, and that row to be current with its store copy equal to the device's.
        return pumpUntil ([&] {
            return (int) list.getNames().size() == Zarvo::patternCount && list.getNames()[(size_t) row] == name
                   && zarvo->currentPattern == row && same (storePattern (row), devicePattern (row));
        });
    }

    // A pattern is current and in the store as the device holds it.
    bool loaded (int row)
    {
        return pumpUntil ([&] { return zarvo->currentPattern == row && same (storePattern (row), devicePattern (row)); });
    }

    // A click on a row, and its pattern loaded, before the user goes on.
    void pick (PatternList& list, int row)
    {
        clickRow (list, row);
        ASSERT_TRUE (loaded (row)) << "pattern " << row;
    }
};
} // namespace

TEST_F (PatternListTest, OpensOnTheDevicesNamesWithItsCurrentPatternMarkedAndScrolledIntoView)
{
    // The device reports pattern 200 before the list exists, so the list must take its mark from
    // the device object's current pattern when it is built.
    device->reportCurrentPattern (200);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->currentPattern == 200; }));

    // As the dialog does it: the list is built first and sized afterwards.
    PatternList list (*zarvo);
    list.setSize (351, 648);
    list.setVisible (true);

    // One row per pattern, 384 in all; the loop then checks every name against the emulator's.
    ASSERT_EQ (list.getNumRows(), 384);
    for (int p = 0; p < 384; ++p)
        ASSERT_EQ (list.getNames()[(size_t) p], deviceName (p)) << p;
    // Row 2's device name holds a non-ASCII letter; the list keeps names as UTF-8, so the expected
    // string is its UTF-8 form.
    EXPECT_EQ (list.getNames()[2], "CAF\xC3\x89 NOIR") << "Latin-1 from the device";
    EXPECT_EQ (list.getHighlightedRow(), 200);
    // The first scroll happens before the list has a size, so the mark comes into view only after
    // a later scroll; this waits up to 1000 ms instead of checking at once.
    EXPECT_TRUE (pumpUntil ([&] { return rowIsVisible (list, 200); }, 1000)) << "scrolled again once the list has its size";

    EXPECT_EQ (list.getNumSelectedRows(), 0);
    for (auto* text : { "ERASE", "COPY", "RENAME" })
    {
        auto* b = findButton (list, text);
        ASSERT_NE (b, nullptr) << text;
        EXPECT_TRUE (b->isVisible()) << text;
        // With no selection the buttons stay visible but parked, either zero-sized or wholly above
        // the list's top, so none covers a row.
        EXPECT_TRUE (b->getBounds().isEmpty() || b->getBottom() <= 0) << text << " must not sit on a row yet";
    }
    EXPECT_FALSE (shown (list, "PASTE"));
    EXPECT_FALSE (shown (list, "CANCEL"));

    // Pixel (8, 10) is markColour only on the marked row; its neighbour 199 leaves it fully
    // transparent.
    EXPECT_TRUE (sameColour (paintRow (list, 200, false).getPixelAt (8, 10), ZarvoListSupport::markColour));
    EXPECT_EQ (paintRow (list, 199, false).getPixelAt (8, 10).getAlpha(), 0);
}

TEST_F (PatternListTest, PickingAPatternStopsTheTransportThenMakesItCurrentAndLoadsIt)
{
    auto list = open();
    // Precondition: the store copy of 42 differs from the device's, so loaded(42) below proves a
    // real load.
    ASSERT_FALSE (same (storePattern (42), devicePattern (42))) << "not loaded before";
    // Clearing the log makes the indices below count only messages caused by this click.
    device->clearReceived();

    clickRow (*list, 42);
    ASSERT_TRUE (loaded (42));
    // Reads the emulator's own memory, so the device itself switched to 42, not only the device
    // object.
    EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; }), 42);
    EXPECT_EQ (list->getHighlightedRow(), 42);
    EXPECT_EQ (list->getSelectedRow(), 42);

    // The stop goes out before the pattern is asked for.
    int stopAt = -1, requestAt = -1, i = 0;
    // Finds the first transport command with argument 1 and the first 8-byte pattern request; the
    // pattern number sits in bytes 6 and 7 as low and high 7-bit parts, so 42 arrives as 42, 0 and
    // 200 would be 72, 1.
    for (auto& m : device->received())
    {
        const auto body = ZarvoMessage::bodyOf (m);
        if (stopAt < 0 && body == ZarvoSysex::command (ZarvoSysex::transport, { 1 }))
            stopAt = i;
        if (requestAt < 0 && body.size() == 8 && isList (body, ZarvoSysex::patternRequest, ZarvoSysex::patternRequest)
            && body[6] + 128 * body[7] == 42)
            requestAt = i;
        ++i;
    }
    ASSERT_GE (stopAt, 0);
    ASSERT_GE (requestAt, 0);
    // The stop must come strictly before the request.
    EXPECT_LT (stopAt, requestAt);
    EXPECT_EQ (device->observations().transport, std::optional<uint8_t> (1));
}

TEST_F (PatternListTest, EachConfirmedCommandChangesTheDeviceAndTheListShowsItsNewNames)
{
    auto list = open();
    using Memory = ZarvoEmulatorMemory;
    // Each case holds an action, the single list command it must cause, and functions that compute
    // the row's expected record and name bytes from the memory snapshot taken before the action.
    struct Case
    {
        const char* what;
        int row;                                        // the pattern the command changes
        std::function<void (PatternList&)> act;
        SysexBody command;
        std::function<PatternRecord (const Memory&)> record;      // what row then holds, from before
        std::function<std::vector<uint8_t> (const Memory&)> name; // its name bytes
    };
    // Name slots are 16 zero-filled bytes and the text is copied without its terminator, so an
    // empty name gives 16 zeros.
    const auto nameOf = [] (const char* s) { std::vector<uint8_t> n (16, 0); std::memcpy (n.data(), s, std::strlen (s)); return n; };
    // Names lie back to back in 16-byte slots, so pattern p's name starts at 16 * p; both helpers
    // read the snapshot only when a case is checked.
    const auto oldName = [] (int p) { return [p] (const Memory& m) { return bytes (m.patternNames.data() + 16 * p, 16); }; };
    const auto oldRecord = [] (int p) { return [p] (const Memory& m) { return m.patterns[(size_t) p]; }; };
    const auto blank = [] (const Memory&) { return ZarvoEmulatorMemory::blankPattern(); };

    // The cases run in order on one list and device, each starting from what the one before left;
    // the third relies on the second leaving row 199 selected. Command arguments give pattern
    // numbers as 7-bit low and high bytes: 0x0B, 0x00 is 11; 0x47, 0x01 is 71 + 128 = 199; the
    // paste names source 2 and target 6. The last case expects row 2's non-ASCII letter to go out
    // as '?'.
    const Case cases[] = {
        { "ERASE on pattern 12", 11,
          [&] (PatternList& l) { pick (l, 11); l.script.answer (confirmed); press (l, "ERASE"); },
          ZarvoSysex::command (0x09, { 0x0B, 0x00, 0x00, 0x00 }), blank, [&] (const Memory&) { return nameOf (""); } },
        { "RENAME of pattern 200", 199,
          [&] (PatternList& l) {
              pick (l, 199);
              l.script.answer (confirmed, [] (juce::TextEditor& e) { retype (e, "lo-fi (dub)"); });
              press (l, "RENAME");
          },
          renameBody (199, "lo-fi (dub)"), oldRecord (199), [&] (const Memory&) { return nameOf ("lo-fi (dub)"); } },
        { "ERASE of the current pattern reloads its data too", 199,
          [] (PatternList& l) { l.script.answer (confirmed); press (l, "ERASE"); },   // 200 is still selected
          ZarvoSysex::command (0x09, { 0x47, 0x01, 0x00, 0x00 }), blank, [&] (const Memory&) { return nameOf (""); } },
        { "COPY of 3, keys down to 7, PASTE", 6,
          [&] (PatternList& l) {
              pick (l, 2);
              press (l, "COPY");
              moveSelectionBy (l, 4);
              l.script.answer (confirmed);
              press (l, "PASTE");
          },
          ZarvoSysex::command (0x08, { 0x02, 0x00, 0x06, 0x00 }), oldRecord (2), oldName (2) },
        { "RENAME accepting a Latin-1 name as shown sends it in 7 bits", 2,
          [&] (PatternList& l) { pick (l, 2); l.script.answer (confirmed); press (l, "RENAME"); },
          renameBody (2, "CAF? NOIR"), oldRecord (2), [&] (const Memory&) { return nameOf ("CAF? NOIR"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts with nothing in flight, so the snapshot and cleared log below cover
        // only this case.
        ASSERT_TRUE (atRest());
        const auto before = deviceMemory();
        device->clearReceived();

        c.act (*list);
        // Computed from the memory before the act, since a paste takes its name from the source
        // row.
        const auto expectedName = c.name (before);
        // The bytes are decoded the way device names are, so the comparison is between display
        // strings.
        ASSERT_TRUE (settles (*list, c.row, decodeDeviceName (expectedName.data(), expectedName.size())));

        // Exactly one list command, the expected one; stops are counted apart because more than
        // one may go out.
        EXPECT_EQ (listCommandsReceived (*device), std::vector<SysexBody> { c.command });
        EXPECT_GE (device->countReceived (ZarvoSysex::command (ZarvoSysex::transport, { 1 })), 1) << "stopped";
        EXPECT_EQ (list->getHighlightedRow(), c.row);
        EXPECT_FALSE (list->isInPasteMode());

        auto after = deviceMemory();
        EXPECT_TRUE (same (after.patterns[(size_t) c.row], c.record (before)));
        EXPECT_EQ (bytes (after.patternName ((size_t) c.row), 16), expectedName);
        // Every other pattern and name must be untouched, so a command that hits the wrong row
        // fails here.
        for (int p = 0; p < Zarvo::patternCount; ++p)
            if (p != c.row)
            {
                ASSERT_TRUE (same (after.patterns[(size_t) p], before.patterns[(size_t) p])) << "pattern " << p;
                ASSERT_EQ (bytes (after.patternName ((size_t) p), 16), bytes (before.patternNames.data() + 16 * p, 16))
                    << "name " << p;
            }
        // The list shows the device's names for all rows afterwards, not only the changed one.
        for (int p = 0; p < Zarvo::patternCount; ++p)
            ASSERT_EQ (list->getNames()[(size_t) p], decodeDeviceName (after.patternName ((size_t) p), 16)) << p;
    }
}

TEST_F (PatternListTest, ConfirmationsNameThePatternsAndCancellingChangesNothing)
{
    struct Case
    {
        const char* what;
        // prepare runs before the log is cleared; press answers the dialog in advance and presses
        // the button.
        std::function<void (PatternList&)> prepare, press;
        juce::String title, message;
        juce::StringArray buttons;
        juce::String initialName;    // of the rename entry
    };
    // Message numbers are 1-based and three digits: row 11 shows as 012, rows 2 and 6 as 003 and
    // 007. The last case confirms with an emptied name and, like the cancels, must send nothing.
    const Case cases[] = {
        { "ERASE, Cancel", [] (PatternList& l) { clickRow (l, 11); },
          [] (PatternList& l) { l.script.answer (cancelled); ListTest::press (l, "ERASE"); },
          "Erase Pattern", "Are you sure you want to erase 012 HOUSE 12", { "Yes", "Cancel" }, {} },
        { "PASTE, Cancel",
          [] (PatternList& l) { clickRow (l, 2); ListTest::press (l, "COPY"); moveSelectionBy (l, 4); },
          [] (PatternList& l) { l.script.answer (cancelled); ListTest::press (l, "PASTE"); },
          "Paste Pattern", juce::CharPointer_UTF8 ("Are you sure you want to copy 003 CAF\xc3\x89 NOIR to 007 ELECTRO 7"),
          { "Yes", "Cancel" }, {} },
        { "RENAME, Cancel", [] (PatternList& l) { clickRow (l, 11); },
          [] (PatternList& l) { l.script.answer (cancelled, [] (juce::TextEditor& e) { retype (e, "NEW"); }); ListTest::press (l, "RENAME"); },
          "Rename", "", { "OK", "Cancel" }, "HOUSE 12" },
        { "RENAME, OK on an emptied name", [] (PatternList& l) { clickRow (l, 4); },
          [] (PatternList& l) { l.script.answer (confirmed, [] (juce::TextEditor& e) { e.setText ({}); }); ListTest::press (l, "RENAME"); },
          "Rename", "", { "OK", "Cancel" }, "TECHNO 5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh list per case, so a selection or paste mode left by one case cannot reach the
        // next.
        auto list = open();
        c.prepare (*list);
        // The prepare click's load must finish before the log is cleared, or its traffic would
        // count as sent by the press.
        ASSERT_TRUE (loaded (list->getHighlightedRow()));
        ASSERT_TRUE (atRest());
        const auto before = deviceMemory();
        device->clearReceived();

        c.press (*list);
        // Waiting again after the press catches any traffic the answer set off before the checks
        // run.
        ASSERT_TRUE (atRest());

        ASSERT_EQ (list->script.shown.size(), 1u);
        const auto& seen = list->script.shown[0];
        EXPECT_EQ (seen.title, c.title);
        EXPECT_EQ (seen.message, c.message);
        EXPECT_EQ (seen.buttons, c.buttons);
        // Only the rename dialog carries a name editor.
        EXPECT_EQ (seen.hasNameEditor, c.title == "Rename");
        EXPECT_EQ (seen.initialName, c.initialName);

        // Not even a transport stop may go out when the user declines.
        EXPECT_TRUE (device->received().empty()) << "nothing at all was sent";
        const auto after = deviceMemory();
        EXPECT_EQ (after.patternNames, before.patternNames);
        for (int p = 0; p < Zarvo::patternCount; ++p)
            ASSERT_TRUE (same (after.patterns[(size_t) p], before.patterns[(size_t) p])) << p;
        // A cancelled paste also ends paste mode, bringing the normal buttons back.
        EXPECT_FALSE (list->isInPasteMode());
        EXPECT_TRUE (shown (*list, "ERASE"));
    }
}

TEST (PatternNameEntry, TakesAtMostSixteenOfTheCharactersTheDeviceKnows)
{
    // The entry allows 82 distinct characters; the cases below probe both sides of that set.
    EXPECT_EQ (ZarvoListSupport::allowedNameCharacters().length(), 82);

    struct Case
    {
        const char* what;
        const char* typed;    // UTF-8
        const char* kept;
    };
    const Case cases[] = {
        { "letters of both cases, digits and spaces", "Dub 120 bpm", "Dub 120 bpm" },
        { "the allowed punctuation", "!#&'()+,-;=@[]^_", "!#&'()+,-;=@[]^_" },
        { "grave accent and braces", "`{x}", "`{x}" },
        { "refused punctuation", "A\"$%*./:<>?\\|~B", "AB" },
        { "letters outside ASCII", "CAF\xC3\x89", "CAF" },
        { "a 17th character", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP" },
    };
    for (const auto& c : cases)
    {
        juce::TextEditor editor;
        // The restriction goes on before anything is inserted, so the filter sees all of the typed
        // text.
        ZarvoListSupport::restrictNameEditor (editor);
        // Refused characters are dropped one by one, keeping the allowed ones around them, and
        // anything past the 16th is cut.
        editor.insertTextAtCaret (juce::CharPointer_UTF8 (c.typed));
        EXPECT_EQ (editor.getText(), juce::String (c.kept)) << c.what;
    }

    // A name already sixteen long takes nothing more.
    juce::TextEditor editor;
    // setText does not pass through the input filter, so this fills the entry to exactly 16
    // characters; an insert at the end must then be refused.
    editor.setText ("SIXTEEN CHARS OK", false);
    ZarvoListSupport::restrictNameEditor (editor);
    editor.moveCaretToEnd();
    editor.insertTextAtCaret ("X");
    EXPECT_EQ (editor.getText(), "SIXTEEN CHARS OK");
}

TEST_F (PatternListTest, CopyThenKeysKeepPasteModeAndPreviewTheSourceOnTheSelectedRow)
{
    auto list = open();
    // Copies row 2, pattern 003, then moves the selection four rows down to row 6 while staying in
    // paste mode.
    clickRow (*list, 2);
    press (*list, "COPY");
    moveSelectionBy (*list, 4);

    EXPECT_EQ (list->getSelectedRow(), 6);
    EXPECT_TRUE (list->isInPasteMode());
    EXPECT_FALSE (shown (*list, "ERASE"));
    EXPECT_FALSE (shown (*list, "COPY"));
    EXPECT_FALSE (shown (*list, "RENAME"));
    // In paste mode the two buttons sit on the selected row at x 240 and 280, widths 40 and 50,
    // height 19.
    EXPECT_EQ (findButton (*list, "PASTE")->getBounds(), juce::Rectangle<int> (240, rowTop (*list, 6), 40, 19));
    EXPECT_EQ (findButton (*list, "CANCEL")->getBounds(), juce::Rectangle<int> (280, rowTop (*list, 6), 50, 19));

    // Regions of a painted row: the number from x 16 to 41, the name from x 45 to 205.
    const juce::Rectangle<int> number (16, 0, 25, 19), name (45, 0, 160, 19);
    const auto target = paintRow (*list, 6, true), source = paintRow (*list, 2, true);
    EXPECT_TRUE (sameColour (target.getPixelAt (2, 2), ZarvoListSupport::pasteRowColour));
    EXPECT_TRUE (samePixels (crop (target, name), crop (source, name))) << "row 007 shows the name of 003";
    EXPECT_FALSE (samePixels (crop (target, number), crop (source, number))) << "but its own number";

    // CANCEL ends the preview, so row 6 returns to the selection colour and its own name.
    press (*list, "CANCEL");
    EXPECT_FALSE (list->isInPasteMode());
    const auto normal = paintRow (*list, 6, true);
    EXPECT_TRUE (sameColour (normal.getPixelAt (2, 2), ZarvoListSupport::selectedRowColour));
    EXPECT_FALSE (samePixels (crop (normal, name), crop (paintRow (*list, 2, true), name)));
}

TEST_F (PatternListTest, AClickInPasteModeLeavesItAndPicksThatPattern)
{
    auto list = open();
    // pick waits for the load, so the copy source is current before COPY is pressed.
    pick (*list, 2);
    press (*list, "COPY");
    ASSERT_TRUE (list->isInPasteMode());

    // A click in paste mode is a plain pick: no paste command goes out, as the empty list-command
    // log shows.
    clickRow (*list, 9);
    EXPECT_FALSE (list->isInPasteMode());
    EXPECT_TRUE (shown (*list, "ERASE"));
    EXPECT_TRUE (loaded (9));
    EXPECT_EQ (list->getHighlightedRow(), 9);
    EXPECT_TRUE (listCommandsReceived (*device).empty());
}

TEST_F (PatternListTest, ButtonsSitOnTheSelectedRowAndFollowTheScroll)
{
    auto list = open();
    clickRow (*list, 10);
    // The three buttons have fixed x positions, 200, 240 and 280, and sit at the given row's top
    // as currently scrolled.
    const auto expectAt = [&] (int row) {
        const int y = rowTop (*list, row);
        EXPECT_EQ (findButton (*list, "ERASE")->getBounds(), juce::Rectangle<int> (200, y, 40, 19));
        EXPECT_EQ (findButton (*list, "COPY")->getBounds(), juce::Rectangle<int> (240, y, 40, 19));
        EXPECT_EQ (findButton (*list, "RENAME")->getBounds(), juce::Rectangle<int> (280, y, 50, 19));
    };
    expectAt (10);

    const int top = rowTop (*list, 10);
    // Scrolling by 57 pixels moves the row up by exactly that much, and the buttons must follow
    // it.
    list->getViewport()->setViewPosition (0, list->getViewport()->getViewPositionY() + 57);
    EXPECT_EQ (rowTop (*list, 10), top - 57);
    expectAt (10);

    // The buttons are wired to the list: a real click on COPY enters paste mode.
    findButton (*list, "COPY")->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return list->isInPasteMode(); }));
    EXPECT_EQ (list->getCopySource(), 10);
}

TEST_F (PatternListTest, ButtonsDoNothingWhileNoRowIsSelected)
{
    auto list = open();
    ASSERT_TRUE (atRest());
    device->clearReceived();
    // A fresh list has a mark but no selected row, so none of the three buttons may open a dialog,
    // enter paste mode or send anything.
    for (auto* text : { "ERASE", "RENAME", "COPY" })
        press (*list, text);
    ASSERT_TRUE (atRest());
    EXPECT_TRUE (list->script.shown.empty());
    EXPECT_FALSE (list->isInPasteMode());
    EXPECT_TRUE (device->received().empty());
}

TEST_F (PatternListTest, WithoutAConnectionConfirmedCommandsSendNothing)
{
    auto list = open();
    clickRow (*list, 11);
    ASSERT_TRUE (loaded (11));
    ASSERT_TRUE (atRest());
    const auto before = deviceMemory();

    // No pumping while the state says Idle: the port scan would connect again.
    zarvo->connectionState = ConnectionState::Idle;
    list->script.answer (confirmed);
    press (*list, "ERASE");
    list->script.answer (confirmed, [] (juce::TextEditor& e) { retype (e, "GONE"); });
    press (*list, "RENAME");
    press (*list, "COPY");
    moveSelectionBy (*list, 1);
    list->script.answer (confirmed);
    press (*list, "PASTE");
    zarvo->connectionState = ConnectionState::Connected;
    ASSERT_TRUE (atRest());

    // Three dialogs, for ERASE, RENAME and PASTE, since COPY asks nothing; each is confirmed, yet
    // none may reach the device.
    EXPECT_EQ (list->script.shown.size(), 3u);
    EXPECT_TRUE (listCommandsReceived (*device).empty());
    EXPECT_EQ (deviceMemory().patternNames, before.patternNames);
    // Row 11 was the erase and rename target, and row 12 the paste target after moving one row
    // down.
    EXPECT_TRUE (same (devicePattern (11), before.patterns[11]));
    EXPECT_TRUE (same (devicePattern (12), before.patterns[12]));
}

TEST (PatternListWithoutDevice, ShowsWhatTheDeviceObjectHasAndPicksNothing)
{
    // A device object on a virtual bus with no device attached, so it never connects; the list
    // must show the names it holds from construction.
    Zarvo lonely (std::make_shared<VirtualMidiBus>(), fastTimings());
    std::vector<std::string> held;
    lonely.getPatternNames (held);

    Scripted<ZarvoPatternListComponent> list (lonely);
    list.setSize (351, 648);
    list.setVisible (true);
    EXPECT_EQ (list.getNames(), held);

    clickRow (list, 3);
    list.script.answer (confirmed);
    ListTest::press (list, "ERASE");
    // A fixed wait, as there is no device state to wait on; the erase dialog is still shown and
    // answered.
    pumpFor (150);
    EXPECT_EQ (list.script.shown.size(), 1u);
    EXPECT_EQ (lonely.currentPattern.load(), 0) << "no pattern is made current without a device";
}

TEST_F (PatternListTest, TheMarkNeverPassesTheLastRow)
{
    auto list = open();
    // 500 is past the end; the mark is clamped to the last row, patternCount - 1 = 383.
    list->highlightPattern (500);
    EXPECT_EQ (list->getHighlightedRow(), 383);
    EXPECT_TRUE (pumpUntil ([&] { return rowIsVisible (*list, 383); }, 1000));
    EXPECT_TRUE (sameColour (paintRow (*list, 383, false).getPixelAt (8, 10), ZarvoListSupport::markColour));
}

TEST_F (PatternListTest, NamesFromAWorkerReachTheListOnTheMessageThreadAndClosingDropsThem)
{
    auto list = open();
    // The vector is passed by pointer and stays alive in the test while the list takes it over
    // later.
    std::vector<std::string> renamed ((size_t) Zarvo::patternCount, "X");
    // Called from another thread and joined, so any immediate effect would show now; the list must
    // defer the update to the message thread.
    std::thread ([&] { list->patternNamesChanged (&renamed); }).join();
    EXPECT_NE (list->getNames()[0], "X") << "taken over on the message thread, not on the worker";
    ASSERT_TRUE (pumpUntil ([&] { return list->getNames()[0] == "X"; }));

    // Closed with an update and the second scroll still pending: neither touches it.
    renamed.assign (3, "Y");
    std::thread ([&] { list->patternNamesChanged (&renamed); }).join();
    list->highlightPattern (300);
    list.reset();
    pumpFor (200);
}

TEST_F (PatternListTest, NamesArrivingWhileAPickWaitsForTheDeviceKeepThatPickHighlighted)
{
    auto list = open();
    // The device is busy with another load, its replies held back: the pick is refused for now.
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternRequest, {}));
    ASSERT_TRUE (zarvo->setCurrentPattern (50));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    // The device object refuses a pick while busy, but the list keeps 60 as its pending pick.
    clickRow (*list, 60);
    ASSERT_EQ (zarvo->currentPattern, 50) << "refused while busy";

    std::vector<std::string> names ((size_t) Zarvo::patternCount, "N");
    // Names applied while the pick waits must not move the mark back to the device's current
    // pattern, 50.
    list->patternNamesChanged (&names);
    ASSERT_TRUE (pumpUntil ([&] { return list->getNames()[0] == "N"; }));
    EXPECT_EQ (list->getHighlightedRow(), 60) << "the pick still waiting, not the device's current pattern";

    // Releasing the held replies lets the waiting pick go through.
    device->holdReplies (false);
    EXPECT_TRUE (loaded (60));
    EXPECT_EQ (list->getHighlightedRow(), 60);
}

TEST_F (PatternListTest, APickTheDeviceIsTooBusyForIsDroppedAndTheMarkReturnsToThePatternShown)
{
    // The device answers nothing from its next load on, and the device object has a long queue
    // of uploads before it, each waiting out its reply: busy well past the time a pick is asked.
    // The link would give up a device silent for that long and drop the queue with the
    // connection: not here.
    zarvo.reset();
    auto timings = fastTimings();
    timings.unansweredBeforeClosing = 1000;
    makeDevice (timings);
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    auto list = open();
    device->holdRepliesFrom (ZarvoSysex::command (ZarvoSysex::patternRequest, {}));
    ASSERT_TRUE (zarvo->setCurrentPattern (50));
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }));
    // Ten data-part uploads and a rhythm upload queue behind the stalled load, keeping the device
    // object busy past the pick's wait.
    for (auto part : { DataPart::Noise, DataPart::InsertEffect, DataPart::Filter, DataPart::AmpEnvelope, DataPart::Output,
                       DataPart::EffectSend, DataPart::Modulation, DataPart::Scale, DataPart::InstrumentSettings,
                       DataPart::PatternSettings })
        ASSERT_TRUE (zarvo->sendDataPattern (part));
    ASSERT_TRUE (zarvo->sendRhythmPattern());
    list->highlightPattern (50);   // where the window is

    clickRow (*list, 60);
    EXPECT_EQ (list->getHighlightedRow(), 60) << "marked while it waits";
    // Waits up to 30 s for the list to give the pick up; a negative getPendingPick means none is
    // waiting.
    ASSERT_TRUE (pumpUntil ([&] { return list->getPendingPick() < 0; }, 30000));
    ASSERT_TRUE (zarvo->isBusy()) << "dropped for being refused, not taken";
    EXPECT_EQ (zarvo->currentPattern, 50);
    EXPECT_EQ (list->getHighlightedRow(), 50) << "the mark is back on the pattern the window shows";
    EXPECT_TRUE (sameColour (paintRow (*list, 50, false).getPixelAt (8, 10), ZarvoListSupport::markColour));
    // At the mark pixel, row 60 now paints the same as its unmarked neighbour 61.
    EXPECT_EQ (paintRow (*list, 60, true).getPixelAt (8, 10), paintRow (*list, 61, true).getPixelAt (8, 10)) << "no mark left on 060";
}
