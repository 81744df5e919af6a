/*
 * Tests the scale panel: the mono/poly, glide, octave, scale and key controls and its keyboard.
 * ScalePanel runs it offline through PanelsOffline, where edits wait as pending fields.
 * ScalePanelOnDevice connects it to the emulated device, where edits upload. Shown, shownBy and
 * expectShown capture nine visible properties and compare them one by one. The tests move controls
 * or send entry bytes, then check the data part, pending edits, uploads, enabled states, keyboard
 * range and painted pixels.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoScaleModuleComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
namespace Offset = InstrumentEntryOffset;

// What the panel shows: the five controls, the enabled states and the keyboard range.
struct Shown
{
    juce::String monoPoly;
    int glide;
    bool glideEnabled;
    juce::String octave, scale, key;
    bool keyEnabled;
    int rangeStart, rangeEnd;
};

// Reads box texts, not ids, so a byte outside a list shows as an empty string.
Shown shownBy (ZarvoScaleModuleComponent& panel)
{
    return { panel.getMonoPolyBox().getText(), (int) panel.getGlideSlider().getValue(), panel.getGlideSlider().isEnabled(),
             panel.getOctaveBox().getText(),   panel.getScaleBox().getText(),            panel.getKeyBox().getText(),
             panel.getKeyBox().isEnabled(),    panel.getKeyboard().getRangeStart(),      panel.getKeyboard().getRangeEnd() };
}

// Compares field by field so a failure names the property that differs.
void expectShown (ZarvoScaleModuleComponent& panel, const Shown& expected)
{
    const auto s = shownBy (panel);
    EXPECT_EQ (s.monoPoly, expected.monoPoly);
    EXPECT_EQ (s.glide, expected.glide);
    EXPECT_EQ (s.glideEnabled, expected.glideEnabled);
    EXPECT_EQ (s.octave, expected.octave);
    EXPECT_EQ (s.scale, expected.scale);
    EXPECT_EQ (s.key, expected.key);
    EXPECT_EQ (s.keyEnabled, expected.keyEnabled);
    EXPECT_EQ (s.rangeStart, expected.rangeStart);
    EXPECT_EQ (s.rangeEnd, expected.rangeEnd);
}

// The panel on a device object without a device: its edits wait in the copy.
struct ScalePanel : PanelsOffline
{
    // 813 by 82 is the size the keyboard bounds and painting tests expect.
    ScalePanel() { panel.setBounds (0, 0, 813, 82); }

    // The byte of the selected instrument's entry in the data part.
    size_t at (size_t offset) { return DataPatternOffset::instruments + 128 * device.selectedInstrument() + offset; }

    // Declared before panel so it exists when the panel is constructed with it.
    juce::MidiKeyboardState keyboardState;
    // The PanelsOffline base is built first, so `device` already holds pattern 0 here.
    ZarvoScaleModuleComponent panel { device, keyboardState };
};

// The panel on a device object connected to the emulated device, which holds varied content.
struct ScalePanelOnDevice : PanelsOnDevice
{
    // Built only after the fixture has connected and come to rest.
    void makePanels() override { panel = std::make_unique<ZarvoScaleModuleComponent> (*zarvo, keyboardState); }
    void dropPanels() override { panel.reset(); }

    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<ZarvoScaleModuleComponent> panel;
};
} // namespace

//==============================================================================
// Writing and sending

TEST_F (ScalePanelOnDevice, AGlideDragEndsWithTheDeviceHoldingItsLastValue)
{
    auto& glide = panel->getGlideSlider();
    for (double value : { 10.0, 20.0, 35.0 })
        glide.setValue (value, juce::sendNotificationSync);
    EXPECT_EQ (entry().glide, 35);
    ASSERT_TRUE (atRest());
    // 9 is the scale panel's part id, the same one its getPartId returns.
    EXPECT_EQ (device->observations().lastAnnounce->part, 9);
    // Byte 120 of the entry is the glide, as in the glide row of the bindings test.
    EXPECT_EQ (deviceEntry()[120], 35);
}

TEST_F (ScalePanel, TheGlideAndEveryBoxAreEditsOfTheirOwnByteDueAtOnceAsThePart)
{
    struct Step
    {
        std::function<void()> move;
        size_t offset;
        // Box ids store one lower: key id 3 stores 2, scale id 5 stores 4.
        uint8_t stored;
    } steps[] = {
        { [&] { panel.getGlideSlider().setValue (5, juce::sendNotificationSync); }, Offset::glide, 5 },
        { [&] { panel.getKeyBox().setSelectedId (3, juce::sendNotificationSync); }, Offset::key, 2 },
        { [&] { panel.getGlideSlider().setValue (7, juce::sendNotificationSync); }, Offset::glide, 7 },
        { [&] { panel.getScaleBox().setSelectedId (5, juce::sendNotificationSync); }, Offset::scale, 4 },
    };
    for (auto& s : steps)
    {
        const auto before = data();
        s.move();
        // Exactly one byte differs after each move: its own.
        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { at (s.offset) });
        EXPECT_EQ (bytesOf (data())[at (s.offset)], s.stored);
        EXPECT_TRUE (edited (at (s.offset), 1, DataPart::Scale));
    }
    // Four moves but three fields, because both glide moves edit the same pending byte.
    EXPECT_EQ (pending().size(), 3u) << "glide, key and scale";
}

TEST_F (ScalePanel, ChoicesSwitchTheGlideTheKeyAndTheKeyboardRangeWithoutTouchingOtherBytes)
{
    // Non-zero glide and key show that disabling those controls leaves their bytes alone.
    deviceSendsEntry ([] (_INSTRUMENT_ENTRY& e) {
        e.glide = 42;
        e.key = 5;
    });
    // Unlike the shared choose helper, this does not clear the box first, so it notifies only when
    // the id changes.
    auto choose = [] (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); };

    choose (panel.getMonoPolyBox(), 2);   // POLY
    // POLY disables the glide slider without clearing its byte.
    EXPECT_FALSE (panel.getGlideSlider().isEnabled());
    EXPECT_EQ (entry().glide, 42);
    choose (panel.getMonoPolyBox(), 1);
    EXPECT_TRUE (panel.getGlideSlider().isEnabled());

    choose (panel.getScaleBox(), 4);      // MELODIC MINOR
    EXPECT_TRUE (panel.getKeyBox().isEnabled());
    choose (panel.getScaleBox(), 1);      // CHROMATIC
    // CHROMATIC disables the key box, and the key byte keeps its 5.
    EXPECT_FALSE (panel.getKeyBox().isEnabled());
    EXPECT_EQ (entry().key, 5);

    auto& keyboard = panel.getKeyboard();
    // Ids 8 and 9 (C6, C7) put the keyboard at notes 14 to 108; ids 7 and 1 put it at 0 to 95.
    const struct
    {
        int octaveId, start, end;
    } octaves[] = { { 8, 14, 108 }, { 9, 14, 108 }, { 7, 0, 95 }, { 1, 0, 95 } };   // C6, C7, C5, C-1
    for (const auto& o : octaves)
    {
        choose (panel.getOctaveBox(), o.octaveId);
        // The octave byte is the item id minus one.
        EXPECT_EQ (entry().octave, o.octaveId - 1);
        EXPECT_EQ (keyboard.getRangeStart(), o.start) << o.octaveId;
        EXPECT_EQ (keyboard.getRangeEnd(), o.end) << o.octaveId;
        // Either range fills the keyboard from its first key.
        EXPECT_EQ (keyboard.getRectangleForKey (o.start).getX(), 0);
        // 784 is the keyboard's width in the panel's layout, filled by either range.
        EXPECT_EQ (keyboard.getTotalKeyboardLength(), 784);
    }
    // Glide and key were never moved here, so only these three bytes wait.
    const std::vector<EditedPart::Field> choices { { at (Offset::monoPoly), 1 }, { at (Offset::octave), 1 }, { at (Offset::scale), 1 } };
    EXPECT_EQ (pending(), choices) << "every choice is an edit, and only those bytes";
}

TEST_F (ScalePanel, WithoutASelectedEntryNothingIsStoredSentOrSwitched)
{
    const auto before = device.patternRecord (0);
    // With no entry to edit, the moves below must neither store nor switch anything.
    device.currentPattern = 400;   // outside the store: no entry

    panel.getGlideSlider().setValue (50, juce::sendNotificationSync);
    panel.getMonoPolyBox().setSelectedId (2, juce::sendNotificationSync);
    panel.getScaleBox().setSelectedId (3, juce::sendNotificationSync);
    panel.getOctaveBox().setSelectedId (9, juce::sendNotificationSync);
    // The refresh finds no entry either, so it leaves the controls as the moves set them.
    panel.updateFromDevice();

    const auto after = device.patternRecord (0);
    EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0);
    EXPECT_TRUE (device.describePendingEdits().empty());
    // Octave id 9 shows C7 and scale id 3 shows HARMONIC MINOR; glide and key stay enabled because
    // nothing was switched.
    expectShown (panel, { "POLY", 50, true, "C7", "HARMONIC MINOR", "C", true, 0, 95 });
}

//==============================================================================
// Refreshing from the device

TEST_F (ScalePanelOnDevice, UpdateFromDeviceShowsTheBytesAndTheirConsequencesAndSendsNothing)
{
    struct Case
    {
        const char* what;
        uint8_t monoPoly, glide, octave, scale, key;
        Shown shown;
    } cases[] = {
        { "a zero-filled entry", 0, 0, 0, 0, 0, { "MONO", 0, true, "C-1", "CHROMATIC", "C", false, 0, 95 } },
        { "high octave, poly, a scale", 1, 64, 7, 20, 11, { "POLY", 64, false, "C6", "ARABIC", "B", true, 14, 108 } },
        { "the last items", 0, 100, 8, 36, 6, { "MONO", 100, true, "C7", "5TH INTERVAL", "F#", true, 14, 108 } },
        { "back to a low octave", 0, 1, 6, 1, 0, { "MONO", 1, true, "C5", "MAJOR", "C", true, 0, 95 } },
        // Bytes the lists do not have show no choice; the glide shows limited.
        { "bytes out of range", 2, 200, 9, 40, 12, { "", 100, false, "", "", "", true, 14, 108 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        deviceSendsEntry ([&] (_INSTRUMENT_ENTRY& e) {
            // Clears the whole entry so no byte from the previous case carries over.
            std::memset (&e, 0, sizeof (_INSTRUMENT_ENTRY));
            e.monoPoly = c.monoPoly;
            e.glide = c.glide;
            e.octave = c.octave;
            e.scale = c.scale;
            e.key = c.key;
        });
        // Snapshot of the entry, to prove the refresh writes nothing back.
        const auto stored = bytesOfEntry (entry());
        device->clearReceived();

        panel->updateFromDevice();

        expectShown (*panel, c.shown);
        EXPECT_EQ (bytesOfEntry (entry()), stored);
        // Gives any stray message time to reach the device before checking that none did.
        pumpFor (50);
        EXPECT_TRUE (device->received().empty());
    }
    // After the last case, byte 40 leaves the scale box with no selection.
    EXPECT_EQ (panel->getScaleBox().getSelectedId(), 0);
}

//==============================================================================
// Construction, keyboard and painting

TEST_F (ScalePanel, StartsAsTheDeviceDefaultsWithTheWholeKeyboardHighlighted)
{
    // A new panel shows C0 and the whole keyboard range before any refresh.
    expectShown (panel, { "MONO", 0, true, "C0", "CHROMATIC", "C", true, 0, 95 });
    EXPECT_EQ (panel.getPartId(), 9);
    EXPECT_TRUE (panel.getName().isEmpty());
    EXPECT_EQ (panel.getScaleBox().getNumItems(), 37);
    EXPECT_EQ (panel.getOctaveBox().getNumItems(), 9);
    EXPECT_EQ (panel.getKeyBox().getNumItems(), 12);
    // Item 20 is ARABIC, the same text shown for scale byte 20 in the refresh cases.
    EXPECT_EQ (panel.getScaleBox().getItemText (20), "ARABIC");
    EXPECT_EQ (panel.getScaleBox().getItemText (36), "5TH INTERVAL");

    auto& keyboard = panel.getKeyboard();
    EXPECT_EQ (keyboard.getOrientation(), ZarvoMidiKeyboard::horizontalKeyboard);
    EXPECT_EQ (keyboard.getKeyWidth(), 14.0f);
    EXPECT_EQ (keyboard.getHighlightStart(), 0);
    EXPECT_EQ (keyboard.getHighlightEnd(), 108);
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (16, 35, 784, 40));
    EXPECT_FALSE (keyboard.isOpaque()) << "the panel shows through the white keys";
}

TEST_F (ScalePanel, TheKeyboardShowsNotesOfTheSharedState)
{
    keyboardState.noteOn (1, 60, 1.0f);
    // The keyboard picks up the shared state on the message loop, so the test pumps until it draws
    // the note.
    EXPECT_TRUE (pumpUntil ([&] { return panel.getKeyboard().isNoteDrawnDown (60); }, 1000));
    keyboardState.noteOff (1, 60, 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! panel.getKeyboard().isNoteDrawnDown (60); }, 1000));
}

TEST_F (ScalePanel, ANewPanelColourRecoloursTheBlackKeysAndTheWhiteKeyLinesAtOnce)
{
    auto& keyboard = panel.getKeyboard();
    // Key 1 is black and key 2 white; the white point is taken below the black keys' reach.
    const auto blackKey = keyboard.getRectangleForKey (1).getCentre();
    const auto whiteKeyMiddle = keyboard.getRectangleForKey (2).withTrimmedTop (20).getCentre();
    const int lineX = keyboard.getRectangleForKey (4).getX();   // the line between D and E

    for (auto colour : { juce::Colour (0xffff0000), juce::Colour (0xff10e020) })
    {
        panel.setColour (colour);
        EXPECT_EQ (panel.getColour(), colour);
        // Paints the keyboard alone at its own 784 by 40 size.
        const auto image = PaintProbe::paint (784, 40, [&] (juce::Graphics& g) { keyboard.paint (g); });
        EXPECT_TRUE (PaintProbe::near (image.getPixelAt (blackKey.x, blackKey.y), colour));
        EXPECT_TRUE (PaintProbe::near (image.getPixelAt (lineX, 30), colour));
        // White keys stay transparent, so the panel colour shows through them.
        EXPECT_EQ (image.getPixelAt (whiteKeyMiddle.x, whiteKeyMiddle.y).getAlpha(), 0);
    }
}

TEST_F (ScalePanel, PaintsItsCaptionsInBlackInsideTheTitleBar)
{
    const juce::Colour panelColour (0xff2080e0);
    panel.setColour (panelColour);
    const auto image = PaintProbe::paint (813, 82, [&] (juce::Graphics& g) { panel.paint (g); });

    // Six caption areas, all within the title bar's top 17 rows.
    const juce::Rectangle<int> captions[] = { { 8, 1, 100, 16 },  { 347, 1, 80, 16 }, { 463, 1, 40, 16 },
                                              { 535, 1, 60, 16 }, { 647, 1, 40, 16 }, { 749, 1, 40, 16 } };
    for (const auto& r : captions)
        EXPECT_GT (PaintProbe::countPixels (image.getClippedImage (r), juce::Colours::black, 200, 10), 5) << r.toString();
    EXPECT_TRUE (PaintProbe::near (image.getPixelAt (300, 8), panelColour)) << "title bar between captions";
    // The area below the title bar has no near-black pixels at all.
    EXPECT_EQ (PaintProbe::countPixels (image.getClippedImage ({ 2, 18, 809, 60 }), juce::Colours::black, 200, 10), 0)
        << "no text below the title bar";
}
