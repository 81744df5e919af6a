/*
 * Tests the insert-effect panel against an emulated device on a virtual MIDI bus. The fixture
 * fills the emulator's effect table, connects a Zarvo to it, then changes pattern 0 as though the
 * device had sent it, mostly to set which instruments hold the four insert slots. Each test drives
 * the panel's effect list, parameter lists and knobs with synchronous notifications. It then
 * checks the local pattern record, the pending edits, the upload count and the emulator's memory,
 * pumping messages until the link is at rest. QuietInsertPanel records the "all slots in use" text
 * instead of opening a modal message, so refusals can be checked without a window.
 */
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"
#include "PaintProbe.h"
#include "PanelTestSupport.h"
#include "RepaintRecorder.h"
#include "ZarvoColourIds.h"
#include "ZarvoInsertModuleComponent.h"
#include "ZarvoModModuleComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace
{
// Never opens the modal message; records it instead.
struct QuietInsertPanel : ZarvoInsertModuleComponent
{
    using ZarvoInsertModuleComponent::ZarvoInsertModuleComponent;
    // The texts pile up in call order, so a test can read the last one or count how many refusals
    // happened.
    void showAllSlotsInUse (const juce::String& text) override { alerts.add (text); }
    juce::StringArray alerts;
};

// These are the effect list's item ids. The device's type word is the id minus one, as every
// `type.set (x - 1)` below shows, so bitCrusher is type 0 and compressor is type 10. `off` is id
// 12 and has no type word of its own.
enum EffectId
{
    bitCrusher = 1,
    distortion,
    chorus,
    phaser,
    flanger,
    ringModulator,
    bandEq,
    talkFilter,
    subBass,
    pumper,
    compressor,
    off,
};

// The table holds 11 rows of 6 bytes, one row per type, each row three 16-bit words. Word k of a
// type sits at byte type * 6 + 2 * k, so chorus (type 2) keeps word 1 at byte 14. The same three
// words go into every row.
void fillEffectTable (std::array<uint8_t, 66>& table, std::array<uint16_t, 3> words)
{
    for (size_t type = 0; type < 11; ++type)
        for (size_t k = 0; k < 3; ++k)
            setU16 (table.data() + type * 6 + 2 * k, words[k]);
}

// The event is a single left-button click at the component's centre, with the component as both
// event and originating component, so a slider's own mouseDown and mouseUp accept it as a press on
// its thumb.
juce::MouseEvent mouseEventOn (juce::Component& c)
{
    const juce::Point<float> p (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, p, t, 1, false);
}

// Each test owns a fresh bus and emulator, and `zarvo` exists only after `connect` has run.
class InsertPanelTest : public ::testing::Test
{
protected:
    // Connects to the emulated device, whose effect table holds these words for every type.
    bool connect (std::array<uint16_t, 3> words = { 2, 3, 4 })
    {
        // The table is written before the Zarvo is made, so anything it reads from the device
        // while connecting already holds these words.
        emulated.withMemory ([&] (ZarvoEmulatorMemory& m) { fillEffectTable (m.effectTable, words); });
        zarvo = std::make_unique<Zarvo> (bus, fastTimings());
        // Connecting is not enough. The link must also be at rest, so that no transfer started by
        // the connection overlaps the test's own traffic.
        return pumpUntil ([&] { return zarvo->connectionState == ConnectionState::Connected; }) && linkAtRest (*zarvo);
    }

    // Returns a copy of pattern 0's data body. Each call reads the local record afresh, so a value
    // taken before an edit stays as it was.
    _DATA_PATTERN_BODY data() const { return zarvo->patternRecord (0).data; }
    // Pattern 0's data part as though the device had sent it changed by `change`.
    template <typename Change>
    void deviceSends (Change&& change)
    {
        // Only pattern 0 is ever changed, and the change goes in through deviceSent as if it had
        // come from the device, not as a local edit.
        deviceSent (*zarvo, 0, [&] (PatternRecord& r) { change (r.data); });
    }

    // Only the given (instrument, slot) pairs hold a slot; the selected instrument is given.
    void useSlots (std::initializer_list<std::pair<int, int>> users, int selected)
    {
        // Every instrument is cleared first, so slot holders left over from connection or from an
        // earlier call cannot remain.
        deviceSends ([&] (_DATA_PATTERN_BODY& d) {
            for (auto& e : d.instruments)
                e.insertEffectSlot = PatternLimits::noInsertEffect;
            for (auto [instrument, slot] : users)
                d.instruments[instrument].insertEffectSlot = (uint8_t) slot;
            d.selectedInstrument = (uint8_t) selected;
        });
    }

    // This counts uploads the emulator completed, not edits queued locally.
    int uploads() const { return emulated.observations().uploadsCompleted; }

    // The upload of the given number has arrived, the effect table has been asked for as often,
    // and the device is free again.
    bool uploadsSettle (int uploads, int effectRequests)
    {
        // All three conditions must hold in the same poll. `effectRequests` is the expected
        // running total of effect-table requests, not the number made since the call.
        return pumpUntil ([&] {
            return emulated.observations().uploadsCompleted == uploads
                   && emulated.countReceived (ZarvoSysex::sysexRequestEffects) == effectRequests && ! zarvo->isBusy();
        });
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    // The emulator is built from `*bus`, so `bus` must stay declared above it to be initialised
    // first.
    ZarvoEmulator emulated { *bus };
    std::unique_ptr<Zarvo> zarvo;
};
} // namespace

//==============================================================================
TEST_F (InsertPanelTest, ChoosingAnEffectTakesAFreeSlotUploadsPart3AndFetchesTheEffectTableAgain)
{
    ASSERT_TRUE (connect());
    // Instruments 2 and 5 hold slots 0 and 2, leaving slot 1 as the lowest free slot. Instrument 9
    // is selected and holds none.
    useSlots ({ { 2, 0 }, { 5, 2 } }, 9);
    QuietInsertPanel panel (*zarvo);
    panel.updateFromDevice();
    // Without a slot, the selected instrument's effect shows as off.
    ASSERT_EQ (panel.getEffectCombo().getSelectedId(), (int) off);

    // The device's values change; the panel must show them after its upload. The device keeps
    // the values the upload gave the chosen effect, here the slot's.
    std::array<uint8_t, 66> newTable {};
    // These words differ from connect's {2, 3, 4}, so the refreshed knobs can only show them if
    // the table was fetched again after the upload.
    fillEffectTable (newTable, { 40, 21, 60 });
    emulated.withMemory ([&] (ZarvoEmulatorMemory& m) { m.effectTable = newTable; });
    const uint16_t slotValues[] = { 33, 9, 70 };
    // Slot 1 already carries parameter words on the device side. The chosen effect is expected to
    // keep these and not the table's.
    deviceSends ([&] (_DATA_PATTERN_BODY& d) {
        for (size_t k = 0; k < 3; ++k)
            d.insertEffects[1].parameters[k].set (slotValues[k]);
    });
    // The expected table is the new one with chorus's row replaced by slot 1's words, matching
    // what the device keeps after the upload.
    for (size_t k = 0; k < 3; ++k)
        setU16 (newTable.data() + (chorus - 1) * 6 + 2 * k, slotValues[k]);
    // This is a baseline, because connecting may itself have asked for the effect table.
    const int requestsBefore = emulated.countReceived (ZarvoSysex::sysexRequestEffects);
    ChangeRecorder changes (*zarvo);

    panel.getEffectCombo().setSelectedId (chorus, juce::sendNotificationSync);

    EXPECT_EQ (data().instruments[9].insertEffectSlot, 1) << "the first slot no instrument holds";
    EXPECT_EQ (data().insertEffects[1].type.get(), chorus - 1);
    // One upload arrives, and exactly one more effect-table request follows it.
    ASSERT_TRUE (uploadsSettle (1, requestsBefore + 1));
    EXPECT_EQ (emulated.observations().lastAnnounce->part, (int) DataPart::InsertEffect);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo));
    // The change message follows the table's download.
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.states.empty(); })) << "a change message brings the refresh";
    // The change message comes only after the table download, so comparing here sees the fetched
    // table.
    EXPECT_EQ (zarvo->effectTypeTable(), newTable);

    panel.updateFromDevice();
    EXPECT_EQ (panel.getParamKnob (0).getValue(), 33);
    // Chorus's RATE knob runs from 1, so the stored word 9 is shown as 10.
    EXPECT_EQ (panel.getParamKnob (1).getValue(), 10) << "RATE shows the word + 1";
    EXPECT_EQ (panel.getParamKnob (2).getValue(), 70);
}

TEST_F (InsertPanelTest, KnobAndListUploadsCarryTheSlotsParametersAndFetchTheTableAgain)
{
    ASSERT_TRUE (connect());
    // Instrument 3 is selected and holds slot 2, so the panel's edits go to insertEffects[2].
    useSlots ({ { 3, 2 } }, 3);
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[2].type.set (phaser - 1); });
    QuietInsertPanel panel (*zarvo);
    panel.updateFromDevice();
    // The combo shows type 3 plus one, which is phaser's id.
    ASSERT_EQ (panel.getEffectCombo().getSelectedId(), (int) phaser);
    // This baseline is pre-incremented before each check, since every upload is expected to
    // trigger one more table request.
    int requests = emulated.countReceived (ZarvoSysex::sysexRequestEffects);

    // A list change goes out at once.
    panel.getParamCombo (1).setSelectedItemIndex (1, juce::sendNotificationSync);
    // A list stores the item index itself, so item 1 stores 1.
    EXPECT_EQ (data().insertEffects[2].parameters[1].get(), 1);
    ASSERT_TRUE (uploadsSettle (1, ++requests));
    EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo));

    // A knob move goes out at once.
    panel.getParamKnob (2).setValue (77, juce::sendNotificationSync);
    EXPECT_EQ (data().insertEffects[2].parameters[2].get(), 77);
    ASSERT_TRUE (uploadsSettle (2, ++requests));
    EXPECT_EQ (emulated.observations().lastAnnounce->part, (int) DataPart::InsertEffect);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo));
    // The table the upload fetched again holds what was uploaded: the knob stays where it was put.
    ASSERT_TRUE (pumpUntil ([&] { return getU16 (zarvo->effectTypeTable().data() + (phaser - 1) * 6 + 4) == 77; }));
    panel.updateFromDevice();
    EXPECT_EQ (panel.getParamKnob (2).getValue(), 77);

    // The moves of a drag, none waiting for the device: it ends holding the last one.
    for (double value : { 40.0, 20.0, 12.0 })
        panel.getParamKnob (2).setValue (value, juce::sendNotificationSync);
    // Uploads that were still pending must have drained before the device is compared with the
    // record.
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (data().insertEffects[2].parameters[2].get(), 12);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo));
    // If a table fetched earlier, after an intermediate upload, were the last one to arrive, this
    // word would not be 12.
    EXPECT_EQ (getU16 (zarvo->effectTypeTable().data() + (phaser - 1) * 6 + 4), 12) << "the table fetched after the last upload";
}

TEST_F (InsertPanelTest, EachEffectShowsItsControlsWithTheDevicesValues)
{
    // Every type's table row holds 2, 3 and 4, so each knob's shown value can be traced from these
    // words.
    ASSERT_TRUE (connect ({ 2, 3, 4 }));
    useSlots ({ { 0, 0 } }, 0);
    QuietInsertPanel panel (*zarvo);

    // For each knob: minimum, maximum, interval, value (unused when hidden). For each list:
    // item count and selected text ("" when hidden).
    struct Knob
    {
        bool visible;
        double minimum, maximum, interval, value;
    };
    struct Case
    {
        int id;
        Knob knobs[3];
        int listItems[2];
        const char* listText[2];
    };
    // The zero ranges of a hidden knob are never compared, because the loop skips hidden knobs.
    const Knob hidden { false, 0, 0, 0, 0 };
    // A knob shows its word plus its minimum, snapped to its interval. Bit crusher knob 0 runs
    // from 4, so word 2 shows 6. Band EQ runs from -12, so words 2, 3 and 4 show -10, -9 and -8.
    // Sub bass runs from 30 in steps of 10, so 30 + 2 = 32 snaps to 30. A list selects the item at
    // the word's index: phaser's first list starts at "1", so word 2 shows "3".
    const Case cases[] = {
        { bitCrusher, { { true, 4, 16, 1, 6 }, { true, 0, 50, 1, 3 }, { true, 0, 100, 1, 4 } }, { 0, 0 }, { "", "" } },
        { distortion, { { true, 0, 100, 1, 2 }, { true, 0, 100, 1, 3 }, { true, 0, 100, 1, 4 } }, { 0, 0 }, { "", "" } },
        { chorus, { { true, 0, 100, 1, 2 }, { true, 1, 50, 1, 4 }, { true, 0, 100, 1, 4 } }, { 0, 0 }, { "", "" } },
        { phaser, { hidden, hidden, { true, 0, 100, 1, 4 } }, { 78, 4 }, { "3", "INV 8" } },
        { flanger, { { true, 0, 100, 1, 2 }, hidden, { true, 0, 100, 1, 4 } }, { 0, 79 }, { "", "3" } },
        { ringModulator, { { true, 1, 50, 1, 3 }, { true, 0, 10, 1, 3 }, { true, 0, 100, 1, 4 } }, { 0, 0 }, { "", "" } },
        { bandEq, { { true, -12, 12, 0.1, -10 }, { true, -12, 12, 0.1, -9 }, { true, -12, 12, 0.1, -8 } }, { 0, 0 }, { "", "" } },
        { talkFilter, { { true, 0, 100, 1, 2 }, hidden, { true, 0, 100, 1, 4 } }, { 0, 4 }, { "", "oA" } },
        { subBass, { { true, 30, 250, 10, 30 }, { true, 0, 100, 1, 3 }, hidden }, { 0, 0 }, { "", "" } },
        { pumper, { { true, 0, 100, 1, 2 }, hidden, hidden }, { 0, 12 }, { "", "1/16 D" } },
        // The device's index 3 is past the two items: none shows.
        { compressor, { { true, 0, 10, 1, 2 }, hidden, { true, 0, 10, 1, 4 } }, { 0, 2 }, { "", "" } },
        { off, { hidden, hidden, hidden }, { 0, 0 }, { "", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The effect is selected without notification, and configureEffectControls is called
        // directly with the combo. The controls are laid out without going through the selection
        // path that edits the slot.
        panel.getEffectCombo().setSelectedId (c.id, juce::dontSendNotification);
        panel.configureEffectControls (&panel.getEffectCombo());
        for (int k = 0; k < 3; ++k)
        {
            auto& knob = panel.getParamKnob (k);
            EXPECT_EQ (knob.isVisible(), c.knobs[k].visible) << "knob " << k;
            if (! c.knobs[k].visible)
                continue;
            EXPECT_EQ (knob.getMinimum(), c.knobs[k].minimum) << "knob " << k;
            EXPECT_EQ (knob.getMaximum(), c.knobs[k].maximum) << "knob " << k;
            EXPECT_EQ (knob.getInterval(), c.knobs[k].interval) << "knob " << k;
            EXPECT_NEAR (knob.getValue(), c.knobs[k].value, 1e-9) << "knob " << k;
        }
        for (int k = 0; k < 2; ++k)
        {
            auto& list = panel.getParamCombo (k);
            // A list is expected visible exactly when the case gives it items. The zero counts
            // double as "hidden".
            const bool visible = c.listItems[k] > 0;
            EXPECT_EQ (list.isVisible(), visible) << "list " << k;
            if (! visible)
                continue;
            EXPECT_EQ (list.getNumItems(), c.listItems[k]) << "list " << k;
            EXPECT_EQ (list.getText(), c.listText[k]) << "list " << k;
        }
    }
    // Laying out all twelve effects must leave no edit queued.
    EXPECT_TRUE (zarvo->describePendingEdits().empty()) << "showing an effect edits nothing";
}

TEST_F (InsertPanelTest, KnobsStoreTheirValueMinusTheirMinimumTruncated)
{
    ASSERT_TRUE (connect());
    useSlots ({ { 4, 3 } }, 4);
    QuietInsertPanel panel (*zarvo);
    // Instrument 4 is selected and holds slot 3, so every knob move lands in insertEffects[3].
    const auto slot = [this] { return data().insertEffects[3]; };

    const struct
    {
        int id, knob;
        double value;
        int stored;
    } cases[] = {
        { bandEq, 0, 3.5, 15 },    // 3.5 dB + 12, truncated
        { bandEq, 2, -12, 0 },
        { bandEq, 1, 12, 24 },
        { subBass, 0, 250, 220 },
        { subBass, 0, 30, 0 },
        { talkFilter, 0, 50, 50 },
        { bitCrusher, 0, 16, 12 },
        { chorus, 1, 1, 0 },
        { ringModulator, 0, 50, 49 },
        { compressor, 2, 10, 10 },
    };
    int sent = uploads();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.id << " knob " << c.knob << " at " << c.value);
        // The type changes before the refresh, so the knob's range is the one for this case's
        // effect.
        deviceSends ([&] (_DATA_PATTERN_BODY& d) { d.insertEffects[3].type.set ((uint16_t) (c.id - 1)); });
        panel.updateFromDevice();
        // Start elsewhere so that the move is a change.
        auto& knob = panel.getParamKnob (c.knob);
        // The knob is first parked silently at the opposite end. If the target is the maximum it
        // goes to the minimum, otherwise to the maximum. The notified move then always changes the
        // value.
        knob.setValue (knob.getMaximum() == c.value ? knob.getMinimum() : knob.getMaximum(), juce::dontSendNotification);
        knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (slot().parameters[c.knob].get(), c.stored);
        ASSERT_TRUE (linkAtRest (*zarvo));
        // The running count proves that each case produced exactly one upload, not one per
        // setValue.
        EXPECT_EQ (uploads(), ++sent) << "one edit, one upload";
        EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo));
    }
}

TEST_F (InsertPanelTest, EveryKnobStoresTheWordItWasShown)
{
    // Per effect: for each knob, the device's words to show (its lowest, its next step, its
    // highest); an empty list for no knob.
    const struct
    {
        int id;
        // Each list holds the words to try for one knob. Talk filter's first knob adds 60 between
        // its lowest and highest. Band EQ's middle words 13 and 11 sit off the lowest step.
        std::vector<uint16_t> words[3];
    } cases[] = {
        { bitCrusher, { { 0, 1, 12 }, { 0, 1, 50 }, { 0, 1, 100 } } },
        { distortion, { { 0, 1, 100 }, { 0, 1, 100 }, { 0, 1, 100 } } },
        { chorus, { { 0, 1, 100 }, { 0, 1, 49 }, { 0, 1, 100 } } },
        { phaser, { {}, {}, { 0, 1, 100 } } },
        { flanger, { { 0, 1, 100 }, {}, { 0, 1, 100 } } },
        { ringModulator, { { 0, 1, 49 }, { 0, 1, 10 }, { 0, 1, 100 } } },
        { bandEq, { { 0, 1, 24 }, { 0, 13, 24 }, { 0, 11, 24 } } },
        { talkFilter, { { 0, 1, 60, 100 }, {}, { 0, 1, 100 } } },
        { subBass, { { 0, 10, 220 }, { 0, 1, 100 }, {} } },
        { pumper, { { 0, 1, 100 }, {}, {} } },
        { compressor, { { 0, 1, 10 }, {}, { 0, 1, 10 } } },
    };
    ASSERT_TRUE (connect());
    useSlots ({ { 4, 3 } }, 4);
    QuietInsertPanel panel (*zarvo);

    for (const auto& c : cases)
        for (int k = 0; k < 3; ++k)
            for (const auto word : c.words[k])
            {
                SCOPED_TRACE (::testing::Message() << c.id << " knob " << k << " word " << word);
                // The last case's uploads, and the table fetched after them, have come and gone.
                ASSERT_TRUE (linkAtRest (*zarvo));
                deviceSends ([&] (_DATA_PATTERN_BODY& d) { d.insertEffects[3].type.set ((uint16_t) (c.id - 1)); });
                // Only the knob under test gets the case's word; the other two words of the row
                // are 0.
                std::array<uint16_t, 3> words { 0, 0, 0 };
                words[(size_t) k] = word;
                emulated.withMemory ([&] (ZarvoEmulatorMemory& m) { fillEffectTable (m.effectTable, words); });
                // Asked again until the download was not skipped for a busy device.
                ASSERT_TRUE (pumpUntil ([&] {
                    // A request is made on every poll, and the poll keeps going until the table
                    // word at type * 6 + 2 * k equals the word. A request made while the device is
                    // busy does not count.
                    ZarvoTestSeam (*zarvo).requestEffects();
                    return getU16 (zarvo->effectTypeTable().data() + (size_t) (c.id - 1) * 6 + 2 * (size_t) k) == word;
                }));
                panel.updateFromDevice();
                auto& knob = panel.getParamKnob (k);
                ASSERT_TRUE (knob.isVisible());
                const double shown = knob.getValue();

                // The user leaves the knob where the device put it, after a move away and back.
                knob.setValue (shown == knob.getMinimum() ? knob.getMaximum() : knob.getMinimum(), juce::sendNotificationSync);
                knob.setValue (shown, juce::sendNotificationSync);
                // The word shown must come back unchanged. Word to value to word is a round trip
                // for every knob, including the snapped sub bass steps.
                EXPECT_EQ (data().insertEffects[3].parameters[k].get(), word);
            }
}

TEST_F (InsertPanelTest, ParameterListsStoreTheItemIndexAndSendOnlyWhenItChanges)
{
    // All table words are 0, and slot 0's parameters are zeroed too, so both lists start at index
    // 0.
    ASSERT_TRUE (connect ({ 0, 0, 0 }));
    useSlots ({ { 1, 0 } }, 1);
    QuietInsertPanel panel (*zarvo);
    const auto slot = [this] { return data().insertEffects[0]; };
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        for (auto& p : d.insertEffects[0].parameters)
            p.set (0);
        d.insertEffects[0].type.set (phaser - 1);
    });
    panel.updateFromDevice();
    auto& rateA = panel.getParamCombo (0);
    // Phaser's first list runs "1" to "50" at indices 0 to 49, then musical divisions from index
    // 50, for 78 items in all.
    const std::pair<int, const char*> itemsA[] = { { 0, "1" }, { 49, "50" }, { 50, "1/32" }, { 61, "1/4 x 4" }, { 62, "1/4 x 5" }, { 77, "1/4 x 20" } };
    for (auto [index, text] : itemsA)
        EXPECT_EQ (rateA.getItemText (index), text);

    rateA.setSelectedItemIndex (50, juce::sendNotificationSync);
    EXPECT_EQ (slot().parameters[0].get(), 50);
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 1);
    // The device's own user sets it to 3 meanwhile; the list still shows 50.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[0].parameters[0].set (3); });
    emulated.clearReceived();
    // Index 3 equals the word already in the record, so no edit is made. The comparison is with
    // the stored word, not with the list's previous selection.
    rateA.setSelectedItemIndex (3, juce::sendNotificationSync);
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 1) << "the stored index already";
    // Clearing first means even a stray request would show here.
    EXPECT_TRUE (emulated.received().empty());

    // Switching to flanger brings in its second list, which starts at "0". Every item sits one
    // index later than in phaser's first list, so "1/32" is index 51.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[0].type.set (flanger - 1); });
    panel.updateFromDevice();
    auto& rateB = panel.getParamCombo (1);
    const std::pair<int, const char*> itemsB[] = { { 0, "0" }, { 50, "50" }, { 51, "1/32" }, { 62, "1/4 x 4" }, { 78, "1/4 x 20" } };
    for (auto [index, text] : itemsB)
        EXPECT_EQ (rateB.getItemText (index), text);
    rateB.setSelectedItemIndex (51, juce::sendNotificationSync);
    EXPECT_EQ (slot().parameters[1].get(), 51);
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 2);
}

TEST_F (InsertPanelTest, AFifthInstrumentIsRefusedNamingTheInstrumentsThatHoldTheSlots)
{
    ASSERT_TRUE (connect());
    // All four slots are held by instruments 2, 5, 7 and 20, while the selected instrument 9 holds
    // none.
    useSlots ({ { 2, 0 }, { 5, 1 }, { 7, 2 }, { 20, 3 } }, 9);
    QuietInsertPanel panel (*zarvo);
    panel.updateFromDevice();
    const auto before = zarvo->patternRecord (0);

    // Choosing chorus and choosing off are both expected to raise the refusal when the selected
    // instrument has no slot.
    for (int id : { (int) chorus, (int) off })
    {
        SCOPED_TRACE (id);
        // A different id is selected silently first, so the notified selection is always a change.
        panel.getEffectCombo().setSelectedId (id == off ? chorus : bitCrusher, juce::dontSendNotification);
        panel.getEffectCombo().setSelectedId (id, juce::sendNotificationSync);
        ASSERT_FALSE (panel.alerts.isEmpty());
        // The instruments are named one-based, so indices 2, 5, 7 and 20 appear as 3, 6, 8 and 21.
        EXPECT_EQ (panel.alerts.strings.getLast(),
                   "4/4 Insert effects are in use. Please turn off Insert EFX on INST No. 3, 6, 8 or 21");
        EXPECT_EQ (panel.getEffectCombo().getSelectedId(), (int) off);
        const auto after = zarvo->patternRecord (0);
        // The whole pattern record is compared byte for byte with the copy taken before the first
        // attempt.
        EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0) << "nothing written";
        EXPECT_TRUE (zarvo->describePendingEdits().empty());
    }

    // An instrument that holds one of the four changes its effect in place.
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        // Instrument 5 holds slot 1. Selecting it means the change needs no free slot.
        d.selectedInstrument = 5;
        d.insertEffects[1].type.set (bitCrusher - 1);
    });
    panel.alerts.clear();
    panel.updateFromDevice();
    panel.getEffectCombo().setSelectedId (chorus, juce::sendNotificationSync);
    EXPECT_TRUE (panel.alerts.isEmpty());
    EXPECT_EQ (data().instruments[5].insertEffectSlot, 1);
    EXPECT_EQ (data().insertEffects[1].type.get(), chorus - 1);
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 1);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo));

    // With five holders in the set, which is sorted, the text ends with the four lowest,
    // one-based. Instrument 30 does not follow them.
    const std::set<int> many { 0, 4, 8, 11, 30 };
    EXPECT_TRUE (ZarvoInsertModuleComponent::allSlotsInUseText (many).endsWith ("No. 1, 5, 9 or 12"));
}

TEST_F (InsertPanelTest, AfterTheAlertThePanelIsDrawnAgainWithTheCaptionsOfOff)
{
    // While the alert is up the window draws itself, the panel with the captions of the effect
    // just chosen: whatever the panel asked to draw before the alert closed is done by then.
    struct PaintedDuringTheAlert : QuietInsertPanel
    {
        using QuietInsertPanel::QuietInsertPanel;
        void showAllSlotsInUse (const juce::String& text) override
        {
            QuietInsertPanel::showAllSlotsInUse (text);
            // This records which effect was selected while the alert was up, before the panel
            // resets the combo.
            captionsDuringAlert = getEffectCombo().getSelectedId();
            // Clearing the repaints here means only those asked for after the alert count as the
            // redraw.
            repaints->clear();
        }
        RepaintRecorder* repaints = nullptr;
        int captionsDuringAlert = 0;
    };

    ASSERT_TRUE (connect());
    useSlots ({ { 2, 0 }, { 5, 1 }, { 7, 2 }, { 20, 3 } }, 9);
    PaintedDuringTheAlert panel (*zarvo);
    // This is the panel's drawn size, which the caption strip rectangle below depends on.
    panel.setSize (118, 146);
    panel.updateFromDevice();
    // The recorder is attached after the refresh, so the refresh's own repaints are not part of
    // the record.
    panel.repaints = &RepaintRecorder::attach (panel);

    panel.getEffectCombo().setSelectedId (chorus, juce::sendNotificationSync);
    ASSERT_EQ (panel.alerts.size(), 1);
    ASSERT_EQ (panel.captionsDuringAlert, (int) chorus);
    ASSERT_EQ (panel.getEffectCombo().getSelectedId(), (int) off);

    // The strip of "DEPTH RATE MIX" must be drawn again, now without them.
    const juce::Rectangle<int> captions (1, 86, 116, 16);
    const auto& r = *panel.repaints;
    // Either a repaint of the whole panel or any single area covering the whole strip counts.
    const bool redrawn = r.whole > 0 || std::any_of (r.areas.begin(), r.areas.end(), [&] (auto a) { return a.contains (captions); });
    EXPECT_TRUE (redrawn);
}

TEST_F (InsertPanelTest, ChoosingOffReleasesTheSlotKeepsItsRecordAndTheCountDrops)
{
    ASSERT_TRUE (connect());
    // Only instrument 6 holds a slot, so the drawn count starts at one.
    useSlots ({ { 6, 2 } }, 6);
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.insertEffects[2].type.set (distortion - 1);
        for (int k = 0; k < 3; ++k)
            d.insertEffects[2].parameters[k].set ((uint16_t) (10 + k));
    });
    // This copy of slot 2 is taken before the panel exists. Releasing the slot must leave these
    // bytes as they were.
    const auto slotBefore = data().insertEffects[2];
    QuietInsertPanel panel (*zarvo);
    panel.setBounds (0, 0, 118, 146);
    panel.setColour (juce::Colour (0xff30c060));
    panel.updateFromDevice();

    // The count as the panel draws it: "n/4" in the panel colour.
    auto countArea = [&] (const juce::Image& image) { return image.getClippedImage ({ 90, 21, 20, 16 }); };
    // The reference paints the expected text with the same colour, font and box, so the pixels
    // match only if the panel drew that exact text there.
    auto expectedCount = [&] (const char* text) {
        return PaintProbe::paint (118, 146, [&] (juce::Graphics& g) {
            g.setColour (juce::Colour (0xff30c060));
            g.setFont (makeFont (15.0f));
            g.drawText (text, 90, 21, 20, 16, juce::Justification::centred);
        });
    };
    // The compare walks a's dimensions, and both clips come from same-size images.
    auto sameImage = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    auto paintPanel = [&] { return PaintProbe::paint (118, 146, [&] (juce::Graphics& g) { panel.paint (g); }); };

    EXPECT_TRUE (sameImage (countArea (paintPanel()), countArea (expectedCount ("1/4"))));

    panel.getEffectCombo().setSelectedId (off, juce::sendNotificationSync);
    // Off clears only the instrument's slot index; the slot's type and parameters stay.
    EXPECT_EQ (data().instruments[6].insertEffectSlot, PatternLimits::noInsertEffect);
    const auto slotAfter = data().insertEffects[2];
    EXPECT_EQ (std::memcmp (&slotBefore, &slotAfter, sizeof slotBefore), 0);
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 1);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, *zarvo)) << "the device released the slot too";
    EXPECT_FALSE (panel.getParamKnob (0).isVisible());
    // After the release no instrument holds a slot, so the count reads 0/4.
    EXPECT_TRUE (sameImage (countArea (paintPanel()), countArea (expectedCount ("0/4"))));
}

TEST_F (InsertPanelTest, WithoutASlotOrAnInstrumentNothingIsWrittenOrSent)
{
    ASSERT_TRUE (connect());
    // Instrument 0, selected, holds slot 0. Instruments 1 and 2 hold slots 1 and 2.
    useSlots ({ { 0, 0 }, { 1, 1 }, { 2, 2 } }, 0);
    QuietInsertPanel panel (*zarvo);
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[0].type.set (distortion - 1); });
    panel.updateFromDevice();

    // The instrument loses its slot behind the panel's back: moves write nothing.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.instruments[0].insertEffectSlot = PatternLimits::noInsertEffect; });
    const auto before = zarvo->patternRecord (0);
    const auto unchanged = [&] {
        const auto now = zarvo->patternRecord (0);
        return std::memcmp (&before, &now, sizeof before) == 0;
    };
    panel.getParamKnob (1).setValue (55, juce::sendNotificationSync);
    EXPECT_TRUE (unchanged());
    EXPECT_TRUE (zarvo->describePendingEdits().empty());

    // No current pattern: choosing an effect writes and sends nothing.
    zarvo->currentPattern = Zarvo::patternCount;
    panel.getEffectCombo().setSelectedId (chorus, juce::sendNotificationSync);
    panel.updateFromDevice();
    // The refresh without a record leaves the combo at off and does not keep chorus.
    EXPECT_EQ (panel.getEffectCombo().getSelectedId(), (int) off);
    // Pattern 0 is made current again, so the link and the checks below read the record they
    // expect.
    zarvo->currentPattern = 0;
    EXPECT_TRUE (unchanged());
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 0);
}

TEST_F (InsertPanelTest, ARefreshSendsNothingAndIsSkippedWhileAKnobIsDragged)
{
    // Knob 2's table word is 30, which the knob shows during the drag.
    ASSERT_TRUE (connect ({ 1, 2, 30 }));
    useSlots ({ { 8, 1 } }, 8);
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.insertEffects[1].type.set (phaser - 1);
        d.insertEffects[1].parameters[0].set (1);
        d.insertEffects[1].parameters[1].set (2);
    });
    QuietInsertPanel panel (*zarvo);
    // Clearing here means anything the refreshes sent would show.
    emulated.clearReceived();

    // Twice: the second refresh refills the lists, whose late reports match the slot.
    panel.updateFromDevice();
    panel.updateFromDevice();
    pumpFor (50);
    EXPECT_TRUE (emulated.received().empty());
    // Word 1 is index 1, which is item "2" in phaser's first list.
    EXPECT_EQ (panel.getParamCombo (0).getText(), "2");
    EXPECT_EQ (panel.getParamCombo (1).getText(), "INV 4");

    // While the mouse holds a knob, a refresh leaves every control alone.
    auto& knob = panel.getParamKnob (2);
    // The knob gets bounds so that the centred mouse event lands on its thumb and starts a drag.
    knob.setBounds (0, 0, 30, 40);
    knob.mouseDown (mouseEventOn (knob));
    ASSERT_GE (knob.getThumbBeingDragged(), 0);
    // The type changes to band EQ while the knob is held. A refresh that went through would switch
    // the effect and set the knob's range to -12..12.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[1].type.set (bandEq - 1); });
    panel.updateFromDevice();
    EXPECT_EQ (panel.getEffectCombo().getSelectedId(), (int) phaser);
    // The knob keeps phaser's word 30 and its 0 minimum.
    EXPECT_EQ (knob.getValue(), 30);
    EXPECT_EQ (knob.getMinimum(), 0);
    // Phaser is restored before release, so the record matches what the panel still shows when the
    // drag ends.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[1].type.set (phaser - 1); });
    knob.mouseUp (mouseEventOn (knob));
    EXPECT_LT (knob.getThumbBeingDragged(), 0);
    // A press and release that moved nothing is no edit.
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_TRUE (emulated.received().empty());
}

TEST_F (InsertPanelTest, RefillingAListEffectOnRefreshNeverWritesOrSends)
{
    // Talk filter's second list reads the table word 1, while the slot holds 3. A list refill that
    // wrote its selection back would change the slot.
    ASSERT_TRUE (connect ({ 5, 1, 0 }));
    useSlots ({ { 8, 1 } }, 8);
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.insertEffects[1].type.set (talkFilter - 1);
        d.insertEffects[1].parameters[1].set (3);
    });
    QuietInsertPanel panel (*zarvo);

    for (int refresh = 0; refresh < 3; ++refresh)
    {
        panel.updateFromDevice();
        pumpFor (20);   // the lists' own late notifications
    }
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    EXPECT_EQ (data().insertEffects[1].parameters[1].get(), 3) << "the slot keeps its word";

    // The next effect no longer uses the list: still nothing written.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.insertEffects[1].type.set (chorus - 1); });
    panel.updateFromDevice();
    pumpFor (20);
    EXPECT_EQ (data().insertEffects[1].parameters[1].get(), 3);
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 0);
}

TEST_F (InsertPanelTest, OutOfRangeDeviceValuesShowKnobsLimitedListsEmptyAndNeverIndexATable)
{
    // Every table word is 0xffff, far above any knob range or list length.
    ASSERT_TRUE (connect ({ 0xffff, 0xffff, 0xffff }));
    useSlots ({ { 0, 0 } }, 0);
    QuietInsertPanel panel (*zarvo);
    ZarvoModModuleComponent mod (*zarvo, 2);
    // The mod panel is linked so that it follows the insert effect's type.
    panel.setEffectModPanel (&mod);
    panel.setBounds (0, 0, 118, 146);
    const auto slot = [this] { return data().insertEffects[0]; };
    const auto deviceSendsType = [this] (uint16_t type) { deviceSends ([type] (_DATA_PATTERN_BODY& d) { d.insertEffects[0].type.set (type); }); };

    deviceSendsType (bitCrusher - 1);
    panel.updateFromDevice();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (panel.getParamKnob (k).getValue(), panel.getParamKnob (k).getMaximum());
    // A list shows no item for an index it does not have, and a choice then writes it.
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.insertEffects[0].type.set (phaser - 1);
        d.insertEffects[0].parameters[0].set (5);
    });
    panel.updateFromDevice();
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (panel.getParamCombo (k).getSelectedId(), 0) << k;
        // The slot holds 5, but the lists read the table's 0xffff, past every item. They show no
        // selection and empty text.
        EXPECT_EQ (panel.getParamCombo (k).getText(), "") << k;
    }
    pumpFor (20);   // the lists' own late notifications
    EXPECT_EQ (slot().parameters[0].get(), 5) << "the refresh writes nothing";
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    // List ids are indices plus one, so id 78 is index 77, which is stored.
    choose (panel.getParamCombo (0), 78);   // "1/4 x 20", the last item
    EXPECT_EQ (slot().parameters[0].get(), 77);
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 1);

    // Types the list does not have: no selection, no controls, no captions, nothing to modulate.
    for (uint16_t type : { 11, 12, 0x7fff, 0xffff })
    {
        SCOPED_TRACE (type);
        deviceSendsType (type);
        panel.updateFromDevice();
        EXPECT_EQ (panel.getEffectCombo().getSelectedId(), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE (panel.getParamKnob (k).isVisible());
        for (int k = 0; k < 2; ++k)
            EXPECT_FALSE (panel.getParamCombo (k).isVisible());
        // The linked mod panel gets no destination, and its source cannot be chosen.
        EXPECT_EQ (mod.getDestinationName(), "<NO MOD>");
        EXPECT_FALSE (mod.getSourceCombo().isEnabled());
        const auto image = PaintProbe::paint (118, 146, [&] (juce::Graphics& g) { panel.paint (g); });
        // No near-black pixels appear in the caption strip, so no caption was drawn for an unknown
        // type.
        EXPECT_EQ (PaintProbe::countPixels (image.getClippedImage ({ 2, 86, 114, 16 }), juce::Colours::black, 128, 60), 0);
    }
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    ASSERT_TRUE (linkAtRest (*zarvo));
    EXPECT_EQ (uploads(), 1);
}

TEST_F (InsertPanelTest, PaintDrawsTheCaptionStripAndTheEffectsCaptions)
{
    ASSERT_TRUE (connect());
    useSlots ({ { 0, 0 } }, 0);
    QuietInsertPanel panel (*zarvo);
    panel.setBounds (0, 0, 118, 146);
    const juce::Colour colour (0xffe04080);
    panel.setColour (colour);
    // Child 0 is expected to be the icon, tinted with the panel colour.
    EXPECT_EQ (panel.getChildComponent (0)->findColour (tintColourId), colour) << "the icon takes the panel colour";

    // The strip inside a 2-pixel margin is split into three captions of 38 pixels each.
    const int c = (118 - 4) / 3;
    const struct
    {
        int type;
        bool captions[3];
    } cases[] = {
        { bitCrusher - 1, { true, true, true } },
        { subBass - 1, { true, true, false } },
        { pumper - 1, { true, true, false } },
    };
    for (const auto& cs : cases)
    {
        SCOPED_TRACE (cs.type);
        deviceSends ([&] (_DATA_PATTERN_BODY& d) { d.insertEffects[0].type.set ((uint16_t) cs.type); });
        panel.updateFromDevice();
        const auto image = PaintProbe::paint (118, 146, [&] (juce::Graphics& g) { panel.paint (g); });
        // The strip's two corners, (1, 86) and (116, 101), are filled with the panel colour.
        EXPECT_EQ (image.getPixelAt (1, 86), colour);
        EXPECT_EQ (image.getPixelAt (116, 101), colour);
        for (int k = 0; k < 3; ++k)
        {
            const int dark = PaintProbe::countPixels (image.getClippedImage ({ k * c + 2, 86, c, 16 }), juce::Colours::black, 128, 60);
            EXPECT_EQ (dark > 0, cs.captions[k]) << "caption " << k;
        }
    }
}
