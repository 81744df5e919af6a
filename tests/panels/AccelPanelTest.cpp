/*
 * Checks the accelerometer panel, which lets the user point each of three X-axis and three Y-axis
 * boxes at a target from a fixed 120-item list. The fixture builds the panel on an offline device
 * and pairs each box with the pattern byte it owns. Choosing an item writes id minus one into that
 * byte alone and queues one pattern-settings edit. A refresh reads the bytes back into the boxes,
 * and with no current record neither path does anything; a paint test probes the strip drawn
 * between the rows.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoAccelModuleComponent.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
struct AccelPanel : PanelsOffline
{
    // The six boxes with the byte each one owns.
    std::vector<std::pair<juce::ComboBox*, size_t>> boxes()
    {
        std::vector<std::pair<juce::ComboBox*, size_t>> out;
        for (int k = 0; k < 3; ++k)
            out.emplace_back (&panel.getXAxisBox (k), 5168 + (size_t) k);
        for (int k = 0; k < 3; ++k)
            out.emplace_back (&panel.getYAxisBox (k), 5171 + (size_t) k);
        return out;
    }

    ZarvoAccelModuleComponent panel { device };
};
} // namespace

TEST_F (AccelPanel, TheTargetListHoldsTheFixedTargetsEveryInstrumentsKnobsAndTheArpeggiator)
{
    juce::ComboBox box;
    ZarvoAccelModuleComponent::addAccelerometerTargets (box);
    // Item index i carries id i + 1, because a ComboBox reserves id 0 for "nothing selected", so
    // index 0, "<Not assigned>", is id 1.
    ASSERT_EQ (box.getNumItems(), 120);

    const std::pair<int, const char*> items[] = {
        { 0, "<Not assigned>" },     { 21, "Reverb Plate - Mix" },     { 22, "1 Quick Access 1" },
        { 26, "2 Quick Access 2" },  { 117, "32 Quick Access 3" },     { 118, "Arpeggiator -Note Shift" },
        { 119, "Arpeggiator -RepeatRate" },
    };
    for (auto& [value, text] : items)
    {
        EXPECT_EQ (box.getItemText (value), text) << value;
        EXPECT_EQ (box.getItemId (value), value + 1) << value;
    }
}

TEST_F (AccelPanel, AFreshPanelShowsSixEmptyBoxes)
{
    for (auto [box, offset] : boxes())
    {
        EXPECT_EQ (box->getSelectedId(), 0) << offset;
        EXPECT_EQ (box->getNumItems(), 120) << offset;
    }
}

TEST_F (AccelPanel, EachBoxIsAnEditOfOnlyItsOwnPatternByteDueAtOnce)
{
    const int ids[] = { 24, 1, 70, 93, 116, 120 };
    int i = 0;
    for (auto [box, offset] : boxes())
    {
        const int chosen = ids[i++];
        // Planting 250 first makes the chosen value (id minus one, at most 119) differ from the
        // stored byte, so changedOffsets sees exactly this one offset.
        deviceSends ([offset = offset] (_DATA_PATTERN_BODY& d) { bytesOf (d)[offset] = 250; });
        const auto before = data();

        choose (*box, chosen);

        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { offset });
        EXPECT_EQ (bytesOf (data())[offset], chosen - 1) << offset;
        EXPECT_TRUE (edited (offset, 1, DataPart::PatternSettings)) << offset;
        EXPECT_EQ (pending().size(), (size_t) i) << "one edit a box";
    }

    // The 32nd instrument's third knob on the second Y box.
    choose (panel.getYAxisBox (1), 118);
    // Id 118 is stored as 117 by the id-minus-one rule, landing in the second byte of the Y axis.
    EXPECT_EQ (data().accelerometerAxis2[1], 117);
}

TEST_F (AccelPanel, ARefreshShowsThePatternsTargetsWithinTheListWhateverInstrumentIsSelected)
{
    const uint8_t stored[] = { 0, 119, 120, 22, 255, 1 };
    const char* const shown[] = { "<Not assigned>", "Arpeggiator -RepeatRate", "", "1 Quick Access 1", "", "Filter - Frequency" };

    for (uint8_t instrument : { 0, 17 })
    {
        deviceSends ([&] (_DATA_PATTERN_BODY& d) {
            // Six bytes from accelerometerAxis1 cover both axes, since the boxes' offsets run on
            // without a gap from 5168 to 5173.
            std::memcpy (d.accelerometerAxis1, stored, 6);
            d.selectedInstrument = instrument;
        });
        panel.updateFromDevice();
        int i = 0;
        for (auto [box, offset] : boxes())
        {
            EXPECT_EQ (box->getText(), shown[i]) << offset;
            // Bytes 120 and 255 lie past the last index 119, so the box shows empty text and
            // selects no id, for either selected instrument.
            if (stored[i] >= 120)
            {
                EXPECT_EQ (box->getSelectedId(), 0) << offset;
            }
            ++i;
        }
    }
    EXPECT_TRUE (pending().empty()) << "a refresh edits nothing";
}

TEST_F (AccelPanel, WithoutACurrentRecordNothingIsWrittenSentOrRefreshed)
{
    panel.getXAxisBox (0).setSelectedId (3, juce::dontSendNotification);
    // With currentPattern at patternCount there is no current record, so the box keeps the id 3
    // set without notification even after the refresh.
    device.currentPattern = Zarvo::patternCount;
    const auto before = data();

    choose (panel.getYAxisBox (2), 9);
    panel.updateFromDevice();

    EXPECT_TRUE (changedOffsets (before, data()).empty());
    EXPECT_TRUE (pending().empty());
    EXPECT_EQ (panel.getXAxisBox (0).getSelectedId(), 3);
}

TEST_F (AccelPanel, PaintsTheStripBetweenTheRowsInThePanelColour)
{
    // The probes at y 84, 90 and 98 fall inside the strip and those at 82 and 100 outside it,
    // where nothing is painted.
    panel.setBounds (0, 0, 165, 175);
    panel.setColour (juce::Colour (0xff99adc0));
    const auto image = PaintProbe::paint (165, 175, [&] (juce::Graphics& g) { panel.paint (g); });

    for (auto [x, y] : { std::pair { 2, 84 }, { 80, 90 }, { 162, 98 } })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xff99adc0)) << x << "," << y;
    EXPECT_EQ (image.getPixelAt (80, 82).getAlpha(), 0) << "above the strip";
    EXPECT_EQ (image.getPixelAt (80, 100).getAlpha(), 0) << "below the strip";
}
