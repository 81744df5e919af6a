/*
 * Tests the LED panel and its colour picker. The picker lays out 32 swatches in a grid, where a
 * mouse-up selects a swatch or clears a reselected one and broadcasts a change. The panel turns
 * the picker's choice into the selected instrument's LED colour byte, 96 plus the hue or 0 for
 * none, and tells its listeners. Its animation box writes the instrument's animation byte. Most
 * tests run on the PanelsOffline fixture and check changed offsets and pending edits. The last
 * test runs against the emulator and checks the uploads. LedProbe keeps the picker instead of
 * showing it, so tests can click it directly.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoLedPalette.h"
#include "ZarvoLedModuleComponent.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// Keeps the picker it would show in a call-out box.
struct LedProbe : ZarvoLedModuleComponent
{
    using ZarvoLedModuleComponent::ZarvoLedModuleComponent;
    // Ownership of the picker moves to the probe. A second button click replaces the previous one.
    void showPicker (std::unique_ptr<ZarvoColorPickerComponent> p) override { picker = std::move (p); }

    std::unique_ptr<ZarvoColorPickerComponent> picker;
};

// All recorders share one log, so the order in which several listeners are called shows in the
// entries.
struct Recorder : ZarvoLedModuleComponent::Listener
{
    explicit Recorder (std::vector<std::pair<Recorder*, int>>& l) : log (l) {}
    void ledColourChanged (int colourIndex) override
    {
        // The listener logs itself first, so onCall can remove listeners while the panel is still
        // walking them.
        log.emplace_back (this, colourIndex);
        if (onCall)
            onCall();
    }
    std::vector<std::pair<Recorder*, int>>& log;
    std::function<void()> onCall;
};

juce::Point<float> swatchCentre (int index)
{
    // The grid has a 6-pixel margin and a 24-pixel pitch (an 18-pixel swatch plus a 6-pixel gap);
    // 9 is half a swatch. Index 12 is column 4, row 1, so its centre is (111, 39).
    return { 6.0f + 24.0f * (float) (index % 8) + 9.0f, 6.0f + 24.0f * (float) (index / 8) + 9.0f };
}

// A mouse-up on the picker, then the change message delivered at once.
void releaseAt (ZarvoColorPickerComponent& picker, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    // The event carries no modifiers and a single click. Only the position matters to the picker.
    picker.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &picker, &picker, now, at, now, 1, false));
    // The picker's change is broadcast asynchronously. Dispatching here lets the panel and its
    // listeners act before the function returns.
    picker.dispatchPendingMessages();
}

// Instrument 4 is the selected one in every offline test, so each expected offset adds 4.
constexpr uint8_t selected = 4;

struct LedPanel : PanelsOffline
{
    LedPanel()
    {
        deviceSends ([] (_DATA_PATTERN_BODY& d) { d.selectedInstrument = selected; });
    }

    // Opens the picker from the colour button and picks at the given point.
    void pickAt (juce::Point<float> at)
    {
        // The click is simulated by calling the button listener directly, which is how the panel
        // is expected to open the picker.
        panel.buttonClicked (&panel.getColourButton());
        ASSERT_NE (panel.picker, nullptr);
        releaseAt (*panel.picker, at);
    }

    LedProbe panel { device };
    std::vector<std::pair<Recorder*, int>> log;
};
} // namespace

//==============================================================================
TEST_F (LedPanel, ThePickerLaysOutThirtyTwoSwatchesOfEighteenPixelsInEightColumnsAndFourRows)
{
    ZarvoColorPickerComponent picker;
    // 198 = 6 + 8 * 24 and 102 = 6 + 4 * 24, so the grid fills the picker with the margin on every
    // side.
    picker.setSize (198, 102);
    ASSERT_EQ (picker.getSwatches().size(), 32u);

    const std::pair<int, juce::Rectangle<float>> cases[] = {
        { 0, { 6, 6, 18, 18 } }, { 1, { 30, 6, 18, 18 } }, { 7, { 174, 6, 18, 18 } },
        { 8, { 6, 30, 18, 18 } }, { 31, { 174, 78, 18, 18 } },
    };
    // Swatch 31, in the last column and row, sits at (6 + 7 * 24, 6 + 3 * 24) = (174, 78).
    for (auto& [index, bounds] : cases)
        EXPECT_EQ (picker.getSwatches()[(size_t) index].getBounds(), bounds) << index;
}

TEST_F (LedPanel, APickerClickSelectsASwatchClearsTheSelectedOneAndIgnoresGapsAndMargins)
{
    ZarvoColorPickerComponent picker;
    picker.setSize (198, 102);
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    picker.addChangeListener (&counter);

    struct Step
    {
        juce::Point<float> at;
        int selection;
        int changes;
    } steps[] = {
        { swatchCentre (5), 5, 1 },
        { swatchCentre (12), 12, 2 },
        { { 27.0f, 15.0f }, 12, 2 },   // the gap between swatches 0 and 1
        { { 15.0f, 27.0f }, 12, 2 },   // the gap between rows
        { { 2.0f, 2.0f }, 12, 2 },     // the margin
        { swatchCentre (12), 32, 3 },  // the selected one again: no colour
        { swatchCentre (31), 31, 4 },
    };
    for (auto& s : steps)
    {
        releaseAt (picker, s.at);
        EXPECT_EQ (picker.getSelectedIndex(), s.selection) << s.at.toString();
        EXPECT_EQ (counter.changes, s.changes) << s.at.toString();
    }
    picker.removeChangeListener (&counter);
}

TEST_F (LedPanel, ThePickerPaintsThePaletteAndFramesOnlyASelectedHue)
{
    ZarvoColorPickerComponent picker;
    picker.setSize (198, 102);
    for (int index : { 5, 32 })
    {
        // Index 32 is the picker's "none" value, so the second pass paints with nothing selected.
        picker.setSelectedIndex (index);
        const auto image = PaintProbe::snapshot (picker);
        // The margin is painted with the background colour, not a swatch.
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff262626));
        for (int k : { 0, 5, 31 })
        {
            const auto c = swatchCentre (k);
            EXPECT_EQ (image.getPixelAt ((int) c.x, (int) c.y), ledPalette()[(size_t) k]) << k;
        }
        // The frame stands 4 pixels outside the swatch: swatch 5 spans x 126-144, y 6-24.
        const bool framed = PaintProbe::near (image.getPixelAt (135, 3), juce::Colours::white);
        EXPECT_EQ (framed, index == 5) << index;
        EXPECT_EQ (PaintProbe::countPixels (image, juce::Colours::white) > 0, index == 5) << index;
    }

    // After the loop the selection is 32. Out-of-range indices leave it there.
    for (int ignored : { -1, 33 })
    {
        picker.setSelectedIndex (ignored);
        EXPECT_EQ (picker.getSelectedIndex(), 32);
    }
}

TEST_F (LedPanel, ThePickerOpensOnTheInstrumentsStoredColour)
{
    struct Case
    {
        uint8_t stored;
        uint16_t sound;
        int shown;
    } cases[] = {
        { 101, 0, 5 },     // hue 5
        { 96, 0, 0 },
        { 127, 0, 31 },
        { 0, 0, 32 },      // no colour: no swatch framed
        { 50, 0, 32 },     // a byte that names no hue
        { 200, 0, 0 },     // above the hues
        { 101, 538, 32 },  // a silent instrument shows no colour whatever its byte
    };
    for (auto& c : cases)
    {
        deviceSends ([&] (_DATA_PATTERN_BODY& d) {
            d.ledColour[selected] = c.stored;
            d.instruments[selected].soundNumber.set (c.sound);
        });
        // The previous case's picker is dropped, so the assertion below sees a fresh one.
        panel.picker.reset();
        panel.buttonClicked (&panel.getColourButton());
        ASSERT_NE (panel.picker, nullptr);
        EXPECT_EQ (panel.picker->getSelectedIndex(), c.shown) << (int) c.stored;
        // Each opened picker has the size that fits the 8 by 4 grid.
        EXPECT_EQ (panel.picker->getWidth(), 198);
        EXPECT_EQ (panel.picker->getHeight(), 102);
    }
    EXPECT_TRUE (pending().empty()) << "opening the picker edits nothing";
}

TEST_F (LedPanel, APickStoresTheHueAsIndexPlus96OrNoColourAsZeroAsAnEditAndTellsTheListeners)
{
    Recorder listener (log);
    panel.addListener (&listener);

    // Each pick from the colour the one before left.
    struct Case
    {
        int swatch;
        uint8_t stored;
        int told;
    } cases[] = {
        { 5, 101, 5 },
        { 31, 127, 31 },
        { 0, 96, 0 },
        { 0, 0, 32 },   // the instrument's own colour clicked again: cleared
    };
    for (auto& c : cases)
    {
        const auto before = data();
        log.clear();

        pickAt (swatchCentre (c.swatch));

        EXPECT_EQ (data().ledColour[selected], c.stored) << c.swatch;
        // Only the instrument's own colour byte changes, and its edit belongs to the
        // instrument-settings part.
        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { DataPatternOffset::ledColour + selected }) << c.swatch;
        EXPECT_TRUE (edited (DataPatternOffset::ledColour + selected, 1, DataPart::InstrumentSettings)) << c.swatch;
        EXPECT_EQ (log, (std::vector<std::pair<Recorder*, int>> { { &listener, c.told } })) << c.swatch;
    }
    panel.removeListener (&listener);
}

TEST_F (LedPanel, ListenersAreToldLastRegisteredFirstOnceEachAndMayLeaveDuringTheCall)
{
    Recorder a (log), b (log), c (log);
    panel.addListener (&a);
    panel.addListener (&b);
    // Adding a listener twice or adding null must not produce a second or an empty call.
    panel.addListener (&a);        // already there
    panel.addListener (nullptr);   // ignored

    pickAt (swatchCentre (3));
    // b was added last and is told first. a is told once despite being added twice.
    EXPECT_EQ (log, (std::vector<std::pair<Recorder*, int>> { { &b, 3 }, { &a, 3 } }));

    // c, called first, takes itself and b away: the walk goes on with a.
    panel.addListener (&c);
    // Removing b and itself while being called must not stop the walk from reaching a, or call the
    // removed b.
    c.onCall = [&] {
        panel.removeListener (&b);
        panel.removeListener (&c);
    };
    log.clear();
    releaseAt (*panel.picker, swatchCentre (9));
    EXPECT_EQ (log, (std::vector<std::pair<Recorder*, int>> { { &c, 9 }, { &a, 9 } }));

    panel.removeListener (&a);
    log.clear();
    // With every listener gone, a pick tells no one.
    releaseAt (*panel.picker, swatchCentre (10));
    EXPECT_TRUE (log.empty());
}

TEST_F (LedPanel, TheAnimationBoxIsAnEditOfTheSelectedInstrumentsByte)
{
    // Starting from 77 makes each stored value's change visible.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.ledAnimation[selected] = 77; });
    // The animation byte is the box id minus one.
    const std::pair<int, uint8_t> choices[] = { { 1, 0 }, { 3, 2 }, { 6, 5 } };   // OFF, FIREWORK, RAINBOW
    for (auto [id, stored] : choices)
    {
        const auto before = data();
        // Clearing the box silently first makes each notified selection a change, even if it
        // repeats an id.
        panel.getAnimationBox().setSelectedId (0, juce::dontSendNotification);
        panel.getAnimationBox().setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (data().ledAnimation[selected], stored) << id;
        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { DataPatternOffset::ledAnimation + selected });
        EXPECT_TRUE (edited (DataPatternOffset::ledAnimation + selected, 1, DataPart::InstrumentSettings)) << id;
    }
}

TEST_F (LedPanel, TheAnimationBoxShowsStoredBytesWithinItsList)
{
    // Bytes from 6 up are past the box's list, so it shows no text.
    const std::pair<uint8_t, juce::String> stored[] = { { 0, "OFF" }, { 5, "RAINBOW" }, { 6, "" }, { 255, "" } };
    for (auto& [byte, text] : stored)
    {
        deviceSends ([byte = byte] (_DATA_PATTERN_BODY& d) { d.ledAnimation[selected] = byte; });
        panel.updateFromDevice();
        EXPECT_EQ (panel.getAnimationBox().getText(), text) << (int) byte;
    }
    EXPECT_TRUE (pending().empty()) << "a refresh edits nothing";
}

TEST_F (LedPanel, InstrumentThirtyTwoHasNoLedEntrySoTheControlsAreOffAndNothingIsWritten)
{
    Recorder listener (log);
    panel.addListener (&listener);

    // A picker opened for instrument 4; the selection then moves to instrument 32.
    panel.buttonClicked (&panel.getColourButton());
    // The picker is moved out so it outlives the selection change, and a pick can be made on it
    // afterwards.
    auto picker = std::move (panel.picker);
    ASSERT_NE (picker, nullptr);

    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.selectedInstrument = 32;
        // These are the bytes an index of 32 would reach in the colour and animation arrays, per
        // the offsets noted. Setting them to items the box has shows whether they are read.
        d.ledAnimation[0] = 3;   // byte 4912 + 32
        d.variation[0] = 1;      // byte 4944 + 32
    });
    panel.updateFromDevice();
    EXPECT_FALSE (panel.getColourButton().isEnabled());
    EXPECT_FALSE (panel.getAnimationBox().isEnabled());
    // The disabled box shows no selection, not the neighbouring bytes.
    EXPECT_EQ (panel.getAnimationBox().getSelectedId(), 0);

    const auto before = data();
    panel.buttonClicked (&panel.getColourButton());
    EXPECT_EQ (panel.picker, nullptr) << "no picker for instrument 32";
    // A release on the picker opened for instrument 4 must not write to instrument 32's neighbours
    // or call listeners.
    releaseAt (*picker, swatchCentre (7));
    panel.getAnimationBox().setSelectedId (6, juce::sendNotificationSync);

    EXPECT_TRUE (changedOffsets (before, data()).empty());
    EXPECT_TRUE (pending().empty());
    EXPECT_TRUE (log.empty());

    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.selectedInstrument = selected;
        d.ledAnimation[selected] = 1;
    });
    panel.updateFromDevice();
    EXPECT_TRUE (panel.getColourButton().isEnabled());
    EXPECT_TRUE (panel.getAnimationBox().isEnabled());
    // Back on instrument 4, the controls are enabled again, and byte 1 shows its item.
    EXPECT_EQ (panel.getAnimationBox().getText(), "MOIRE");
    panel.removeListener (&listener);
}

TEST_F (LedPanel, WithoutACurrentRecordAPickOnlyTellsTheListenersAndTheAnimationIsLeftAlone)
{
    Recorder listener (log);
    panel.addListener (&listener);
    panel.buttonClicked (&panel.getColourButton());
    ASSERT_NE (panel.picker, nullptr);

    panel.getAnimationBox().setSelectedId (4, juce::dontSendNotification);
    // With patternCount as the current pattern there is no record to read or edit.
    device.currentPattern = Zarvo::patternCount;

    releaseAt (*panel.picker, swatchCentre (2));
    panel.getAnimationBox().setSelectedId (6, juce::sendNotificationSync);
    panel.updateFromDevice();

    EXPECT_TRUE (pending().empty());
    EXPECT_EQ (log, (std::vector<std::pair<Recorder*, int>> { { &listener, 2 } }));
    // The box keeps the notified selection of 6, because a refresh with nothing to read leaves it
    // alone.
    EXPECT_EQ (panel.getAnimationBox().getSelectedId(), 6) << "a refresh without a record changes nothing";
    panel.removeListener (&listener);
}

TEST_F (LedPanel, APickerStillOpenWhenThePanelGoesAwayNoLongerCallsIt)
{
    auto other = std::make_unique<LedProbe> (device);
    other->buttonClicked (&other->getColourButton());
    auto picker = std::move (other->picker);
    ASSERT_NE (picker, nullptr);
    // The panel is destroyed while its picker stays alive.
    other.reset();

    const auto before = data();
    releaseAt (*picker, swatchCentre (6));   // would reach the destroyed panel
    // The picker still handles the click itself. Only the call back into the panel is gone.
    EXPECT_EQ (picker->getSelectedIndex(), 6);
    EXPECT_TRUE (changedOffsets (before, data()).empty());
}

TEST_F (LedPanel, PaintsTheCaptionsAndShowsThePanelColourOnTheColourButton)
{
    panel.setBounds (0, 0, 97, 52);
    const juce::Colour colour (0xff00c060);
    panel.setColour (colour);

    const auto image = PaintProbe::paint (97, 52, [&] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_EQ (image.getPixelAt (3, 10), colour) << "title bar";
    const juce::Colour caption (0xff555555);
    // Two captions share the width inside the 2-pixel margins, 46 pixels each.
    const int c = (97 - 4) / 2;
    EXPECT_GT (PaintProbe::countPixels (image.getClippedImage ({ 2, 20, c, 16 }), caption, 128, 40), 0) << "COLOR";
    EXPECT_GT (PaintProbe::countPixels (image.getClippedImage ({ c + 2, 20, c, 16 }), caption, 128, 40), 0) << "ANIMATION";

    const auto button = PaintProbe::snapshot (panel.getColourButton());
    // The colour button shows the panel colour near its corner.
    EXPECT_TRUE (PaintProbe::near (button.getPixelAt (6, 6), colour));
}

//==============================================================================
TEST (LedPanelOnTheDevice, APickedColourIsUploadedWithTheInstrumentSettingsPartAndARefreshSendsNothing)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator emulated (*bus);
    Zarvo zarvo (bus, fastTimings());
    ASSERT_TRUE (pumpUntil ([&] { return zarvo.connectionState == ConnectionState::Connected; }));

    LedProbe panel (zarvo);
    std::vector<std::pair<Recorder*, int>> log;
    Recorder listener (log);
    panel.addListener (&listener);

    // The instrument starts with sound 0 and no colour, so the first pick stores 96 + 5.
    deviceSent (zarvo, 0, [] (PatternRecord& r) {
        r.data.selectedInstrument = selected;
        r.data.instruments[selected].soundNumber.set (0);
        r.data.ledColour[selected] = 0;
    });
    const auto devicePart = [&] { return emulated.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data; }); };
    const auto uploaded = [&] (int n) {
        // An upload counts only once the device is free again, so the next step never overlaps it.
        return pumpUntil ([&] { return emulated.observations().uploadsCompleted == n && ! zarvo.isBusy(); });
    };

    panel.buttonClicked (&panel.getColourButton());
    ASSERT_NE (panel.picker, nullptr);
    releaseAt (*panel.picker, swatchCentre (5));
    ASSERT_TRUE (uploaded (1));
    // Both colour and animation edits are announced as part 10 for the selected instrument.
    EXPECT_EQ (emulated.observations().lastAnnounce->part, 10);
    EXPECT_EQ (emulated.observations().lastAnnounce->instrument, selected);
    EXPECT_EQ (devicePart().ledColour[selected], 101);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, zarvo)) << "the device holds the editor's data part";
    EXPECT_EQ (log, (std::vector<std::pair<Recorder*, int>> { { &listener, 5 } }));

    panel.getAnimationBox().setSelectedId (6, juce::sendNotificationSync);
    ASSERT_TRUE (uploaded (2));
    EXPECT_EQ (emulated.observations().lastAnnounce->part, 10);
    // The animation box's id 6 arrives on the device as byte 5.
    EXPECT_EQ (devicePart().ledAnimation[selected], 5);

    // The picker still selects hue 5, so releasing on it again clears to byte 0, and listeners are
    // told 32.
    releaseAt (*panel.picker, swatchCentre (5));   // the same hue again: no colour
    ASSERT_TRUE (uploaded (3));
    EXPECT_EQ (devicePart().ledColour[selected], 0);
    EXPECT_EQ (log.back(), std::make_pair (&listener, 32));

    emulated.clearReceived();
    panel.updateFromDevice();
    pumpFor (50);
    EXPECT_TRUE (emulated.received().empty());
    // The refresh shows the uploaded byte 5 as its item and sends nothing.
    EXPECT_EQ (panel.getAnimationBox().getText(), "RAINBOW");
    panel.removeListener (&listener);
}
