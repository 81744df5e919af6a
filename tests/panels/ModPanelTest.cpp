/*
 * Tests the modulation slot panels and their settings editor against an emulated device, checking
 * what each control writes into the selected instrument's entry of pattern 0 and that every write
 * is followed by an upload of the modulation part. The fixture connects, marks instrument
 * `selected` as current through a simulated device message, and counts completed uploads so
 * `expectUpload` and `expectNoUpload` can compare against the device's own tally. Each test drives
 * a panel or editor through its JUCE controls with synchronous notifications, then reads the
 * record back through `entry()`. `ProbeModPanel` and `QuietInsertPanel` replace UI side effects so
 * nothing opens on screen.
 */
#include "DeviceTestSupport.h"
#include "PaintProbe.h"
#include "PanelTestSupport.h"
#include "ZarvoInsertModuleComponent.h"
#include "ZarvoModModuleComponent.h"
#include "ZarvoModSettingsComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>

namespace
{
// Combo-box item IDs for the modulation source list. The record stores the ID minus one, so
// `offSource` stores 0 and `afterTouch` stores 4, as the first and fifth tests trace.
enum SourceId
{
    offSource = 1,
    lfo1 = 2,
    lfo2 = 3,
    envelope = 4,
    afterTouch = 5,
};

// Title an active slot shows for each destination index 0 to 5; an inactive slot shows
// "MODULATION" instead.
const char* const destinationNames[] = { "PITCH MOD", "LEVEL MOD", "RATE MOD", "FREQ MOD", "AMP MOD", "PAN MOD" };

// Keeps the editor it would open.
struct ProbeModPanel : ZarvoModModuleComponent
{
    using ZarvoModModuleComponent::ZarvoModModuleComponent;
    // Captures the editor the edit button would show, so a test can inspect its source,
    // destination and size.
    void showSettingsEditor (std::unique_ptr<ZarvoModSettingsComponent> editor) override { opened = std::move (editor); }
    std::unique_ptr<ZarvoModSettingsComponent> opened;
};

// Insert panel whose all-slots-in-use notice is a no-op, so configuring effects in a test shows
// nothing.
struct QuietInsertPanel : ZarvoInsertModuleComponent
{
    using ZarvoInsertModuleComponent::ZarvoInsertModuleComponent;
    void showAllSlotsInUse (const juce::String&) override {}
};

// Instrument index that every simulated device message marks as selected and that `entry()` reads.
constexpr uint8_t selected = 7;

class ModPanelTest : public EmulatedDeviceTest
{
protected:
    // Connects, waits until the link is idle, takes the current upload tally as the baseline, and
    // sends an unchanged record so instrument `selected` becomes the current one before any test
    // runs.
    void SetUp() override
    {
        makeDevice();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (atRest());
        uploads = device->observations().uploadsCompleted;
        deviceSends ([] (_INSTRUMENT_ENTRY&) {});
    }

    // Reads pattern 0 afresh on each call, so every check sees the latest write.
    _DATA_PATTERN_BODY data() const { return zarvo->patternRecord (0).data; }
    _INSTRUMENT_ENTRY entry() const { return data().instruments[selected]; }
    // The selected instrument's entry as though the device had sent it changed by `change`.
    template <typename Change>
    void deviceSends (Change&& change)
    {
        // Applies `change` as if the device had sent pattern 0, selecting instrument `selected` in
        // the same record.
        deviceSent (*zarvo, 0, [&] (PatternRecord& r) {
            r.data.selectedInstrument = selected;
            change (r.data.instruments[selected]);
        });
    }

    // The next upload has arrived with the modulation part and the device is free again.
    void expectUpload()
    {
        // Each expected upload raises the baseline by one, so two edits need two calls in order.
        ++uploads;
        // Waiting for `isBusy` to clear as well keeps the next edit from being queued behind this
        // upload.
        ASSERT_TRUE (pumpUntil ([&] { return device->observations().uploadsCompleted == uploads && ! zarvo->isBusy(); }))
            << "upload " << uploads;
        EXPECT_EQ (device->observations().lastAnnounce->part, (int) DataPart::Modulation);
    }
    // Nothing went out since the last upload looked at, nor waits to.
    void expectNoUpload()
    {
        // Checks nothing is in flight, the tally has not moved past the baseline, and no edit is
        // pending.
        ASSERT_TRUE (atRest());
        EXPECT_EQ (device->observations().uploadsCompleted, uploads);
        EXPECT_TRUE (zarvo->describePendingEdits().empty());
    }

    // Uploads counted so far; reset from the device when a burst of edits may coalesce into fewer
    // uploads.
    int uploads = 0;
};
} // namespace

//==============================================================================
TEST_F (ModPanelTest, EachSlotWritesItsSourceAndDepthUploadsPart8AndGoesInactiveWhenOff)
{
    // Every slot starts off (stored 0) with depth 100, which reads as a signed depth of 0.
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        for (int k = 0; k < 6; ++k)
        {
            e.modulationSources[k].set (0);
            e.modulationDepths[k].set (100);
        }
    });
    std::vector<std::unique_ptr<ZarvoModModuleComponent>> panels;
    for (int k = 0; k < 6; ++k)
    {
        // One panel per destination index, refreshed so each starts from the record.
        panels.push_back (std::make_unique<ZarvoModModuleComponent> (*zarvo, k));
        panels.back()->updateFromDevice();
    }

    // `depthKnob` differs by source because each editor lays out its knobs differently: LFOs put
    // depth on knob 1, the envelope on knob 3, after-touch on knob 0. The stored word is the
    // signed depth plus 100, so -37 stores 63 and 40 stores 140.
    const struct
    {
        int source, depthKnob;
        double depth;
        int stored;
    } cases[] = {
        { lfo1, 1, -100, 0 }, { lfo2, 1, 100, 200 }, { envelope, 3, -37, 63 },
        { afterTouch, 0, 40, 140 }, { lfo1, 1, 5, 105 }, { envelope, 3, 1, 101 },
    };
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        auto& panel = *panels[(size_t) k];
        const auto& c = cases[k];
        // Stored 0 shows as `offSource`, so each panel starts inactive.
        EXPECT_FALSE (panel.isActive());

        panel.getSourceCombo().setSelectedId (c.source, juce::sendNotificationSync);
        // The source word is the combo ID minus one, e.g. `envelope` (4) stores 3.
        EXPECT_EQ (entry().modulationSources[k].get(), c.source - 1);
        EXPECT_TRUE (panel.isActive());
        EXPECT_EQ (panel.getName(), destinationNames[k]);
        EXPECT_TRUE (panel.getEditButton().isVisible());
        ASSERT_NO_FATAL_FAILURE (expectUpload());

        auto editor = panel.makeSettingsEditor();
        editor->getKnob (c.depthKnob).setValue (c.depth, juce::sendNotificationSync);
        EXPECT_EQ (entry().modulationDepths[k].get(), c.stored);
        ASSERT_NO_FATAL_FAILURE (expectUpload());
    }
    EXPECT_TRUE (deviceHoldsDataPart (*device, *zarvo));

    // Turning every slot off again stores 0, restores the generic title and hides the edit button,
    // one upload each.
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        auto& panel = *panels[(size_t) k];
        panel.getSourceCombo().setSelectedId (offSource, juce::sendNotificationSync);
        EXPECT_EQ (entry().modulationSources[k].get(), 0);
        EXPECT_FALSE (panel.isActive());
        EXPECT_EQ (panel.getName(), "MODULATION");
        EXPECT_FALSE (panel.getEditButton().isVisible());
        ASSERT_NO_FATAL_FAILURE (expectUpload());
    }
    EXPECT_TRUE (deviceHoldsDataPart (*device, *zarvo));
}

TEST_F (ModPanelTest, TheSettingsEditorWritesTheLfoAndEnvelopeWordsAndUploadsPart8)
{
    // Wave 0 has no pulse width, so the width knob starts disabled.
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        e.lfo1.wave.set (0);   // Saw: no pulse width
        e.lfo2.wave.set (0);
        e.envelopeAttack.set (0);
        e.envelopeDecayRelease.set (0);
        e.envelopeSustain.set (0);
    });

    {
        ZarvoModSettingsComponent lfo (*zarvo, 1, lfo1);
        EXPECT_FALSE (lfo.getKnob (3).isEnabled());

        // Rate IDs are one above the stored rate: ID 101 stores 100.
        lfo.getRateCombo().setSelectedId (101, juce::sendNotificationSync);   // "1/32"
        EXPECT_EQ (lfo.getRateCombo().getText(), "1/32");
        EXPECT_EQ (entry().lfo1.rate.get(), 100);
        ASSERT_NO_FATAL_FAILURE (expectUpload());

        // Wave ID 3 stores 2, the pulse wave, which enables the width knob without a refresh.
        lfo.getWaveCombo().setSelectedId (3, juce::sendNotificationSync);   // "Pulse"
        EXPECT_EQ (entry().lfo1.wave.get(), 2);
        EXPECT_TRUE (lfo.getKnob (3).isEnabled()) << "WIDTH follows the wave at once";
        ASSERT_NO_FATAL_FAILURE (expectUpload());

        lfo.getKnob (3).setValue (99, juce::sendNotificationSync);
        // Width is stored one below the knob value: 99 stores 98.
        EXPECT_EQ (entry().lfo1.pulseWidth.get(), 98);
        ASSERT_NO_FATAL_FAILURE (expectUpload());
    }
    {
        ZarvoModSettingsComponent lfo (*zarvo, 4, lfo2);
        // The ends of the rate list: ID 128 stores 127 and ID 1 stores 0; item index 127 is the
        // text for ID 128.
        const std::pair<int, int> rates[] = { { 128, 127 }, { 1, 0 } };   // "1/4 x 20", "1"
        for (auto [id, stored] : rates)
        {
            lfo.getRateCombo().setSelectedId (id, juce::sendNotificationSync);
            EXPECT_EQ (entry().lfo2.rate.get(), stored);
            ASSERT_NO_FATAL_FAILURE (expectUpload());
        }
        EXPECT_EQ (lfo.getRateCombo().getItemText (127), "1/4 x 20");
        lfo.getWaveCombo().setSelectedId (3, juce::sendNotificationSync);
        ASSERT_NO_FATAL_FAILURE (expectUpload());
        lfo.getKnob (3).setValue (1, juce::sendNotificationSync);
        // The width knob's minimum of 1 stores 0.
        EXPECT_EQ (entry().lfo2.pulseWidth.get(), 0);
        ASSERT_NO_FATAL_FAILURE (expectUpload());
    }
    {
        ZarvoModSettingsComponent env (*zarvo, 2, envelope);
        // Envelope knobs 0 to 2 write their own words unchanged, traced with 10, 20 and 30.
        const std::pair<int, U16Field _INSTRUMENT_ENTRY::*> knobs[] = { { 0, &_INSTRUMENT_ENTRY::envelopeAttack },
                                                                       { 1, &_INSTRUMENT_ENTRY::envelopeDecayRelease },
                                                                       { 2, &_INSTRUMENT_ENTRY::envelopeSustain } };
        int value = 10;
        for (auto [knob, word] : knobs)
        {
            env.getKnob (knob).setValue (value, juce::sendNotificationSync);
            EXPECT_EQ ((entry().*word).get(), value);
            ASSERT_NO_FATAL_FAILURE (expectUpload());
            value += 10;
        }

        // A drag's moves, none waiting for the device: the last one is what the device holds.
        for (double sustain : { 60.0, 70.0, 77.0 })
            env.getKnob (2).setValue (sustain, juce::sendNotificationSync);
        // The record holds the last move at once; the number of uploads the burst caused is not
        // fixed, so the baseline is read back from the device rather than counted.
        EXPECT_EQ (entry().envelopeSustain.get(), 77);
        ASSERT_TRUE (atRest());
        uploads = device->observations().uploadsCompleted;
        // The emulator's own memory confirms the final value reached the device.
        EXPECT_EQ (device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data.instruments[selected].envelopeSustain.get(); }), 77);
    }
    EXPECT_TRUE (deviceHoldsDataPart (*device, *zarvo));
}

TEST_F (ModPanelTest, TheSettingsEditorShowsTheSourcesSettingsFromTheRecord)
{
    // Stored values chosen so each editor's display can be checked against its conversion rules.
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        e.lfo1.rate.set (7);
        e.lfo1.wave.set (3);            // Sin
        e.lfo1.pulseWidth.set (49);
        // A rate beyond the list leaves the rate combo with no selection, hence empty text.
        e.lfo2.rate.set (300);          // no such rate: none shows
        e.lfo2.wave.set (2);            // Pulse
        e.lfo2.pulseWidth.set (0);
        e.envelopeAttack.set (11);
        e.envelopeDecayRelease.set (22);
        e.envelopeSustain.set (33);
        // Depth word 40 on destination 3 reads as 40 - 100 = -60 in every editor below.
        e.modulationDepths[3].set (40); // depth -60
    });

    struct Knob
    {
        bool visible;
        double minimum, maximum, value;
        bool enabled;
    };
    // A knob expected hidden; its other fields are not checked.
    const Knob hidden { false, 0, 0, 0, true };
    const struct
    {
        int source;
        Knob knobs[4];
        const char* rate;   // null: the lists are hidden
        const char* wave;
    } cases[] = {
        { lfo1, { hidden, { true, -100, 100, -60, true }, hidden, { true, 1, 99, 50, false } }, "8", "Sin" },
        { lfo2, { hidden, { true, -100, 100, -60, true }, hidden, { true, 1, 99, 1, true } }, "", "Pulse" },
        { envelope,
          { { true, 0, 100, 11, true }, { true, 0, 100, 22, true }, { true, 0, 100, 33, true }, { true, -100, 100, -60, true } },
          nullptr, nullptr },
        // After-touch only deepens: the stored -60 shows as 0.
        { afterTouch, { { true, 0, 100, 0, true }, hidden, hidden, hidden }, nullptr, nullptr },
        { offSource, { hidden, hidden, hidden, hidden }, nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        // Every editor is built for destination 3, so all share the -60 depth.
        ZarvoModSettingsComponent editor (*zarvo, 3, c.source);
        EXPECT_EQ (editor.getName(), "MOD SETTINGS");
        for (int k = 0; k < 4; ++k)
        {
            auto& knob = editor.getKnob (k);
            EXPECT_EQ (knob.isVisible(), c.knobs[k].visible) << "knob " << k;
            if (! c.knobs[k].visible)
                continue;
            EXPECT_EQ (knob.getMinimum(), c.knobs[k].minimum) << "knob " << k;
            EXPECT_EQ (knob.getMaximum(), c.knobs[k].maximum) << "knob " << k;
            EXPECT_EQ (knob.getValue(), c.knobs[k].value) << "knob " << k;
            EXPECT_EQ (knob.isEnabled(), c.knobs[k].enabled) << "knob " << k;
        }
        EXPECT_EQ (editor.getRateCombo().isVisible(), c.rate != nullptr);
        EXPECT_EQ (editor.getWaveCombo().isVisible(), c.wave != nullptr);
        // Only LFO editors show the lists, so only they have texts to compare.
        if (c.rate != nullptr)
        {
            EXPECT_EQ (editor.getRateCombo().getText(), c.rate);
            EXPECT_EQ (editor.getWaveCombo().getText(), c.wave);
        }
    }

    // Without a selected instrument the editor shows nothing and writes nothing.
    zarvo->currentPattern = Zarvo::patternCount;
    ZarvoModSettingsComponent none (*zarvo, 3, envelope);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE (none.getKnob (k).isVisible());
    EXPECT_EQ (none.getModDepth(), 0.0);
    none.setModDepth (50);
    none.getKnob (0).setValue (50, juce::sendNotificationSync);
    // Pattern 0 is made current again before checking that its record did not change.
    zarvo->currentPattern = 0;
    EXPECT_EQ (entry().modulationDepths[3].get(), 40);
    EXPECT_EQ (entry().envelopeAttack.get(), 11);
    ASSERT_NO_FATAL_FAILURE (expectNoUpload());
}

TEST_F (ModPanelTest, TheThirdSlotIsNamedAfterTheInsertEffectAndDisabledWhereItHasNothingToModulate)
{
    // The insert panel renames and enables only the panel linked by `setEffectModPanel`, here
    // destination 2.
    QuietInsertPanel insert (*zarvo);
    ProbeModPanel rate (*zarvo, 2);
    ProbeModPanel pitch (*zarvo, 0);
    insert.setEffectModPanel (&rate);
    auto& effects = insert.getEffectCombo();
    // Selects an effect silently, then lets the insert panel reconfigure as if the combo had
    // changed.
    auto showEffect = [&] (int id) {
        effects.setSelectedId (id, juce::dontSendNotification);
        insert.configureEffectControls (&effects);
    };

    // Stored source 1 is LFO1, so the linked panel is active while effects change.
    deviceSends ([] (_INSTRUMENT_ENTRY& e) { e.modulationSources[2].set (1); });
    rate.updateFromDevice();
    const struct
    {
        int effect;
        const char* name;
        bool enabled;
    } cases[] = {
        { 7, "<NO MOD>", false },  { 1, "SAMPL MOD", true }, { 2, "GAIN MOD", true }, { 6, "FREQ MOD", true },
        { 8, "RATE MOD", true },   { 9, "<NO MOD>", false }, { 11, "<NO MOD>", false }, { 12, "<NO MOD>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.effect);
        showEffect (c.effect);
        EXPECT_EQ (rate.getName(), c.name);
        EXPECT_EQ (rate.getSourceCombo().isEnabled(), c.enabled);
        EXPECT_EQ (rate.getEditButton().isEnabled(), c.enabled);
    }
    // Renaming and disabling only change the panel; the stored source and the device are
    // untouched.
    EXPECT_EQ (entry().modulationSources[2].get(), 1) << "the stored source stays";
    ASSERT_NO_FATAL_FAILURE (expectNoUpload());

    // Only destination 2 listens to the effect.
    pitch.updateModCaption (&effects);
    // A panel for destination 0 keeps its own name whatever effect is selected.
    EXPECT_EQ (pitch.getDestinationName(), "PITCH MOD");

    // An inactive slot keeps its title and takes the new name when a source is chosen.
    rate.getSourceCombo().setSelectedId (offSource, juce::sendNotificationSync);
    ASSERT_NO_FATAL_FAILURE (expectUpload());
    showEffect (6);
    EXPECT_EQ (rate.getName(), "MODULATION");
    rate.getSourceCombo().setSelectedId (lfo2, juce::sendNotificationSync);
    EXPECT_EQ (rate.getName(), "FREQ MOD");
    ASSERT_NO_FATAL_FAILURE (expectUpload());

    // Refreshed while inactive onto an effect without modulation, then to a set source (the
    // main window's order): the edit button shows, but disabled.
    rate.getSourceCombo().setSelectedId (offSource, juce::dontSendNotification);
    rate.updateModCaption (&rate.getSourceCombo());
    showEffect (10);
    rate.updateFromDevice();
    EXPECT_EQ (rate.getName(), "<NO MOD>");
    EXPECT_TRUE (rate.getEditButton().isVisible());
    EXPECT_FALSE (rate.getEditButton().isEnabled());
}

TEST_F (ModPanelTest, ARefreshSetsTheSourceWithoutSendingAndShowsNoSourceForOneTheListLacks)
{
    const struct
    {
        uint16_t stored;
        // IDs the refresh should select: stored values with a list item show that item's ID; 9 and
        // 0xffff have none and show 0.
        int shown;   // 0: none, and the slot looks off
    } cases[] = { { 0, offSource }, { 3, envelope }, { 4, afterTouch }, { 9, 0 }, { 0xffff, 0 }, { 1, lfo1 } };
    deviceSends ([&] (_INSTRUMENT_ENTRY& e) {
        for (int k = 0; k < 6; ++k)
            e.modulationSources[k].set (cases[k].stored);
    });
    std::vector<std::unique_ptr<ProbeModPanel>> panels;
    for (int k = 0; k < 6; ++k)
        panels.push_back (std::make_unique<ProbeModPanel> (*zarvo, k));
    // Cleared so the later check sees only what the refreshes might send.
    device->clearReceived();

    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        auto& panel = *panels[(size_t) k];
        panel.updateFromDevice();
        EXPECT_EQ (panel.getSourceCombo().getSelectedId(), cases[k].shown);
        // Both 0 and `offSource` count as off, so only IDs above `offSource` make the slot active.
        const bool on = cases[k].shown > offSource;
        EXPECT_EQ (panel.isActive(), on);
        EXPECT_EQ (panel.getEditButton().isVisible(), on);
        EXPECT_EQ (panel.getName(), on ? destinationNames[k] : "MODULATION");
    }
    // Gives any queued send time to go out before checking that none did.
    pumpFor (30);
    EXPECT_TRUE (device->received().empty());
    EXPECT_EQ (entry().modulationSources[3].get(), 9) << "the refresh writes nothing";

    // A slot that shows no source takes after-touch when it is chosen.
    panels[3]->getSourceCombo().setSelectedId (afterTouch, juce::sendNotificationSync);
    EXPECT_EQ (entry().modulationSources[3].get(), 4);
    ASSERT_NO_FATAL_FAILURE (expectUpload());

    // No selected instrument: the refresh leaves the panel as it is, a choice writes nothing.
    deviceSends ([] (_INSTRUMENT_ENTRY& e) { e.modulationSources[1].set (0); });
    zarvo->currentPattern = Zarvo::patternCount;
    auto& panel = *panels[1];
    panel.updateFromDevice();
    // Still showing the envelope from the earlier refresh proves the refresh was skipped.
    EXPECT_EQ (panel.getSourceCombo().getSelectedId(), envelope);
    panel.getSourceCombo().setSelectedId (lfo1, juce::sendNotificationSync);
    zarvo->currentPattern = 0;
    EXPECT_EQ (entry().modulationSources[1].get(), 0);
    ASSERT_NO_FATAL_FAILURE (expectNoUpload());
}

TEST_F (ModPanelTest, TheEditButtonOpensTheEditorOfTheChosenSource)
{
    ProbeModPanel panel (*zarvo, 4);
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        e.modulationSources[4].set (3);
        // Stored source 3 is the envelope; depth 170 reads as 70 on the envelope editor's depth
        // knob 3.
        e.modulationDepths[4].set (170);
    });
    panel.updateFromDevice();

    // Calls the click handler directly; `ProbeModPanel` keeps the editor instead of showing it.
    panel.buttonClicked (&panel.getEditButton());
    ASSERT_NE (panel.opened, nullptr);
    EXPECT_EQ (panel.opened->getSource(), envelope);
    EXPECT_EQ (panel.opened->getDestination(), 4);
    // The editor opens at 189 by 88, the size the painting test also uses.
    EXPECT_EQ (panel.opened->getBounds().getWidth(), 189);
    EXPECT_EQ (panel.opened->getBounds().getHeight(), 88);
    EXPECT_EQ (panel.opened->getKnob (3).getValue(), 70);

    // Two slots on LFO1 share its settings: an edit in one editor shows in the other's next one.
    ZarvoModSettingsComponent first (*zarvo, 0, lfo1);
    first.getRateCombo().setSelectedId (42, juce::sendNotificationSync);
    ZarvoModSettingsComponent second (*zarvo, 5, lfo1);
    EXPECT_EQ (second.getRateCombo().getSelectedId(), 42);
}

TEST_F (ModPanelTest, PaintsTheFrameByStateAndTheEditorsCaptionsBySource)
{
    ProbeModPanel panel (*zarvo, 0);
    panel.setBounds (0, 0, 75, 43);
    const juce::Colour colour (0xff20a0f0);
    panel.setColour (colour);
    // Samples one pixel inside the title bar of a 75 by 43 panel.
    auto titleBar = [&] {
        return PaintProbe::paint (75, 43, [&] (juce::Graphics& g) { panel.paint (g); }).getPixelAt (3, 10);
    };
    // An inactive panel draws its title bar grey regardless of its colour; choosing a source
    // switches it to the set colour.
    EXPECT_EQ (titleBar(), juce::Colour (0xff66696d));
    panel.getSourceCombo().setSelectedId (lfo1, juce::sendNotificationSync);
    EXPECT_EQ (titleBar(), colour);

    const struct
    {
        int source;
        bool captions[4];
    } cases[] = {
        { lfo1, { true, true, true, true } },
        { envelope, { true, true, true, true } },
        { afterTouch, { true, false, false, false } },
        { offSource, { false, false, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        ZarvoModSettingsComponent editor (*zarvo, 0, c.source);
        editor.setSize (189, 88);
        const auto image = PaintProbe::paint (189, 88, [&] (juce::Graphics& g) { editor.paint (g); });
        EXPECT_EQ (image.getPixelAt (4, 9), juce::Colour (0xff66696d)) << "header";
        // Dark pixels in the top strip show the title was drawn.
        EXPECT_GT (PaintProbe::countPixels (image.getClippedImage ({ 1, 1, 187, 16 }), juce::Colours::black, 200, 40), 0) << "title";
        // The editor's width split into four caption columns of 47 pixels each, e.g. column 2
        // starts at x = 96.
        const int a = 189 / 4;
        for (int column = 0; column < 4; ++column)
        {
            const auto area = image.getClippedImage ({ column * a + 2, 20, a, 16 });
            EXPECT_EQ (PaintProbe::countPixels (area, juce::Colours::white, 128, 60) > 0, c.captions[column]) << "column " << column;
        }
    }
}
