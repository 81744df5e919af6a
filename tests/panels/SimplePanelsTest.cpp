/*
 * Checks the five simple module panels against a Zarvo device object. Moving a control must write
 * one word of the selected instrument entry and queue one edit and one announcement. A refresh
 * from the device must show each stored word, limited to its control, without sending anything.
 * Other tests check how the knobs word their values and how the panels, the filter curve and the
 * envelope graph paint. PanelSet builds all five panels on one device object at fixed sizes.
 * rowsOf pairs each control with its offset, value, stored word and text, and operate and
 * shownText drive and read a control of either kind.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoAmpModuleComponent.h"
#include "ZarvoEffectModuleComponent.h"
#include "ZarvoFilterModuleComponent.h"
#include "ZarvoNoiseModuleComponent.h"
#include "ZarvoOutputModuleComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// The five panels at the sizes the main window gives them.
struct PanelSet
{
    // Every panel shares the one device object. The widths and heights set here are also the image
    // sizes the painting tests draw into, such as 118 by 146 for the filter panel.
    explicit PanelSet (Zarvo& z) : noise (z), filter (z), amp (z), output (z), effect (z)
    {
        noise.setBounds (0, 0, 75, 117);
        filter.setBounds (0, 0, 118, 146);
        amp.setBounds (0, 0, 118, 146);
        output.setBounds (0, 0, 97, 88);
        effect.setBounds (0, 0, 97, 88);
    }
    // The order is fixed as noise, filter, amp, output, effect; tests use it to refresh or paint
    // every panel in turn.
    std::vector<ZarvoSimpleModuleComponent*> all() { return { &noise, &filter, &amp, &output, &effect }; }

    ZarvoNoiseModuleComponent noise;
    ZarvoFilterModuleComponent filter;
    ZarvoAmpModuleComponent amp;
    ZarvoOutputModuleComponent output;
    ZarvoEffectModuleComponent effect;
};

// One control of a panel and what the device keeps for it: the byte offset of its word in the
// instrument entry, a value to set (an item id for a box), the word that value is stored as,
// and the text the control then shows ("" where the test does not look).
struct Row
{
    const char* name;
    // The panel whose part id a change of this control is expected to announce.
    ZarvoSimpleModuleComponent* panel;
    // Exactly one of slider and box is set in every row of rowsOf; shownText and operate take the
    // slider whenever it is not null.
    juce::Slider* slider;
    juce::ComboBox* box;
    size_t offset;
    double value;
    uint16_t word;
    juce::String text;
};

// Gives thirteen rows, one per control. A box stores its item id less one, so noise type id 2
// becomes word 1 and shows "Pink". The pan knob stores its value plus 100, so -37 becomes word 63
// and shows "37L". The filter frequency word is a table step, so 59 shows "1.16kHz".
std::vector<Row> rowsOf (PanelSet& p)
{
    return {
        { "noise type", &p.noise, nullptr, &p.noise.getTypeBox(), 30, 2, 1, "Pink" },
        { "noise level", &p.noise, &p.noise.getLevelKnob(), nullptr, 32, 42, 42, "42" },
        { "filter type", &p.filter, nullptr, &p.filter.getTypeBox(), 34, 6, 5, "24 dB HPF" },
        { "filter freq", &p.filter, &p.filter.getFreqKnob(), nullptr, 36, 59, 59, "1.16kHz" },
        { "filter res", &p.filter, &p.filter.getResKnob(), nullptr, 38, 13, 13, "13" },
        { "filter level", &p.filter, &p.filter.getLevelKnob(), nullptr, 40, 99, 99, "99" },
        { "amp attack", &p.amp, &p.amp.getAttackKnob(), nullptr, 42, 10, 10, "10" },
        { "amp dec-rel", &p.amp, &p.amp.getDecayReleaseKnob(), nullptr, 44, 20, 20, "20" },
        { "amp sustain", &p.amp, &p.amp.getSustainKnob(), nullptr, 46, 30, 30, "30" },
        { "output pan", &p.output, &p.output.getPanKnob(), nullptr, 50, -37, 63, "37L" },
        { "output level", &p.output, &p.output.getLevelSlider(), nullptr, 52, 55, 55, "55" },
        { "effect delay", &p.effect, &p.effect.getDelayKnob(), nullptr, 54, 66, 66, "66" },
        { "effect reverb", &p.effect, &p.effect.getReverbKnob(), nullptr, 56, 77, 77, "77" },
    };
}

// What a slider's value box shows.
juce::String shownText (juce::Slider& slider)
{
    // Returns the text of the first Label among the slider's children, taken as its value box. A
    // slider without one gives the marker text, which no expected text in these tests equals.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return "<no value box>";
}

// The bounds of the pixels of one colour.
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour colour)
{
    // Starts empty, so the first matching pixel becomes a 1 by 1 rectangle and each later one
    // widens it by union; with no match the result stays empty.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= 200 && PaintProbe::near (image.getPixelAt (x, y).withAlpha (colour.getAlpha()), colour, 10))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

// A box has no value box, so the box's own text, the name of its selected item, is read instead.
juce::String shownText (const Row& row) { return row.slider != nullptr ? shownText (*row.slider) : row.box->getText(); }

// Synchronous notification runs the control's listeners before this returns, so the record and
// pending edits can be checked straight after. A box value is cast to int and used as an item id.
void operate (const Row& row, double value)
{
    if (row.slider != nullptr)
        row.slider->setValue (value, juce::sendNotificationSync);
    else
        row.box->setSelectedId ((int) value, juce::sendNotificationSync);
}

// Panels on a device object without a device: their edits wait in the copy.
struct SimplePanels : PanelsOffline
{
    // The base is constructed before this member, so the device object it names already exists
    // when the panels attach to it.
    PanelSet panels { device };
};

// Panels on a device object connected to the emulated device, which holds varied content.
struct SimplePanelsOnDevice : PanelsOnDevice
{
    // Builds the panels on zarvo, the connected device object; device is what the tests question
    // for received messages and announcements.
    void makePanels() override { panels = std::make_unique<PanelSet> (*zarvo); }
    void dropPanels() override { panels.reset(); }

    std::unique_ptr<PanelSet> panels;
};
} // namespace

//==============================================================================
// Writing and sending

TEST (SimplePanelsOffline, EachChangeIsOneEditOfItsWordDueAtOnceAnnouncedAsItsPanelsPart)
{
    // 13 is the number of rows rowsOf gives. A fresh device object per row keeps each control's
    // edit from mixing with another's.
    for (size_t i = 0; i < 13; ++i)
    {
        // A device object of its own per control: the control's edit is the only one.
        Zarvo device { std::make_shared<VirtualMidiBus>(), ZarvoTimings {} };
        // Gives pattern 0 a record through the support helper, with an edit lambda that changes
        // nothing.
        deviceSent (device, 0, [] (PatternRecord&) {});
        PanelSet panels { device };
        const auto row = rowsOf (panels)[i];
        SCOPED_TRACE (row.name);
        // Copies the record data before the change, so every changed byte can be listed
        // afterwards.
        const auto before = device.patternRecord (0).data;

        operate (row, row.value);

        const auto after = device.patternRecord (0).data;
        const auto at = DataPatternOffset::instruments + row.offset;   // instrument 0 is selected
        EXPECT_EQ (getU16 (bytesOf (after) + at), row.word);
        // Only the two bytes of the control's word may differ; any other changed offset is
        // printed.
        for (auto changed : changedOffsets (before, after))
            EXPECT_TRUE (changed == at || changed == at + 1) << changed;
        // The pending edit of data part 0 must be a single two-byte field at the word's offset,
        // not the whole entry.
        EXPECT_EQ (pendingFields (device, PartRef::data (0)), (std::vector<EditedPart::Field> { { at, 2 } }));
        // The announcement due must name the part id of the panel the control sits on.
        EXPECT_EQ (dueAnnounce (device, PartRef::data (0)), std::optional<int> (row.panel->getPartId()));
    }
}

TEST_F (SimplePanelsOnDevice, ADragOnAKnobEndsWithTheDeviceHoldingItsLastValue)
{
    auto& attack = panels->amp.getAttackKnob();
    // Four synchronous changes in a row, as a drag gives them. The last value, 25, is lower than
    // the one before it, so the device must end on the last value, not the highest.
    for (double value : { 10.0, 20.0, 30.0, 25.0 })
        attack.setValue (value, juce::sendNotificationSync);
    // Must hold before the other checks, so the sending set off by the changes has ended.
    ASSERT_TRUE (atRest());
    EXPECT_EQ (device->observations().lastAnnounce->part, 5);
    // Offset 42 is the amp attack word, as in rowsOf.
    EXPECT_EQ (getU16 (deviceEntry().data() + 42), 25);
    EXPECT_TRUE (deviceHoldsDataPart (*device, *zarvo));
}

TEST_F (SimplePanels, WithoutASelectedEntryControlsWriteNothingSendNothingAndRefreshNothing)
{
    const auto rows = rowsOf (panels);
    const auto before = device.patternRecord (0);
    // Pattern 400 has no record in the store, so no instrument entry is selected.
    device.currentPattern = 400;   // outside the store: no entry

    for (const auto& row : rows)
    {
        operate (row, row.value);
        // With no entry, the control still takes the new value and shows it.
        EXPECT_EQ (shownText (row), row.text) << row.name << ": the control still moves";
    }
    // A refresh with no entry leaves each control as it is rather than resetting it.
    for (auto* panel : panels.all())
        panel->updateFromDevice();
    for (const auto& row : rows)
        EXPECT_EQ (shownText (row), row.text) << row.name << ": the refresh left it";

    const auto after = device.patternRecord (0);
    // Compares the whole record byte for byte.
    EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0);
    EXPECT_TRUE (device.describePendingEdits().empty());
}

//==============================================================================
// Refreshing from the device

TEST_F (SimplePanelsOnDevice, UpdateFromDeviceShowsEveryWordLimitedToItsControlAndSendsNothing)
{
    // Each case lists words to write into a zeroed entry and the texts of only the controls it
    // checks. Pan word 0 shows 100L and 250 shows 100R: the word less 100, limited to 100 either
    // way. Noise level 300 shows 100. Frequency 0xffff shows the top step, 20kHz. Type words 3 and
    // 200 name no item and show an empty box.
    struct Case
    {
        const char* what;
        std::vector<std::pair<size_t, uint16_t>> words;   // the rest of the entry's words are 0
        std::vector<std::pair<const char*, juce::String>> shown;
    } cases[] = {
        { "a zero-filled entry",
          {},
          { { "noise type", "White" }, { "noise level", "0" }, { "filter type", "12 dB LPF" }, { "filter freq", "20Hz" },
            { "filter res", "0" }, { "amp attack", "0" }, { "output pan", "100L" }, { "output level", "0" },
            { "effect reverb", "0" } } },
        { "words in range",
          { { 30, 2 }, { 32, 77 }, { 34, 7 }, { 36, 57 }, { 44, 45 }, { 50, 100 }, { 56, 100 } },
          { { "noise type", "Off" }, { "noise level", "77" }, { "filter type", "Off" }, { "filter freq", "1kHz" },
            { "amp dec-rel", "45" }, { "output pan", "Center" }, { "effect reverb", "100" } } },
        { "words out of range",
          { { 30, 3 }, { 32, 300 }, { 34, 200 }, { 36, 0xffff }, { 42, 300 }, { 50, 250 }, { 52, 101 } },
          { { "noise type", "" }, { "noise level", "100" }, { "filter type", "" }, { "filter freq", "20kHz" },
            { "amp attack", "100" }, { "output pan", "100R" }, { "output level", "100" } } },
    };

    const auto rows = rowsOf (*panels);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        deviceSendsEntry ([&] (_INSTRUMENT_ENTRY& e) {
            // Zeroes the whole entry first, so words from the previous case cannot stay behind.
            std::memset (&e, 0, sizeof (_INSTRUMENT_ENTRY));
            for (auto [offset, word] : c.words)
                setU16 (bytesOf (e) + offset, word);
        });
        // Snapshot of the entry as received; it is compared after the refresh to show the refresh
        // wrote nothing back.
        const auto stored = bytesOfEntry (entry());
        // Clearing what the device has received so far leaves only messages the refresh itself
        // might send.
        device->clearReceived();

        for (auto* panel : panels->all())
            panel->updateFromDevice();

        for (auto [name, text] : c.shown)
        {
            for (const auto& row : rows)
            {
                // Rows are matched by name, so each expected text is compared only with the row of
                // that name.
                if (juce::String (row.name) == name)
                {
                    EXPECT_EQ (shownText (row), text) << name;
                }
            }
        }
        EXPECT_EQ (bytesOfEntry (entry()), stored) << "the words stay as the device sent them";
        // Lets queued work run before checking that the device received nothing.
        pumpFor (50);
        EXPECT_TRUE (device->received().empty());
    }
    // A box whose word names no item shows no choice rather than a stale one.
    EXPECT_EQ (panels->noise.getTypeBox().getSelectedId(), 0);
    // Both boxes reflect the last case, whose type words were 3 and 200.
    EXPECT_EQ (panels->filter.getTypeBox().getSelectedId(), 0);
}

TEST_F (SimplePanels, TheAmpGraphFollowsTheRefreshWithLimitedValuesAndTheKnobs)
{
    const auto& graph = panels.amp.getGraph();
    deviceSendsEntry ([] (_INSTRUMENT_ENTRY& e) {
        // 300 lies past the knob's top of 100, so the graph gets 1.0. Sustain 25 gives 0.25, the
        // word divided by 100.
        e.ampAttack.set (300);
        e.ampDecayRelease.set (0);
        e.ampSustain.set (25);
    });
    panels.amp.updateFromDevice();
    EXPECT_FLOAT_EQ (graph.getAttack(), 1.0f);
    EXPECT_FLOAT_EQ (graph.getDecayRelease(), 0.0f);
    EXPECT_FLOAT_EQ (graph.getSustain(), 0.25f);
    EXPECT_TRUE (pending().empty()) << "the refresh edits nothing";

    // Moving a knob updates the graph as well, each value divided by 100: 40 gives 0.4.
    panels.amp.getAttackKnob().setValue (40, juce::sendNotificationSync);
    panels.amp.getDecayReleaseKnob().setValue (70, juce::sendNotificationSync);
    panels.amp.getSustainKnob().setValue (100, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (graph.getAttack(), 0.4f);
    EXPECT_FLOAT_EQ (graph.getDecayRelease(), 0.7f);
    EXPECT_FLOAT_EQ (graph.getSustain(), 1.0f);

    // The panel colour is passed on to the graph's curve.
    panels.amp.setColour (juce::Colour (0xffff8000));
    EXPECT_EQ (graph.getCurveColour(), juce::Colour (0xffff8000));
    EXPECT_EQ (panels.amp.getColour(), juce::Colour (0xffff8000));
}

//==============================================================================
// Texts of the knobs

TEST (FreqAndPanKnobs, ShowTheTableFrequencyWithItsUnitAndThePanSide)
{
    // The value is truncated to a table step, so 56.9 still reads as step 56, "962Hz". From step
    // 57 the unit is kHz. Values below 0, above 100 or NaN give an empty text.
    ZarvoFreqSlider freq;
    const std::pair<double, const char*> freqCases[] = {
        { 0, "20Hz" }, { 56, "962Hz" }, { 56.9, "962Hz" }, { 57, "1kHz" }, { 58, "1.1kHz" }, { 59, "1.16kHz" },
        { 89, "9.3kHz" }, { 100, "20kHz" }, { -1, "" }, { 100.5, "" }, { std::nan (""), "" },
    };
    for (auto [value, text] : freqCases)
        EXPECT_EQ (freq.getTextFromValue (value), juce::String (text)) << value;

    // A negative pan reads as left and a positive pan as right, each with its size; 0 reads as
    // Center.
    ZarvoPanControl pan;
    const std::pair<double, const char*> panCases[] = {
        { 0, "Center" }, { -37, "37L" }, { 37, "37R" }, { -100, "100L" }, { 100, "100R" }, { 1, "1R" },
    };
    for (auto [value, text] : panCases)
        EXPECT_EQ (pan.getTextFromValue (value), juce::String (text)) << value;
}

TEST (FreqAndPanKnobs, TheFrequencyTableRisesStepByStepFrom20HzTo20kHz)
{
    // 101 steps, 0 to 100, one for each knob value.
    ASSERT_EQ (filterFrequencyTable.size(), 101u);
    // The table holds Hz below step 57 and kHz from 57 on, so each entry is scaled to hertz before
    // comparing; step 57 at 1.0 becomes 1000.
    auto hertz = [] (size_t step) { return filterFrequencyTable[step] * (step >= 57 ? 1000.0 : 1.0); };
    EXPECT_DOUBLE_EQ (hertz (0), 20.0);
    EXPECT_DOUBLE_EQ (hertz (100), 20000.0);
    // Each step must lie strictly above the one before it, in hertz.
    for (size_t step = 1; step < filterFrequencyTable.size(); ++step)
        EXPECT_GT (hertz (step), hertz (step - 1)) << step;
}

//==============================================================================
// Painting

TEST_F (SimplePanels, CaptionsSitInEqualColumnsOnAStripOrInDarkGrey)
{
    // y is the top row of the caption line, columns is how many captions share it, and strip tells
    // whether they sit on a band in the panel colour.
    struct Case
    {
        ZarvoSimpleModuleComponent* panel;
        int y, columns;
        bool strip;
    } cases[] = {
        { &panels.noise, 57, 1, true }, { &panels.filter, 86, 3, true }, { &panels.amp, 86, 3, true },
        { &panels.output, 20, 2, false }, { &panels.effect, 20, 2, false },
    };
    const juce::Colour panelColour (0xff20c040);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panel->getName().toStdString());
        c.panel->setColour (panelColour);
        // Paints into an image the size PanelSet gave the panel.
        const auto image = PaintProbe::paint (c.panel->getWidth(), c.panel->getHeight(), [&] (juce::Graphics& g) { c.panel->paint (g); });

        // Captions on the strip are black; the others are dark grey.
        const auto text = c.strip ? juce::Colours::black : juce::Colours::darkgrey;
        if (c.strip)
            EXPECT_TRUE (PaintProbe::near (image.getPixelAt (3, c.y + 8), panelColour)) << "strip";
        else
            EXPECT_EQ (image.getPixelAt (3, c.y + 8).getAlpha(), 0) << "no strip";

        // Each column holds one caption, about its middle.
        const int width = (c.panel->getWidth() - 4) / c.columns;
        // For the filter panel, 118 wide: (118 - 4) / 3 = 38, so the columns start at 2, 40 and
        // 78. Each caption's inked middle must lie within 3 of x 19 inside its column.
        for (int i = 0; i < c.columns; ++i)
        {
            const juce::Rectangle<int> column (2 + i * width, c.y, width, 16);
            const auto clip = image.getClippedImage (column);
            EXPECT_GT (PaintProbe::countPixels (clip, text, 200, 10), 3) << "column " << i;
            // inkBounds runs on the clip, so its centre is in column coordinates.
            const auto inked = inkBounds (clip, text);
            EXPECT_NEAR (inked.getCentreX(), width / 2, 3) << "column " << i;
        }
    }
}

TEST_F (SimplePanels, TheNoisePanelShowsItsIconInItsOwnColours)
{
    const juce::Colour panelColour (0xff20c040);
    panels.noise.setColour (panelColour);
    // The 40 by 25 icon area at 16, 18 must hold more than ten near-white pixels and none in the
    // panel colour.
    const auto image = PaintProbe::snapshot (panels.noise).getClippedImage ({ 16, 18, 40, 25 });
    EXPECT_GT (PaintProbe::countPixels (image, juce::Colours::white, 200, 60), 10);
    EXPECT_EQ (PaintProbe::countPixels (image, panelColour, 1, 10), 0) << "not tinted";
}

TEST (FilterCurve, EachTypeMovesWithTheFrequencyAsItsFilterWould)
{
    struct Case
    {
        int typeId;
        float level, left, right;
    } cases[] = {
        { 1, 1.0f, 0, 90 },         // 12 dB LPF open: unshifted
        { 1, 0.0f, -45, 45 },       // closed: 45 to the left
        { 2, 0.0f, -58.5f, 31.5f }, // 24 dB LPF
        { 3, 0.5f, 0, 90 },         // band-pass centred at half
        { 4, 1.0f, 22.5f, 112.5f },
        { 5, 0.0f, 0, 90 },         // high-pass moves right as the frequency rises
        { 5, 1.0f, 45, 135 },
        { 6, 1.0f, 58.5f, 148.5f },
        { 7, 0.0f, -33.75f, 56.25f },
        { 8, 0.3f, 0, 90 },         // Off: flat, never shifted
        { 0, 0.7f, 0, 90 },         // no choice: as Off
        { 99, 0.7f, 0, 90 },
    };
    // In every case the bounds are 90 wide, so only the shift changes. Type 1 moves from -45 at
    // level 0 to 0 at level 1, and type 5 from 0 to 45. Types 8, 0 and 99 stay at 0 whatever the
    // level.
    for (const auto& c : cases)
    {
        const auto bounds = ZarvoFilterModuleComponent::responsePath (c.typeId, c.level).getBounds();
        EXPECT_NEAR (bounds.getX(), c.left, 0.01) << c.typeId << " at " << c.level;
        EXPECT_NEAR (bounds.getRight(), c.right, 0.01) << c.typeId << " at " << c.level;
    }
    // The Off path is a horizontal line at y 18 with no height.
    const auto off = ZarvoFilterModuleComponent::responsePath (8, 0.5f).getBounds();
    EXPECT_EQ (off.getY(), 18.0f);
    EXPECT_EQ (off.getHeight(), 0.0f);
}

TEST_F (SimplePanels, TheFilterPanelDrawsItsCurveInThePanelColourInsideTheCurveBoxOnly)
{
    const juce::Colour panelColour (0xffe04080);
    panels.filter.setColour (panelColour);
    // Sets the entry's filter type and frequency words, refreshes the panel and paints it at its
    // PanelSet size. Type words are item ids less one, so 7 is Off, 0 is the 12 dB low-pass and 4
    // is item 5, a high-pass.
    auto paintWith = [&] (uint16_t type, uint16_t freq) {
        deviceSendsEntry ([&] (_INSTRUMENT_ENTRY& e) {
            e.filterType.set (type);
            e.filterFrequency.set (freq);
        });
        panels.filter.updateFromDevice();
        return PaintProbe::paint (118, 146, [&] (juce::Graphics& g) { panels.filter.paint (g); });
    };

    const auto off = paintWith (7, 50);
    // Path y 18 lands on pixel row 42 and path y 9 on row 33, so the curve sits 24 pixels down the
    // panel.
    EXPECT_TRUE (PaintProbe::near (off.getPixelAt (59, 42), panelColour)) << "flat line across the middle";
    EXPECT_EQ (off.getPixelAt (59, 33).getAlpha(), 0);

    const auto lowPassOpen = paintWith (0, 100);
    EXPECT_TRUE (PaintProbe::near (lowPassOpen.getPixelAt (34, 33), panelColour)) << "pass band at y 9";
    const auto lowPassClosed = paintWith (0, 0);
    // At frequency 0 the low-pass moves 45 to the left, away from (34, 33).
    EXPECT_EQ (lowPassClosed.getPixelAt (34, 33).getAlpha(), 0) << "shifted 45 to the left";

    // The open high-pass is shifted right past the box: its slope shows, its pass band is cut off.
    const auto highPass = paintWith (4, 100);
    // Columns 94 to 103 must carry the slope, while x 105 to 114 on row 33 stays clear because the
    // box clips the pass band.
    EXPECT_GT (PaintProbe::countPixels (highPass.getClippedImage ({ 94, 24, 10, 36 }), panelColour, 200), 5);
    for (int x = 105; x < 115; ++x)
        EXPECT_EQ (highPass.getPixelAt (x, 33).getAlpha(), 0) << x;
}

TEST (AdsrGraph, DrawsSustainAtItsLevelAndAVerticalAttackAtZero)
{
    ZarvoADSRComponent graph;
    // A 90 by 42 graph gives curve rows 0 to 41.
    graph.setBounds (0, 0, 90, 42);
    const juce::Colour curve (0xff3060ff);
    graph.setCurveColour (curve);

    // Each case names one pixel that must be on the curve and one that must not. Sustain 1 puts
    // the level on row 0 and sustain 0 on row 41. Attack 0 draws the rise up column 0.
    struct Case
    {
        float attack, sustain;
        juce::Point<int> onCurve, offCurve;
    } cases[] = {
        { 0.5f, 1.0f, { 50, 0 }, { 50, 41 } },    // sustain on the top edge
        { 0.5f, 0.0f, { 50, 41 }, { 50, 0 } },    // on the bottom edge
        { 0.0f, 0.5f, { 0, 10 }, { 30, 10 } },    // attack straight up at x = 0
    };
    for (const auto& c : cases)
    {
        graph.setAttack (c.attack);
        graph.setSustain (c.sustain);
        const auto image = PaintProbe::paint (90, 42, [&] (juce::Graphics& g) { graph.paint (g); });
        EXPECT_TRUE (PaintProbe::near (image.getPixelAt (c.onCurve.x, c.onCurve.y), curve)) << c.attack << "/" << c.sustain;
        EXPECT_FALSE (PaintProbe::near (image.getPixelAt (c.offCurve.x, c.offCurve.y), curve)) << c.attack << "/" << c.sustain;
    }
    // Markers are drawn in a fixed grey besides the curve; more than 20 pixels of that grey are
    // required.
    EXPECT_GT (PaintProbe::countPixels (PaintProbe::paint (90, 42, [&] (juce::Graphics& g) { graph.paint (g); }),
                                        juce::Colour (0xff66696d), 100),
               20) << "grey markers";
}

TEST (AdsrGraph, IgnoresValuesOutsideZeroToOne)
{
    ZarvoADSRComponent graph;
    for (float bad : { -0.01f, 1.01f, std::nanf ("") })
    {
        // Each of these values lies outside 0 to 1 or is NaN and is ignored, so every setter keeps
        // its start of 0.5. The checks after the loop show that 0 and 1 themselves are accepted.
        graph.setAttack (bad);
        graph.setSustain (bad);
        graph.setDecayRelease (bad);
    }
    EXPECT_EQ (graph.getAttack(), 0.5f);
    EXPECT_EQ (graph.getSustain(), 0.5f);
    EXPECT_EQ (graph.getDecayRelease(), 0.5f);
    graph.setAttack (0.0f);
    graph.setSustain (1.0f);
    EXPECT_EQ (graph.getAttack(), 0.0f);
    EXPECT_EQ (graph.getSustain(), 1.0f);
}
