/*
 * Checks the knob-target panel, whose three boxes each assign one of 36 targets to a knob of the
 * currently selected instrument. A choice writes id minus one into that instrument's byte for the
 * knob and queues an instrument-settings edit. A refresh reads the selected instrument's three
 * bytes back, leaving a box unselected where a byte lies past the list. Without a current record
 * nothing is written, sent or refreshed, and the paint test looks for the three knob captions.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoAccessModuleComponent.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
struct AccessPanel : PanelsOffline
{
    ZarvoAccessModuleComponent panel { device };
};
} // namespace

TEST_F (AccessPanel, EveryBoxOffersTheThirtySixKnobTargetsAndShowsNoneUntilARefresh)
{
    // Ids start at 1 with "---", so ids 1 to 36 stand for stored bytes 0 to 35.
    const std::pair<int, const char*> items[] = { { 1, "---" }, { 17, "Filter Freq" }, { 24, "Level" }, { 36, "Envelope S" } };
    for (int k = 0; k < 3; ++k)
    {
        auto& box = panel.getKnobTargetBox (k);
        EXPECT_EQ (box.getNumItems(), 36);
        EXPECT_EQ (box.getSelectedId(), 0);
        for (auto& [id, text] : items)
            EXPECT_EQ (box.getItemText (box.indexOfItemId (id)), text) << id;
    }
}

TEST_F (AccessPanel, AChoiceIsAnEditOfOnlyTheSelectedInstrumentsKnobByteDueAtOnce)
{
    struct Case
    {
        uint8_t selectedByte;
        int knob;
        int id;
        size_t offset;
        uint8_t stored;
    } cases[] = {
        { 4, 1, 17, 5221, 16 },      // "Filter Freq" for knob 2 of instrument 4
        { 0, 0, 2, 5208, 1 },
        { 32, 2, 36, 5306, 35 },     // the 33rd instrument has knobs too
        { 9, 2, 1, 5237, 0 },        // "---"
        { 200, 2, 5, 5210, 4 },      // a selection byte naming no instrument reads as instrument 0
    };
    // Each offset is 5208 + 3 × instrument + knob: instrument 4, knob 1 gives 5208 + 12 + 1 =
    // 5221, and the selection byte 200 falls back to instrument 0, knob 2, giving 5210.
    for (auto& c : cases)
    {
        deviceSends ([&] (_DATA_PATTERN_BODY& d) {
            d.selectedInstrument = c.selectedByte;
            // Planting 99 makes every stored value in the table differ from what was there, so the
            // single changed offset is visible.
            bytesOf (d)[c.offset] = 99;
        });
        const auto before = data();

        choose (panel.getKnobTargetBox (c.knob), c.id);

        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { c.offset }) << c.offset;
        EXPECT_EQ (bytesOf (data())[c.offset], c.stored) << c.offset;
        EXPECT_TRUE (edited (c.offset, 1, DataPart::InstrumentSettings)) << c.offset;
    }
}

TEST_F (AccessPanel, ARefreshShowsTheSelectedInstrumentsTargetsWithinTheListAndSendsNothing)
{
    const uint8_t stored[] = { 0, 35, 36 };   // 36 names no target
    deviceSends ([&] (_DATA_PATTERN_BODY& d) {
        d.selectedInstrument = 7;
        std::memcpy (d.quickAccess[7], stored, 3);
        std::memcpy (d.quickAccess[8], "\x10\xff\x02", 3);
    });

    panel.updateFromDevice();
    // Byte 0 shows "---" and byte 35 the last item "Envelope S", the id-minus-one mapping at both
    // ends of the list.
    EXPECT_EQ (panel.getKnobTargetBox (0).getText(), "---");
    EXPECT_EQ (panel.getKnobTargetBox (1).getText(), "Envelope S");
    EXPECT_EQ (panel.getKnobTargetBox (2).getSelectedId(), 0);

    // Only the selection moves; the refresh then rereads all three boxes from instrument 8's bytes
    // instead of instrument 7's.
    deviceSends ([] (_DATA_PATTERN_BODY& d) { d.selectedInstrument = 8; });
    panel.updateFromDevice();
    EXPECT_EQ (panel.getKnobTargetBox (0).getText(), "Filter Freq");
    EXPECT_EQ (panel.getKnobTargetBox (1).getSelectedId(), 0);
    EXPECT_EQ (panel.getKnobTargetBox (2).getText(), "OSC1 Level");
    EXPECT_TRUE (pending().empty()) << "a refresh edits nothing";
}

TEST_F (AccessPanel, WithoutACurrentRecordNothingIsWrittenSentOrRefreshed)
{
    panel.getKnobTargetBox (0).setSelectedId (5, juce::dontSendNotification);
    device.currentPattern = Zarvo::patternCount;
    const auto before = data();

    choose (panel.getKnobTargetBox (0), 9);
    panel.updateFromDevice();

    EXPECT_TRUE (changedOffsets (before, data()).empty());
    EXPECT_TRUE (pending().empty());
    // The box keeps the user's id 9 although nothing was written, because with no record the
    // refresh leaves the boxes as they are.
    EXPECT_EQ (panel.getKnobTargetBox (0).getSelectedId(), 9);
}

TEST_F (AccessPanel, PaintsTheThreeKnobCaptionsAboveTheBoxes)
{
    panel.setBounds (0, 0, 206, 55);
    panel.setColour (juce::Colour (0xffc04000));
    const auto image = PaintProbe::paint (206, 55, [&] (juce::Graphics& g) { panel.paint (g); });

    EXPECT_EQ (image.getPixelAt (3, 10), juce::Colour (0xffc04000)) << "title bar";
    // Three equal columns across the width less 2 pixels each side: (206 - 4) / 3 = 67, each
    // caption probed in a 16-pixel band from y 20.
    const int c = (206 - 4) / 3;
    for (int k = 0; k < 3; ++k)
        EXPECT_GT (PaintProbe::countPixels (image.getClippedImage ({ k * c + 2, 20, c, 16 }), juce::Colour (0xff555555), 128, 40), 0)
            << "KNOB " << k + 1;
}
