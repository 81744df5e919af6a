/*
 * Tests the main window's content. A first group builds it on a device object with no device
 * behind it and checks that controls stay blank and disabled until a pattern comes, and that no
 * control edits the record before then. The MainContent fixture group connects to an emulated
 * device first. Those tests drive controls through the window's own listener calls
 * (comboBoxChanged, sliderValueChanged, buttonClicked), wait with settled or pumpUntil, and then
 * compare the emulator's memory, the device object's record and what the components show or paint.
 * Many tests write the emulator's pattern directly and reload it, so that what the window shows
 * can only have come from the device's bytes.
 */
#include "MainContentFixture.h"
#include "DeviceSent.h"
#include "PaintProbe.h"
#include "ZarvoTestSeam.h"
#include "MainLayout.h"
#include "ZarvoColourIds.h"
#include "ZarvoLedPalette.h"
#include "ZarvoPatternListComponent.h"
#include "zarvo_pictures.h"

#include <algorithm>
#include <cstring>

#include <tuple>

#include <gtest/gtest.h>

namespace
{
// Adds to the fixture a reader of the note messages that the emulator logged, used where the order
// of notes matters.
class MainContent : public MainContentFixture
{
protected:
    // The note messages the device received, in order.
    std::vector<ZarvoEmulatorCore::Observations::Note> notesReceived() const
    {
        std::vector<ZarvoEmulatorCore::Observations::Note> notes;
        for (auto& m : device->received())
        {
            const auto* d = m.getSysExData();
            // A note message is an 8-byte sysex whose byte 4 is the note command. Its last three
            // bytes fill Note's fields in order, which the expected list below reads as
            // instrument, note and velocity.
            if (m.isSysEx() && m.getSysExDataSize() == 8 && d[4] == ZarvoSysex::note)
                notes.push_back ({ d[5], d[6], d[7] });
        }
        return notes;
    }

};

// The ring as the window shows it, whatever came first while the window was built: one segment
// for each instrument of its count around its place, each taking the clicks on it, and painted.
void expectRingWithItsSegments (ZarvoRingComponent& ring, juce::Colour unselectedFill)
{
    // The ring's position and size are fixed numbers here, so a layout change fails this first.
    ASSERT_EQ (ring.getBounds(), juce::Rectangle<int> (16, 77, 236, 236));
    // A ring counting fewer than two instruments still has two segments. m is therefore at least
    // 2, and segment i answers min(i, count - 1), so with one instrument both segments answer
    // instrument 0.
    const int m = std::max (ring.getCount(), 2);
    ASSERT_EQ ((int) ring.getSegments().size(), m);
    // The image starts cleared, so any pixel the ring leaves unpainted keeps alpha 0.
    juce::Image painted (juce::Image::ARGB, 236, 236, true);
    {
        juce::Graphics g (painted);
        ring.paintEntireComponent (g, true);
    }
    const juce::Point<float> centre (118.0f, 118.0f);
    for (int i = 0; i < m; ++i)
    {
        // Halfway across the segment, 9 degrees past twelve and an 18-degree gap at six.
        const float angle = 0.15707964f + ((float) i + 0.5f) * 5.654867f / (float) m + (i >= m / 2 ? 0.31415927f : 0.0f);
        // 101.5 from the centre of the 236-pixel ring, 16.5 in from its edge, is the probe point
        // for the segment band.
        const auto point = centre.getPointOnCircumference (101.5f, angle);
        EXPECT_EQ (ring.instrumentAt (point), std::min (i, ring.getCount() - 1)) << i;
        const auto pixel = painted.getPixelAt (juce::roundToInt (point.x), juce::roundToInt (point.y));
        // A transparent expected colour accepts any fill, as long as the probe pixel is more than
        // half opaque.
        if (unselectedFill.isTransparent())
            EXPECT_GT (pixel.getAlpha(), 128) << i;
        else
            EXPECT_EQ (pixel, unselectedFill) << i;
    }
}

} // namespace

// Nothing of a panel's values, nor a control, inside its frame below the title bar.
bool showsNothingInside (ZarvoModuleComponent& panel)
{
    const auto image = PaintProbe::snapshot (panel);
    // The probe leaves out 4 pixels at each side, the 20-pixel title bar at the top and 4 at the
    // bottom.
    return PaintProbe::isBlank (image.getClippedImage ({ 4, 20, panel.getWidth() - 8, panel.getHeight() - 24 }));
}

TEST (MainContentWithoutADevice, APatternNotYetHadShowsNoValueAndTakesNoClickUntilItComes)
{
    // The bus has no device on it, so no pattern arrives unless deviceSent puts one in.
    Zarvo lonely (std::make_shared<VirtualMidiBus>(), fastTimings());
    MainContentComponent c (lonely);

    const std::pair<juce::Component*, const char*> dataControls[] = {
        { &c.instrumentCountCombo, "instrument count" }, { &c.instrumentListButton, "INST LIST" }, { &c.channelCombo, "CHANNEL" },
        { &c.variationCombo, "VARIATION" },              { &c.autosaveCombo, "AUTOSAVE" },
    };
    const std::pair<juce::Component*, const char*> rhythmControls[] = {
        { &c.tempoStepper, "TEMPO" },        { &c.swingStepper, "SWING" },       { &c.lastStepStepper, "LAST STEP" },
        { &c.barLengthCombo, "BAR LENGTH" }, { &c.quantizeCombo, "QUANTIZE" },   { &c.durationCombo, "DURATION" },
        { &c.stepQuantizeCombo, "STEP QUANTIZE" },
    };
    // Snapshots the ring and reads the pixel at segment i's probe point, with the same angle
    // arithmetic as expectRingWithItsSegments.
    const auto segmentPixel = [&] (int i) {
        const auto painted = PaintProbe::snapshot (c.ring);
        const int m = std::max (c.ring.getCount(), 2);
        const float angle = 0.15707964f + ((float) i + 0.5f) * 5.654867f / (float) m + (i >= m / 2 ? 0.31415927f : 0.0f);
        const auto point = juce::Point<float> (118.0f, 118.0f).getPointOnCircumference (101.5f, angle);
        return painted.getPixelAt (juce::roundToInt (point.x), juce::roundToInt (point.y));
    };

    // Before the device sent the pattern: no counts, names, shapes or settings nobody has seen
    // (the insert effect's "33/4" among them), and nothing that takes a click.
    for (auto* panel : c.panels)
    {
        SCOPED_TRACE (panel->getName());
        EXPECT_FALSE (panel->isEnabled());
        EXPECT_TRUE (showsNothingInside (*panel));
    }
    EXPECT_FALSE (c.ring.isEnabled());
    // With no count known, nothing is painted at segment 0's probe point.
    EXPECT_EQ (segmentPixel (0).getAlpha(), 0) << "no segments: their count is not known";
    for (auto [control, name] : dataControls)
        EXPECT_FALSE (control->isEnabled()) << name;
    for (auto [control, name] : rhythmControls)
        EXPECT_FALSE (control->isEnabled()) << name;
    for (auto* box : { &c.instrumentCountCombo, &c.channelCombo, &c.variationCombo, &c.autosaveCombo, &c.barLengthCombo,
                       &c.quantizeCombo, &c.durationCombo, &c.stepQuantizeCombo })
        EXPECT_EQ (box->getText(), "") << box->getComponentID();
    for (auto* stepper : { &c.tempoStepper, &c.swingStepper, &c.lastStepStepper })
        EXPECT_FALSE (stepper->slider.isVisible()) << stepper->getComponentID() << " shows a value";
    EXPECT_FALSE (c.sideStepper.isVisible());
    EXPECT_EQ (c.instrumentLabel.getText(), "");
    EXPECT_EQ (c.topInstrumentLabel.getText(), "");

    // The device sends it: what it holds shows, and the controls take edits.
    deviceSent (lonely, [] (PatternRecord& r) {
        // Tempo is stored in tenths, so 1205 is expected to show as 120.5. A bar length of 3 is
        // expected to show as "4", and a selection of 3 as the label prefix "04".
        r.rhythm.tempo.set (1205);
        r.rhythm.barLength = 3;
        r.data.instrumentCount = 2;   // 8 INST
        r.data.selectedInstrument = 3;
        r.data.instruments[3].soundNumber.set (201);
        r.data.instruments[3].filterFrequency.set (40);
    });
    c.refreshAll();

    for (auto* panel : c.panels)
    {
        SCOPED_TRACE (panel->getName());
        EXPECT_TRUE (panel->isEnabled());
        EXPECT_FALSE (showsNothingInside (*panel));
    }
    EXPECT_TRUE (c.ring.isEnabled());
    EXPECT_EQ (c.ring.getCount(), 8);
    EXPECT_EQ (segmentPixel (0).getAlpha(), 255);
    for (auto [control, name] : dataControls)
        EXPECT_TRUE (control->isEnabled()) << name;
    for (auto [control, name] : rhythmControls)
        EXPECT_TRUE (control->isEnabled()) << name;
    EXPECT_EQ (c.instrumentCountCombo.getText(), "8 INST");
    EXPECT_EQ (c.barLengthCombo.getText(), "4");
    EXPECT_TRUE (c.tempoStepper.slider.isVisible());
    EXPECT_DOUBLE_EQ (c.tempoStepper.slider.getValue(), 120.5);
    EXPECT_EQ (c.instrumentLabel.getText(), "04 " + waveformNames()[201]);
    EXPECT_EQ (c.filterPanel.getFreqKnob().getValue(), 40.0);

    // The edit lands in the device object's record at once. With no device to take it, it waits as
    // a 2-byte pending edit at the filterFrequency field of instrument 3 inside the data part.
    c.filterPanel.getFreqKnob().setValue (41.0, juce::sendNotificationSync);
    EXPECT_EQ (lonely.patternRecord (0).data.instruments[3].filterFrequency.get(), 41);
    EXPECT_TRUE (editPending (lonely, PartRef::data (0), offsetof (_DATA_PATTERN_BODY, instruments) + 3 * sizeof (_INSTRUMENT_ENTRY)
                                                             + offsetof (_INSTRUMENT_ENTRY, filterFrequency), 2));
    // The value is set without a notification and then handed to the listener directly, which is
    // the call the window gets when a stepper moves.
    c.tempoStepper.slider.setValue (133.0, juce::dontSendNotification);
    c.sliderValueChanged (&c.tempoStepper.slider);
    // 133.0 is stored in tenths as 1330.
    EXPECT_EQ (lonely.patternRecord (0).rhythm.tempo.get(), 1330);
}

TEST (MainContentWithoutADevice, NoControlEditsAPatternNotYetHadFromTheDevice)
{
    Zarvo lonely (std::make_shared<VirtualMidiBus>(), fastTimings());
    MainContentComponent c (lonely);
    // A copy of the record before any control is touched; it is compared byte for byte at the end.
    const auto before = lonely.patternRecord (0);

    // Every control the window edits through, each set to a value the zero record does not hold.
    const std::pair<ZarvoStepperSlider*, double> steppers[] = {
        { &c.tempoStepper, 133.0 }, { &c.swingStepper, 20.0 }, { &c.lastStepStepper, 12.0 }, { &c.sideStepper, 30.0 }, { &c.bottomStepper, 30.0 },
    };
    // Each value goes through the window's listener, as the window receives it after a user's
    // move.
    for (auto [stepper, value] : steppers)
    {
        stepper->slider.setValue (value, juce::dontSendNotification);
        c.sliderValueChanged (&stepper->slider);
    }
    const std::pair<juce::ComboBox*, int> boxes[] = {
        { &c.barLengthCombo, 4 }, { &c.quantizeCombo, 3 }, { &c.stepQuantizeCombo, 3 }, { &c.durationCombo, 5 },
        { &c.instrumentCountCombo, 8 }, { &c.channelCombo, 5 }, { &c.variationCombo, 3 },
    };
    for (auto [box, id] : boxes)
    {
        box->setSelectedId (id, juce::dontSendNotification);
        // Each id is chosen without a notification and handed to the listener directly.
        c.comboBoxChanged (box);
    }

    const auto after = lonely.patternRecord (0);
    EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0) << "nobody has seen the pattern's values";
    EXPECT_TRUE (lonely.describePendingEdits().empty()) << "nothing waits for a device";
}

TEST_F (MainContent, TheRingHasItsSegmentsWhenTheDeviceConnectedBeforeTheWindowWasBuilt)
{
    // The window was built on a device object that had connected meanwhile, whose change message
    // went before the window listened: only the refresh at its construction set the ring.
    expectRingWithItsSegments (content->ring, {});
}

TEST_F (MainContent, AfterConstructionItShowsTheCurrentPatternOfTheDevice)
{
    auto& c = *content;
    // The record is read from the emulator's memory, so each expectation compares the screen with
    // the device's own bytes.
    const auto record = deviceRecord();
    // Pattern numbers show one-based in three digits: pattern 0 reads 001.
    EXPECT_EQ (c.patternNumberLabel.getText(), "001");
    EXPECT_EQ (c.tempoStepper.slider.getValue(), record.rhythm.tempo.get() / 10.0);
    EXPECT_EQ (c.swingStepper.slider.getValue(), record.rhythm.swing);
    // The bar length's combo id and the last step's value are each the stored byte plus one.
    EXPECT_EQ (c.barLengthCombo.getSelectedId(), record.rhythm.barLength + 1);
    EXPECT_EQ (c.lastStepStepper.slider.getValue(), record.rhythm.lastStep + 1);
    // Before any move, the velocity stepper is expected to start at 127.
    EXPECT_EQ (c.velocityStepper.slider.getValue(), 127.0);
    EXPECT_EQ (c.settingsButton.getX(), 1100);
    EXPECT_TRUE (c.instrumentLabel.getText().startsWith (juce::String::formatted ("%02d ", zarvo->selectedInstrument() + 1)));
}

TEST_F (MainContent, EveryChildSitsWhereTheLayoutTablePutsItAlsoAfterTheLayoutRulesAndAnotherResize)
{
    using namespace zarvo::layout;
    auto& c = *content;
    // Wide enough that the piano roll's viewport is made taller, which a new layout must keep.
    choose (c.stepQuantizeCombo, 2);
    // Both choices go through settled, so the layout rules have run before resized is called
    // again.
    choose (c.barLengthCombo, 8);
    c.resized();

    for (auto& e : mainLayout)
    {
        if (e.kind == EntryKind::scrolled || e.kind == EntryKind::overlay)
            continue;
        // The layout id is a string_view, so its length is passed explicitly.
        const auto id = juce::String (e.id.data(), e.id.size());
        auto* child = c.findChildWithID (id);
        ASSERT_NE (child, nullptr) << id;
        // The piano roll's viewport is the one child whose height the rules change. After 8 bars
        // at 1/16 it is expected at the tall height, not the table's.
        const int height = child == &c.pianoRollViewport ? pianoRollViewportTallHeight : e.h;
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (e.x, e.y, e.w, height)) << id;
    }
    // The names find the members they name.
    EXPECT_EQ (c.findChildWithID ("tempoStepper"), &c.tempoStepper);
    EXPECT_EQ (c.findChildWithID ("modPanels5"), &c.modPanels[5]);
    EXPECT_EQ (c.findChildWithID ("settingsButton"), &c.settingsButton);
    // 8 bars at 1/16 make the 4096-wide roll.
    EXPECT_EQ (c.pianoRoll.getWidth(), 4096);
}

TEST_F (MainContent, TheHeaderShowsTheStoredBytesWithTheirEncodings)
{
    auto& c = *content;
    struct Case
    {
        uint8_t swing;
        int16_t tempo;
        uint8_t barLength, stepQuantize;
        double swingShown, tempoShown;
        int barLengthId, stepQuantizeId;
    } cases[] = {
        { 0xCE, 1200, 3, 1, -50, 120.0, 4, 2 },   // a signed swing; tempo in tenths
        { 50, 2500, 7, 3, 50, 250.0, 8, 4 },
        { 0, 400, 20, 0xFF, 0, 40.0, 0, 0 },      // bytes that name no item select none
    };
    for (auto& k : cases)
    {
        device->withMemory ([&] (ZarvoEmulatorMemory& m) {
            auto& rhythm = m.patterns[m.currentPattern].rhythm;
            // 0xCE stored as a signed byte is 206 - 256 = -50, which the first case expects the
            // swing stepper to show.
            rhythm.swing = (int8_t) k.swing;
            rhythm.tempo.set (k.tempo);
            rhythm.barLength = k.barLength;
            rhythm.stepQuantize = k.stepQuantize;
            return 0;
        });
        // The window sees the bytes only after the pattern is requested from the device again.
        reload();
        EXPECT_EQ (c.swingStepper.slider.getValue(), k.swingShown);
        EXPECT_EQ (c.tempoStepper.slider.getValue(), k.tempoShown);
        // The combo ids are the stored bytes plus one: 3 gives id 4 and 7 gives id 8.
        EXPECT_EQ (c.barLengthCombo.getSelectedId(), k.barLengthId) << (int) k.barLength;
        EXPECT_EQ (c.stepQuantizeCombo.getSelectedId(), k.stepQuantizeId) << (int) k.stepQuantize;
    }
}

TEST_F (MainContent, ARefreshBringsEveryPanelToTheRecord)
{
    auto& c = *content;
    // A panel's look is its full snapshot, compared pixel by pixel. Both images come from the same
    // panel at the same size.
    const auto look = [] (juce::Component& panel) { return panel.createComponentSnapshot (panel.getLocalBounds()); };
    const auto differs = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    std::vector<juce::Image> before;
    for (auto* panel : c.panels)
        before.push_back (look (*panel));

    // Every byte of the data part anew, but the selection and its colour: each panel has something
    // else to show, in the same colour, so that only the refresh can change its look.
    const int selected = zarvo->selectedInstrument();
    changeDeviceData ([&] (_DATA_PATTERN_BODY& d) {
        const auto old = d;
        // A fixed seed gives the same bytes on every run, so a failure repeats.
        juce::Random random (18);
        for (size_t i = 0; i < sizeof d; ++i)
            bytesOf (d)[i] = (uint8_t) random.nextInt (256);
        d.selectedInstrument = (uint8_t) selected;
        d.ledColour[selected] = old.ledColour[selected];
        d.instruments[selected].soundNumber = old.instruments[selected].soundNumber;
    });
    const auto colour = c.ring.getSegmentColour (selected);
    reload();
    // The colour is checked first, so that any change of look found below comes from the new
    // values alone.
    ASSERT_EQ (c.ring.getSegmentColour (selected), colour) << "the panels keep their colour";

    for (size_t i = 0; i < c.panels.size(); ++i)
        EXPECT_TRUE (differs (before[i], look (*c.panels[i]))) << c.panels[i]->getName() << " (" << i << ")";
}

TEST_F (MainContent, TheLayoutRulesFollowBarLengthAndStepQuantize)
{
    auto& c = *content;
    struct Case
    {
        // Read from the cases: a bar is 1024 wide at 1/32, 512 at 1/16 and 1/16T and 256 at 1/8T,
        // so 8 bars at 1/16 make 4096. Only the 512-wide roll expects the 192-high viewport; every
        // other case expects 210.
        int bars, stepQuantizeId, width, viewportHeight;
    } cases[] = {
        { 8, 2, 4096, 210 }, // 1/16
        { 2, 4, 512, 192 },  // 1/8T
        { 1, 1, 1024, 210 }, // 1/32
        { 4, 4, 1024, 210 },
        { 2, 3, 1024, 210 }, // 1/16T
    };
    for (auto& k : cases)
    {
        choose (c.stepQuantizeCombo, k.stepQuantizeId);
        choose (c.barLengthCombo, k.bars);
        EXPECT_EQ (c.pianoRoll.getWidth(), k.width) << k.bars << " " << k.stepQuantizeId;
        // The ruler is expected to keep the roll's width, so their bars line up when scrolled
        // together.
        EXPECT_EQ (c.ruler.getWidth(), k.width);
        EXPECT_EQ (c.pianoRollViewport.getHeight(), k.viewportHeight);
    }
}

TEST_F (MainContent, AOneBarPianoRollShowsNoLabelsAtItsRightEdge)
{
    auto& c = *content;
    choose (c.barLengthCombo, 1);
    choose (c.stepQuantizeCombo, 2);   // 16 steps a bar
    move (c.lastStepStepper, 16);      // none disabled within the bar
    auto& roll = c.pianoRoll;
    ASSERT_EQ (roll.getBars(), 1);

    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
    {
        juce::Graphics g (image);
        // The roll is painted with its children into a cleared image, so the comparison sees
        // exactly what it draws.
        roll.paintEntireComponent (g, false);
    }
    // Each row of C looks as the white row two above it (D), where no note lies in either.
    const auto hasNote = [&] (int row) {
        const auto& notes = roll.getNotes();
        return std::any_of (notes.begin(), notes.end(), [row] (const MusicalNote& n) { return n.note == row; });
    };
    int compared = 0;
    // Each C from 0 to 96 is tried, nine in all. Pairs where a note lies in either row are
    // skipped, so only the background and labels are compared, and at least five pairs must be
    // clean for the check to count.
    for (int n = 0; n <= 96; n += 12)
    {
        if (hasNote (n) || hasNote (n + 2))
            continue;
        ++compared;
        const auto cRow = roll.getRowBounds (n), dRow = roll.getRowBounds (n + 2);
        int differing = 0;
        for (int y = 0; y < cRow.getHeight(); ++y)
            for (int x = roll.getWidth() - 40; x < roll.getWidth(); ++x)
                differing += image.getPixelAt (x, cRow.getY() + y) != image.getPixelAt (x, dRow.getY() + y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "row " << n;
    }
    EXPECT_GT (compared, 4);
}

TEST_F (MainContent, HeaderEditsReachTheDevicesRhythmPart)
{
    auto& c = *content;
    // Each move and choice goes through the listener and waits for the upload before the next.
    move (c.tempoStepper, 120.5);
    move (c.swingStepper, -25);
    move (c.lastStepStepper, 32);
    choose (c.durationCombo, 4);      // 1/8T
    choose (c.stepQuantizeCombo, 3);  // 1/16T
    choose (c.quantizeCombo, 5);

    const auto rhythm = deviceRecord().rhythm;
    // 120.5 is stored as 1205 in tenths. -25 as a signed byte is 256 - 25 = 231, 0xE7. Last step
    // 32 is stored as 31, and each combo id is stored as one less.
    EXPECT_EQ (rhythm.tempo.get(), 1205);
    EXPECT_EQ ((uint8_t) rhythm.swing, 0xE7);
    EXPECT_EQ (rhythm.lastStep, 31);
    EXPECT_EQ (rhythm.duration, 3);
    EXPECT_EQ (rhythm.stepQuantize, 2);
    EXPECT_EQ (rhythm.quantize, 4);
}

TEST_F (MainContent, InstrumentEditsReachTheDevicesDataPart)
{
    auto& c = *content;
    // The selection goes to the device first; refreshAll then brings the window's controls to
    // instrument 2.
    zarvo->selectInstrument (2);
    ASSERT_TRUE (settled());
    c.refreshAll();

    choose (c.instrumentCountCombo, 4);
    // Count id 4 is stored as index 3; the ring is expected to follow with 4 segments.
    EXPECT_EQ (deviceRecord().data.instrumentCount, 3);
    EXPECT_EQ (c.ring.getCount(), 4);

    choose (c.channelCombo, 17);
    // The channel is a per-instrument array, so id 17 lands at index 2 as 16.
    EXPECT_EQ (deviceRecord().data.midiChannel[2], 16);

    // Id 3 is stored as 2, LEVEL, which makes the side stepper visible with its minimum at -100. A
    // move to 40 is stored as 140, the level offset of 100 being added.
    choose (c.variationCombo, 3);
    EXPECT_TRUE (c.sideStepper.isVisible());
    EXPECT_EQ (c.sideStepper.slider.getMinimum(), -100.0);
    move (c.sideStepper, 40);
    EXPECT_EQ (deviceRecord().data.variation[2], 2);
    EXPECT_EQ (deviceRecord().data.sideLevelVariation[2], 140);

    choose (c.variationCombo, 1);
    EXPECT_FALSE (c.sideStepper.isVisible());
}

TEST_F (MainContent, KeyboardNotesGoOutWithTheVelocityStepsValue)
{
    auto& c = *content;
    // The velocity comes from the stepper, not from the keyboard. The note on below passes 0.2,
    // yet the device is expected to receive 100.
    c.velocityStepper.slider.setValue (100, juce::dontSendNotification);
    c.keyboardState.noteOn (1, 60, 0.2f);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().lastNote.has_value(); }));
    EXPECT_EQ (device->observations().lastNote->velocity, 100);
    EXPECT_EQ (device->observations().lastNote->note, 60);
    // A note off goes out as a note with velocity 0.
    c.keyboardState.noteOff (1, 60, 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().lastNote->velocity == 0; }));
}

TEST_F (MainContent, TransportReportsAndStopSetThePlayButton)
{
    auto& c = *content;
    // The device's report 0 is expected to set the play button and report 1 to clear it.
    device->reportTransport (0);
    ASSERT_TRUE (pumpUntil ([&] { return c.playButton.getToggleState(); }));
    device->reportTransport (1);
    ASSERT_TRUE (pumpUntil ([&] { return ! c.playButton.getToggleState(); }));

    // The play button is set without a notification. The stop click through the listener is then
    // expected to clear it and send 1 to the device.
    c.playButton.setToggleState (true, juce::dontSendNotification);
    c.buttonClicked (&c.stopButton);
    EXPECT_FALSE (c.playButton.getToggleState());
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().transport == 1; }));
}

TEST_F (MainContent, ScrollingThePianoRollScrollsTheKeyboardAndTheRuler)
{
    auto& c = *content;
    // The roll's vertical position is expected on the keyboard and its horizontal position on the
    // ruler.
    c.pianoRollViewport.setViewPosition (40, 100);
    EXPECT_EQ (c.keyboardViewport.getViewPositionY(), c.pianoRollViewport.getViewPositionY());
    EXPECT_EQ (c.rulerViewport.getViewPositionX(), c.pianoRollViewport.getViewPositionX());
}

TEST_F (MainContent, WithoutAConnectionItShowsNoNameAndKeepsTheRest)
{
    auto& c = *content;
    const auto tempo = c.tempoStepper.slider.getValue();
    const auto bars = c.barLengthCombo.getSelectedId();
    const auto label = c.instrumentLabel.getText();
    const auto count = c.instrumentCountCombo.getSelectedId();
    // A selection and a label must exist first, so the test can see their loss and not a state
    // that was never set.
    ASSERT_GE (c.ring.getSelected(), 0);
    ASSERT_NE (label, "");

    // Unplugging ends the connection; the name is expected to change once the state reaches Idle.
    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    ASSERT_TRUE (pumpUntil ([&] { return c.patternNameButton.getButtonText() == "NO NAME"; }));
    EXPECT_EQ (c.tempoStepper.slider.getValue(), tempo);
    EXPECT_EQ (c.barLengthCombo.getSelectedId(), bars);
    EXPECT_EQ (c.instrumentLabel.getText(), label);
    EXPECT_EQ (c.instrumentCountCombo.getSelectedId(), count);
    // No selection, and the instrument colour turns dark grey wherever it went.
    EXPECT_EQ (c.ring.getSelected(), -1);
    EXPECT_EQ (c.pianoRoll.findColour (0x1005007), juce::Colour (0xff555555));
    EXPECT_EQ (c.instrumentLabel.findColour (juce::Label::textColourId), juce::Colour (0xff555555));

    // The pattern came in this run: its controls keep taking edits, which wait for the device.
    for (auto* panel : c.panels)
        EXPECT_TRUE (panel->isEnabled()) << panel->getName();
    EXPECT_TRUE (c.ring.isEnabled());
    auto& freq = c.filterPanel.getFreqKnob();
    // Switching between 50 and 51 changes the value whatever it was before.
    freq.setValue (freq.getValue() == 50.0 ? 51.0 : 50.0, juce::sendNotificationSync);
    EXPECT_EQ (zarvo->patternRecord (zarvo->currentPattern).data.instruments[zarvo->selectedInstrument()].filterFrequency.get(), (int) freq.getValue());
    // With no device connected, the edit waits in the pending list.
    EXPECT_FALSE (zarvo->describePendingEdits().empty());
}

TEST_F (MainContent, TheSettingsButtonShowsTheConnectionState)
{
    auto& c = *content;
    // ImageCache returns the cached image for the same data, and juce::Image compares equal only
    // when both share the same pixel data. A match therefore means the button holds exactly that
    // picture.
    auto picture = [] (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); };
    // The failed state is expected to show the plain settings picture. The last case returns to
    // Connected, so a change of state after a failure is covered too.
    const std::tuple<ConnectionState, juce::Image> cases[] = {
        { ConnectionState::Connected, picture (BinaryData::SettingsBtnCon_png, BinaryData::SettingsBtnCon_pngSize) },
        { ConnectionState::Connecting, picture (BinaryData::SettingsBtnLoading_png, BinaryData::SettingsBtnLoading_pngSize) },
        { ConnectionState::ConnectFailed, picture (BinaryData::SettingsBtn_png, BinaryData::SettingsBtn_pngSize) },
        { ConnectionState::Connected, picture (BinaryData::SettingsBtnCon_png, BinaryData::SettingsBtnCon_pngSize) },
    };
    for (auto& [state, image] : cases)
    {
        // The state is written straight onto the device object with no device message; refreshAll
        // reads it.
        zarvo->connectionState = state;
        c.refreshAll();
        EXPECT_EQ (c.settingsButton.getImageForCurrentState(), image) << (int) state;
    }
}

TEST_F (MainContent, RecolourPutsTheSelectedInstrumentsColourOnEveryPartThatShowsIt)
{
    auto& c = *content;
    c.ring.setSelected (2);
    c.ring.setLevel (2, 9);
    pumpFor (20);   // the ring's change message brings recolour
    // Level 9 on the selected segment is expected to pick palette entry 9 for every part listed.
    const auto colour = ledPalette()[9];
    EXPECT_EQ (c.midiLabelImage.findColour (tintColourId), colour);
    EXPECT_EQ (c.bottomSideLabelImage.findColour (tintColourId), colour);
    for (auto* label : std::initializer_list<juce::Component*> { &c.instrumentLabel, &c.topInstrumentLabel, &c.velocityStepper.slider,
                                                                 &c.lastStepStepper.slider })
        EXPECT_EQ (label->findColour (juce::Label::textColourId), colour);
    EXPECT_EQ (c.durationCombo.findColour (juce::ComboBox::textColourId), colour);
    EXPECT_EQ (c.stepQuantizeCombo.findColour (juce::ComboBox::textColourId), colour);
    EXPECT_EQ (c.pianoRoll.findColour (0x1005007), colour);
    for (auto* panel : std::initializer_list<ZarvoModuleComponent*> { &c.oscPanel, &c.noisePanel, &c.insertPanel, &c.filterPanel, &c.ampPanel,
                                                                      &c.outputPanel, &c.effectSendPanel, &c.ledPanel, &c.accessPanel,
                                                                      &c.scalePanel, &c.modPanels[0], &c.modPanels[5] })
        EXPECT_EQ (panel->getColour(), colour);
    EXPECT_EQ (c.arpPanel.getColour(), juce::Colour (0xff99adc0)) << "these two keep theirs";
    EXPECT_EQ (c.accelPanel.getColour(), juce::Colour (0xff99adc0));
}

TEST_F (MainContent, TheInstrumentControlsLoadFromTheRecord)
{
    auto& c = *content;
    struct Case
    {
        // Read from the cases: a stored channel byte plus one is the id, and 16 is the off item.
        // Pitch is stored as shown plus 12 (20 reads 8, 0 reads -12), and level as shown plus 100
        // (200 reads 100, 40 reads -60). Autosave byte 0 is id 2 and any other byte is id 1. The
        // count index gives 32 >> index instruments, so 0 gives 32 and 5 gives 1.
        uint8_t channel, variation, side, bottom, autosave, countIndex;
        int channelId, variationId, sideValue, bottomValue, autosaveId, countId;
    } cases[] = {
        { 16, 1, 20, 0, 5, 3, 17, 2, 8, -12, 1, 4 },     // off; pitch; "ON" for any byte but 0
        { 0, 2, 200, 40, 0, 0, 1, 3, 100, -60, 2, 32 },  // level
        { 9, 0, 0, 0, 1, 5, 10, 1, 100, -60, 1, 1 },     // variation off: the steppers keep their values
    };
    const int inst = zarvo->selectedInstrument();
    const auto dataBytes = [] (const _DATA_PATTERN_BODY& d) { return std::vector<uint8_t> (bytesOf (d), bytesOf (d) + sizeof (d)); };
    const auto currentData = [&] { return dataBytes (zarvo->patternRecord (zarvo->currentPattern).data); };
    for (auto& k : cases)
    {
        changeDeviceData ([&] (_DATA_PATTERN_BODY& d) {
            d.midiChannel[inst] = k.channel;
            d.variation[inst] = k.variation;
            (k.variation == 1 ? d.sidePitchVariation : d.sideLevelVariation)[inst] = k.side;
            (k.variation == 1 ? d.bottomPitchVariation : d.bottomLevelVariation)[inst] = k.bottom;
            d.autosave = k.autosave;
            d.instrumentCount = k.countIndex;
        });
        // The pattern is fetched again, and the snapshot below is taken only after every upload
        // has finished.
        ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (zarvo->currentPattern, true));
        ASSERT_TRUE (settled());
        const auto before = currentData();
        // The log is cleared, so whatever is in it afterwards came from the refresh.
        device->clearReceived();

        content->refreshAll();
        // Whatever the refresh sent is queued on the link by now: wait until it has gone out.
        ASSERT_TRUE (pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }));

        EXPECT_TRUE (device->received().empty()) << "a refresh sends nothing";
        EXPECT_EQ (currentData(), before) << "a refresh writes nothing into the record";
        EXPECT_EQ (dataBytes (deviceRecord().data), before) << "the device keeps what it had";
        EXPECT_EQ (c.channelCombo.getSelectedId(), k.channelId);
        EXPECT_EQ (c.variationCombo.getSelectedId(), k.variationId);
        // Variation byte 0 hides the steppers. The third case then expects the values left by the
        // second, 100 and -60.
        EXPECT_EQ (c.sideStepper.isVisible(), k.variation != 0);
        EXPECT_EQ (c.sideStepper.slider.getValue(), k.sideValue) << (int) k.variation;
        EXPECT_EQ (c.bottomStepper.slider.getValue(), k.bottomValue) << (int) k.variation;
        EXPECT_EQ (c.autosaveCombo.getSelectedId(), k.autosaveId);
        EXPECT_EQ (c.instrumentCountCombo.getSelectedId(), k.countId);
        EXPECT_EQ (c.ring.getCount(), k.countId);
    }
}

TEST_F (MainContent, AnAutosaveModeTheDeviceRefusesIsNamedAndTheComboShowsTheDevicesMode)
{
    auto& c = *content;
    // Byte 1 is ON, id 1.
    changeDeviceData ([] (_DATA_PATTERN_BODY& d) { d.autosave = 1; });
    reload();
    ASSERT_EQ (c.autosaveCombo.getSelectedId(), 1);

    // OFF asks no question; the device refuses the mode.
    device->injectFault ({ ZarvoSysex::selectInstrument, ZarvoEmulatorFault::Kind::answerStatus, 1, 1, 0 });
    // Id 2 is OFF, the mode the device is made to refuse.
    choose (c.autosaveCombo, 2);
    ASSERT_TRUE (atRest());

    // After the refusal, the combo is expected to fall back to ON, which both records still hold.
    EXPECT_TRUE (pumpUntil ([&] { return c.autosaveCombo.getSelectedId() == 1; })) << "the screen shows what the device holds";
    EXPECT_EQ (zarvo->patternRecord (zarvo->currentPattern).data.autosave, 1);
    EXPECT_EQ (deviceRecord().data.autosave, 1);
    const auto texts = errors();
    EXPECT_TRUE (std::any_of (texts.begin(), texts.end(), [] (const std::string& e) { return e.find ("Autosave off") != std::string::npos; }))
        << "the refusal is named";
}

TEST_F (MainContent, PitchAndLevelVariationsOfBothSteppersReachTheDevice)
{
    auto& c = *content;
    const int inst = zarvo->selectedInstrument();
    struct Case
    {
        int variationId;
        ZarvoStepperSlider MainContentComponent::*stepper;
        double value;
        size_t offset;
        uint8_t stored;
    } cases[] = {
        { 2, &MainContentComponent::sideStepper, 5, DataPatternOffset::sidePitchVariation, 17 },
        { 2, &MainContentComponent::bottomStepper, -3, DataPatternOffset::bottomPitchVariation, 9 },
        { 3, &MainContentComponent::bottomStepper, 40, DataPatternOffset::bottomLevelVariation, 140 },
        { 3, &MainContentComponent::sideStepper, -100, DataPatternOffset::sideLevelVariation, 0 },
    };
    for (auto& k : cases)
    {
        choose (c.variationCombo, k.variationId);
        move (c.*k.stepper, k.value);
        // Each field is an array indexed by instrument, so the byte lies at the field's offset
        // plus the selected instrument.
        EXPECT_EQ (bytesOf (deviceRecord().data)[k.offset + (size_t) inst], k.stored) << k.value;
    }
}

TEST_F (MainContent, AVariationChoiceShowsItsOwnSideAndBottomValuesAndTypedValuesAreStored)
{
    auto& c = *content;
    const auto inst = (size_t) zarvo->selectedInstrument();
    // PITCH at -2 and +10, LEVEL at -12 and -12: the lowest pitch is a value LEVEL shows.
    changeDeviceData ([&] (_DATA_PATTERN_BODY& d) {
        d.variation[inst] = 2;
        d.sidePitchVariation[inst] = 10;
        d.bottomPitchVariation[inst] = 22;
        d.sideLevelVariation[inst] = 88;
        d.bottomLevelVariation[inst] = 88;
    });
    reload();
    // Variation 2 is LEVEL, and 88 - 100 = -12 is what the side stepper shows.
    ASSERT_EQ (c.sideStepper.slider.getValue(), -12.0);
    const auto arrays = [] (const _DATA_PATTERN_BODY& d, size_t i) {
        return std::make_tuple (d.sidePitchVariation[i], d.bottomPitchVariation[i], d.sideLevelVariation[i], d.bottomLevelVariation[i]);
    };
    // The four bytes are kept, so each choice below can be checked to show values without writing
    // any.
    const auto before = arrays (deviceRecord().data, inst);

    struct Case
    {
        int variationId;
        double side, bottom;
        // The bottom stepper's minimum is -12 for PITCH and -100 for LEVEL and OFF.
        double lowest;
    } cases[] = {
        { 2, -2.0, 10.0, -12.0 },    // LEVEL to PITCH
        { 3, -12.0, -12.0, -100.0 }, // and back
        { 1, -12.0, -12.0, -100.0 }, // Off: hidden, keeping theirs
        { 2, -2.0, 10.0, -12.0 },    // Off to PITCH
    };
    for (const auto& k : cases)
    {
        choose (c.variationCombo, k.variationId);
        EXPECT_EQ (c.sideStepper.slider.getValue(), k.side) << k.variationId;
        EXPECT_EQ (c.bottomStepper.slider.getValue(), k.bottom) << k.variationId;
        EXPECT_EQ (c.bottomStepper.slider.getMinimum(), k.lowest) << k.variationId;
        EXPECT_EQ (deviceRecord().data.variation[inst], k.variationId - 1);
        EXPECT_EQ (arrays (deviceRecord().data, inst), before) << "showing the values wrote none of them: " << k.variationId;
    }

    // Below the lowest pitch is the lowest pitch, which the device does not hold yet: stored and sent.
    juce::Label* box = nullptr;
    // The slider's text box is found as a Label child; the last one found is used.
    for (auto* child : c.bottomStepper.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    // -13 is below PITCH's lowest value, so the stepper is expected to hold -12, stored as -12 +
    // 12 = 0 where the device held 22.
    box->setText ("-13", juce::sendNotificationSync);
    ASSERT_TRUE (settled());
    EXPECT_EQ (c.bottomStepper.slider.getValue(), -12.0);
    EXPECT_EQ (deviceRecord().data.bottomPitchVariation[inst], 0);
}

TEST_F (MainContent, TheThirtyThirdInstrumentWritesNoPerInstrumentByte)
{
    auto& c = *content;
    zarvo->selectInstrument (32);
    ASSERT_TRUE (settled());
    ASSERT_EQ (zarvo->selectedInstrument(), 32);
    const auto before = zarvo->patternRecord (zarvo->currentPattern).data;
    device->clearReceived();

    choose (c.channelCombo, 3);
    choose (c.variationCombo, 3);
    // The side stepper is moved through the listener, as a user's move is.
    c.sideStepper.slider.setValue (10, juce::dontSendNotification);
    c.sliderValueChanged (&c.sideStepper.slider);
    pumpFor (50);

    const auto after = zarvo->patternRecord (zarvo->currentPattern).data;
    EXPECT_EQ (0, std::memcmp (&before, &after, sizeof before)) << "byte 32 of each array belongs to the next one";
    // Byte 4 of each sysex is its command; none may be an oscillator set or a pattern upload.
    for (auto& m : device->received())
        EXPECT_FALSE (m.isSysEx() && m.getSysExDataSize() > 4
                      && (m.getSysExData()[4] == ZarvoSysex::setOscillator || m.getSysExData()[4] == ZarvoSysex::patternUpload))
            << "no upload";
}

TEST_F (MainContent, AStepperDragEndsWithTheDeviceHoldingItsLastValue)
{
    auto& c = *content;
    const int inst = zarvo->selectedInstrument();
    // Tempo's last move, 111.1, is stored as 1111. The side stepper's last move, -67, is stored at
    // level as -67 + 100 = 33.
    const std::tuple<ZarvoStepperSlider MainContentComponent::*, std::vector<double>, std::function<bool (const PatternRecord&)>> cases[] = {
        { &MainContentComponent::tempoStepper, { 100.0, 100.5, 104.0, 111.1 }, [] (const PatternRecord& r) { return r.rhythm.tempo.get() == 1111; } },
        { &MainContentComponent::sideStepper, { 10, 20, 0, -67 }, [inst] (const PatternRecord& r) { return r.data.sideLevelVariation[inst] == 33; } },
    };
    choose (c.variationCombo, 3);   // LEVEL: the side stepper has its field
    for (auto& [stepper, moves, holdsLast] : cases)
    {
        // The final value must not be on the device already, so a pass shows that the last move
        // arrived.
        ASSERT_FALSE (holdsLast (deviceRecord()));
        // The moves of one drag, as fast as the mouse brings them: none waits for the device.
        for (const double value : moves)
        {
            (c.*stepper).slider.setValue (value, juce::dontSendNotification);
            c.sliderValueChanged (&(c.*stepper).slider);
        }
        ASSERT_TRUE (atRest());
        EXPECT_TRUE (holdsLast (deviceRecord())) << "the last move is on the device";
        EXPECT_TRUE (holdsLast (zarvo->patternRecord (zarvo->currentPattern)));
        EXPECT_TRUE (zarvo->describePendingEdits().empty());
    }
}

TEST_F (MainContent, AClickThatLeavesAValueAsItWasSendsNothing)
{
    auto& c = *content;
    choose (c.variationCombo, 3);
    ASSERT_TRUE (atRest());
    device->clearReceived();

    // Each control told of a change to the value it shows already: a stepper's arrow at its end,
    // the double-click that opens its text box, a list choosing its own item.
    for (auto* stepper : { &c.tempoStepper, &c.swingStepper, &c.lastStepStepper, &c.sideStepper, &c.bottomStepper })
        c.sliderValueChanged (&stepper->slider);
    for (auto* box : { &c.barLengthCombo, &c.stepQuantizeCombo, &c.quantizeCombo, &c.channelCombo, &c.instrumentCountCombo })
        c.comboBoxChanged (box);
    ASSERT_TRUE (atRest());

    EXPECT_TRUE (device->received().empty()) << device->received().size() << " messages";
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
}

TEST_F (MainContent, TheDevicesReportsReachTheWindow)
{
    auto& c = *content;
    // 384 names, one per pattern slot the window may ask for. The current one is longer than 16
    // characters and is expected to be cut to its first 16, "A NAME LONGER TH".
    std::vector<std::string> names (384, "OTHER");
    names[(size_t) zarvo->currentPattern] = "A NAME LONGER THAN SIXTEEN";
    c.patternNamesChanged (&names);
    ASSERT_TRUE (pumpUntil ([&] { return c.patternNameButton.getButtonText() == "A NAME LONGER TH"; }));

    ASSERT_TRUE (atRest());
    device->clearReceived();
    // The device reports instrument 4 itself; the ring is expected to show 4 and the label the
    // one-based "05".
    device->reportInstrumentSelected (4);
    ASSERT_TRUE (pumpUntil ([&] { return c.ring.getSelected() == 4 && c.instrumentLabel.getText().startsWith ("05 "); }));
    EXPECT_EQ (zarvo->selectedInstrument(), 4);
    // The device's own choice: shown, and never sent back.
    ASSERT_TRUE (atRest());
    for (auto& m : device->received())
        EXPECT_FALSE (m.isSysEx() && m.getSysExDataSize() > 4 && m.getSysExData()[4] == ZarvoSysex::selectInstrument)
            << "the selection went back to the device";
}

// The content on a device object still waiting for the connect reply: its refreshes leave the
// ring alone.
class MainContentWhileConnecting : public EmulatedDeviceTest
{
};

TEST_F (MainContentWhileConnecting, ASelectionReportedBeforeTheConnectionShowsOnTheRing)
{
    // The device keeps its answer to the connect command back until the test ends, so the attempt
    // runs throughout however slowly the test's threads are given the processor; the waits below
    // end on their events, their bounds are only there to fail a test that hangs.
    device->holdRepliesFrom (ZarvoSysex::sysexConnect);
    auto timings = fastTimings();
    // The reply timeout of 600000 ms and the 60000 ms waits keep the connect attempt running
    // through the whole test.
    timings.replyTimeoutMs = 600000;
    makeDevice (timings);
    ASSERT_TRUE (pumpUntil ([&] { return device->isHolding(); }, 60000));
    ASSERT_EQ (zarvo->connectionState, ConnectionState::Connecting);
    // The window is built while the state is Connecting, with no selection shown.
    MainContentComponent content (*zarvo);
    ASSERT_EQ (content.ring.getSelected(), -1);

    device->reportInstrumentSelected (4);
    // The state is checked again afterwards, so the selection reached the ring before any connect
    // reply.
    EXPECT_TRUE (pumpUntil ([&] { return content.ring.getSelected() == 4; }, 60000));
    EXPECT_EQ (zarvo->connectionState, ConnectionState::Connecting);
}

TEST_F (MainContent, PlayAndTheSettingsButtonDoWhatTheySay)
{
    auto& c = *content;
    // triggerClick delivers the click through the message loop, so the test pumps until its effect
    // shows.
    c.playButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().transport == 0; }));
    EXPECT_TRUE (c.playButton.getToggleState());

    c.settingsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.settingsOverlay != nullptr; }));
    EXPECT_TRUE (c.settingsOverlay->isVisible());
    EXPECT_EQ (c.settingsOverlay->getBounds(), c.getLocalBounds());
    // The overlay is expected to be the last child, painted above the rest.
    EXPECT_EQ (c.getChildren().getLast(), c.settingsOverlay.get()) << "above every other child";
    auto* first = c.settingsOverlay.get();
    // A second click is expected to replace the overlay, not to close it.
    c.settingsButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.settingsOverlay.get() != first; })) << "each click brings a new one";
}

TEST_F (MainContent, LastStepAndStepQuantizeDisableTheStepsPastTheLast)
{
    auto& c = *content;
    struct Case
    {
        // Read from the cases: 1/16 shows 32 steps, 1/16T 24 and 1/32 32. The disabled count is
        // what lies past the last step, and 0 when the last step reaches past the end (30 against
        // 24).
        int stepQuantizeId, lastStep, from, count;
    } cases[] = {
        { 2, 16, 16, 16 }, // 1/16: 32 steps shown
        { 2, 32, 32, 0 },
        { 2, 12, 12, 20 },
        { 3, 30, 30, 0 },  // 1/16T: 24 steps
        { 1, 20, 20, 12 }, // 1/32
    };
    for (auto& k : cases)
    {
        choose (c.stepQuantizeCombo, k.stepQuantizeId);
        move (c.lastStepStepper, k.lastStep);
        EXPECT_EQ (c.pianoRoll.getDisabledSteps(), std::make_pair (k.from, k.count)) << k.stepQuantizeId << " " << k.lastStep;
    }
}

TEST_F (MainContent, DurationSetsTheLengthOfEnteredNotesInViewTicks)
{
    auto& c = *content;
    // Against a 3840-tick bar, id 6's 960 is a quarter bar and id 8's 3840 a whole bar.
    const std::pair<int, int> cases[] = { { 1, 120 }, { 2, 159 }, { 3, 240 }, { 4, 319 }, { 6, 960 }, { 8, 3840 } };
    for (auto [id, ticks] : cases)
    {
        choose (c.durationCombo, id);
        EXPECT_EQ (c.pianoRoll.getNoteLength(), ticks) << id;
    }
    move (c.velocityStepper, 90);
    EXPECT_EQ (c.pianoRoll.getVelocity(), 90);
}

TEST_F (MainContent, APositionReportMovesTheBarDisplayAndThePianoRoll)
{
    auto& c = *content;
    // 480 device ticks is expected to become 3840 view ticks, eight times as many.
    device->reportPosition (480);   // one bar of 4/4 in device ticks
    ASSERT_TRUE (pumpUntil ([&] { return c.pianoRoll.getPosition() == 3840; }));
    EXPECT_EQ (c.barDisplay.getPosition(), 3840);
}

TEST_F (MainContent, ALedColourChangesTheRingOnlyWithASelectedSegment)
{
    auto& c = *content;
    c.ring.setSelected (3);
    // A colour change sets the level of the selected segment, and the window is expected to take
    // that palette entry.
    c.ledColourChanged (5);
    EXPECT_EQ (c.ring.getLevel (3), 5);
    pumpFor (20);
    EXPECT_EQ (c.pianoRoll.findColour (0x1005007), ledPalette()[5]) << "the window takes the new colour";

    c.ledColourChanged (40);   // no such palette entry
    EXPECT_EQ (c.ring.getLevel (3), 5);

    // With no selection, every one of the 32 levels is recorded and must stay as it was.
    c.ring.showSelection (-1);
    std::vector<int> levels;
    for (int i = 0; i < 32; ++i)
        levels.push_back (c.ring.getLevel (i));
    c.ledColourChanged (7);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (c.ring.getLevel (i), levels[(size_t) i]) << i;
}

TEST_F (MainContent, ANoteOffGoesToTheInstrumentThatGotItsNoteOn)
{
    auto& c = *content;
    zarvo->selectInstrument (2);
    ASSERT_TRUE (settled());
    // Both notes go to instrument 2. After the selection moves to 5, the note off for 60 and later
    // for 64 must still go to 2, while 67 goes to 5.
    c.keyboardState.noteOn (1, 60, 1.0f);
    c.keyboardState.noteOn (1, 64, 1.0f);
    zarvo->selectInstrument (5);   // the selection moves while both keys are down
    ASSERT_TRUE (settled());
    c.keyboardState.noteOff (1, 60, 0.0f);
    c.keyboardState.noteOn (1, 67, 1.0f);
    c.keyboardState.noteOff (1, 67, 0.0f);
    c.keyboardState.noteOff (1, 64, 0.0f);

    using Note = ZarvoEmulatorCore::Observations::Note;
    // Velocity 127 is the velocity stepper's starting value; the keyboard's 1.0 plays no part in
    // it.
    const std::vector<Note> expected = { { 2, 60, 127 }, { 2, 64, 127 }, { 2, 60, 0 }, { 5, 67, 127 }, { 5, 67, 0 }, { 2, 64, 0 } };
    ASSERT_TRUE (pumpUntil ([&] { return notesReceived().size() >= expected.size(); }));
    EXPECT_EQ (notesReceived(), expected);
}

TEST_F (MainContent, TheRulerAndThePianoRollShowTheSameBarsWhicheverScrolls)
{
    auto& c = *content;
    choose (c.stepQuantizeCombo, 2);
    choose (c.barLengthCombo, 8);   // 4096 pixels: room to scroll
    // Both go where the ruler was scrolled (as far as the roll reaches), not back to where the
    // roll was.
    const int furthest = c.pianoRoll.getWidth() - c.pianoRollViewport.getViewWidth();
    ASSERT_GT (furthest, 3000);
    for (int x : { 700, 3000, 0, 9999 })
    {
        c.rulerViewport.setViewPosition (x, 0);   // what the mouse wheel over the ruler does
        const int expected = juce::jlimit (0, furthest, x);
        EXPECT_EQ (c.rulerViewport.getViewPositionX(), expected) << x;
        EXPECT_EQ (c.pianoRollViewport.getViewPositionX(), expected) << x;
        EXPECT_GT (c.pianoRollViewport.getViewPositionY(), 0) << "the roll keeps its rows";
    }
    // The other direction: scrolling the roll is expected to move the ruler too.
    c.pianoRollViewport.setViewPosition (1234, 300);
    EXPECT_EQ (c.pianoRollViewport.getViewPositionX(), 1234);
    EXPECT_EQ (c.rulerViewport.getViewPositionX(), 1234);
}

TEST_F (MainContent, AUserFileMissingFromTheActiveListLeavesOnlyTheNumberInTheLabels)
{
    auto& c = *content;
    const int inst = zarvo->selectedInstrument();
    // Entry 3 of the active list is empty; entry 0 is a file.
    for (auto [entry, expected] : { std::pair<int, const char*> { 3, "" }, { 0, "Kick_Long" } })
    {
        changeDeviceData ([&] (_DATA_PATTERN_BODY& d) {
            // The sound number picks an entry of the user audio list by its distance from
            // firstUserAudioSound.
            d.instruments[inst].soundNumber.set ((uint16_t) (PatternLimits::firstUserAudioSound + entry));
        });
        reload();
        // The label is the two-digit, one-based instrument number followed by the entry's name, or
        // the number alone for the empty entry.
        const auto text = juce::String::formatted ("%02d ", inst + 1) + expected;
        EXPECT_EQ (c.instrumentLabel.getText(), text);
        EXPECT_EQ (c.topInstrumentLabel.getText(), text);
    }
    std::vector<std::string> names;
    // The device object's own instrument names are expected to carry the file name too.
    zarvo->collectInstrumentNames (names);
    EXPECT_EQ (names[(size_t) inst], "Kick_Long");
}

TEST_F (MainContent, LoadingAPatternWhoseSelectionIsBeyondItsCountSendsNothing)
{
    auto& c = *content;
    ASSERT_TRUE (settled());
    changeDeviceData ([] (_DATA_PATTERN_BODY& d) {
        // Index 2 is 8 instruments, and selection 20 lies past that ring.
        d.instrumentCount = 2;   // 8 instruments
        d.selectedInstrument = 20;
    });
    device->clearReceived();
    reload();
    pumpFor (100);

    for (auto& m : device->received())
        EXPECT_FALSE (m.isSysEx() && m.getSysExDataSize() > 4 && m.getSysExData()[4] == ZarvoSysex::selectInstrument)
            << "a refresh sends no selection";
    EXPECT_EQ (zarvo->patternRecord (zarvo->currentPattern).data.selectedInstrument, 20);
    EXPECT_EQ (deviceRecord().data.selectedInstrument, 20);
    // The screen shows the device's selection; the 8-instrument ring has no segment for it.
    EXPECT_TRUE (c.instrumentLabel.getText().startsWith ("21 "));
    EXPECT_EQ (c.ring.getCount(), 8);
    EXPECT_EQ (c.ring.getSelected(), -1);
}

TEST_F (MainContent, ASoundChosenOnTheDeviceStaysAfterTheRefresh)
{
    auto& c = *content;
    const int inst = zarvo->selectedInstrument();
    for (auto [kind, value, sound] : { std::tuple<int, int, int> { 0, 230, 230 }, { 1, 1, 540 } })
    {
        ASSERT_TRUE (zarvo->setOscillator (kind, value, true));
        ASSERT_TRUE (pumpUntil ([&] { return deviceRecord().data.instruments[inst].soundNumber.get() == sound; }));
        ASSERT_TRUE (pumpUntil ([&] {
            return zarvo->patternRecord (zarvo->currentPattern).data.instruments[inst].soundNumber.get() == sound;
        }));
        ASSERT_TRUE (settled());
        c.refreshAll();
        // Sounds below 539 are named from the waveform list; the other case expects the name
        // "Snare Tight".
        const auto name = sound < 539 ? waveformNames()[(size_t) sound] : juce::String ("Snare Tight");
        EXPECT_EQ (c.instrumentLabel.getText(), juce::String::formatted ("%02d ", inst + 1) + name);
    }
}

TEST_F (MainContent, APickWhoseLoadFailsIsStillThePatternTheWindowAndTheListShow)
{
    auto& c = *content;
    ASSERT_EQ (c.patternNumberLabel.getText(), "001");
    // The device takes the pick but answers busy to every request for a pattern after it.
    device->injectFault ({ ZarvoSysex::patternRequest, ZarvoEmulatorFault::Kind::answerStatus, 126, -1, 0 });
    ZarvoPatternListComponent list (*zarvo);

    // Row 60 is picked through the list. The pick is expected to be taken while the load that
    // follows fails.
    list.selectPatternRow (60);
    ASSERT_TRUE (pumpUntil ([&] { return list.getPendingPick() < 0; }, 30000));
    ASSERT_EQ (zarvo->currentPattern, 60) << "taken";
    ASSERT_FALSE (ZarvoTestSeam (*zarvo).isPatternLoaded (60)) << "its load failed";

    // The device object edits pattern 61 now: the window shows it, as the list does, and none of
    // its values, which nobody has seen.
    EXPECT_TRUE (pumpUntil ([&] { return c.patternNumberLabel.getText() == "061"; }));
    EXPECT_EQ (list.getHighlightedRow(), 60);
    for (auto* panel : c.panels)
        EXPECT_FALSE (panel->isEnabled()) << panel->getName();
    EXPECT_FALSE (c.ring.isEnabled());
    EXPECT_FALSE (c.tempoStepper.slider.isVisible());
    EXPECT_EQ (c.instrumentCountCombo.getText(), "");
}
