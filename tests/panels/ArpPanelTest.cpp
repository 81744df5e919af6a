/*
 * Checks the arpeggiator panel. Three mode buttons (ON, LATCH, OFF) write one byte, a style box
 * writes another, and the style decides which dependent lists appear and what the second list
 * edits. Under Repeat the second list holds note counts and writes the notes byte; under the other
 * styles tested it holds octave ranges and writes the octave byte. The third list writes the
 * rhythm pattern, and Sequence hides both lists. Offline tests trace each write, refresh and paint
 * against the fixture's record, and a last test runs the panel against an emulated device to check
 * every edit is uploaded and matches its memory.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoArpModuleComponent.h"
#include "zarvo_pictures.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// A click as the user makes it: delivered through the message loop.
void click (juce::Button& button)
{
    // triggerClick delivers the click asynchronously, so the pump lets it reach the button's
    // handler before the test looks at the record.
    button.triggerClick();
    pumpFor (20);
}

juce::Image picture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// Byte offsets in the pattern body for the mode, style, rhythm pattern, octave range and note
// count.
constexpr size_t state = 4336, style = 4338, pattern = 4339, octave = 4341, notes = 4342;

struct ArpPanel : PanelsOffline
{
    uint8_t byte (size_t offset)
    {
        const auto d = data();
        return bytesOf (d)[offset];
    }
    // The bytes as the device sends them.
    void deviceSendsBytes (std::initializer_list<std::pair<size_t, uint8_t>> bytes)
    {
        deviceSends ([&] (_DATA_PATTERN_BODY& d) {
            for (auto [offset, value] : bytes)
                bytesOf (d)[offset] = value;
        });
    }

    // Ordered ON, LATCH, OFF to match the stored mode values 0, 1 and 2.
    std::array<bool, 3> toggles() { return { panel.getOnButton().getToggleState(), panel.getLatchButton().getToggleState(), panel.getOffButton().getToggleState() }; }

    ZarvoArpModuleComponent panel { device };
};
} // namespace

TEST_F (ArpPanel, AFreshPanelShowsRandomWithoutDependentBoxesOrAMode)
{
    EXPECT_EQ (panel.getStyleBox().getText(), "Random");
    EXPECT_FALSE (panel.getRangeBox().isVisible());
    EXPECT_FALSE (panel.getPatternBox().isVisible());
    // Random shows before any record is read, yet both dependent lists are still empty and hidden.
    EXPECT_EQ (panel.getRangeBox().getNumItems(), 0);
    EXPECT_EQ (panel.getPatternBox().getNumItems(), 0);
    EXPECT_EQ (toggles(), (std::array<bool, 3> { false, false, false }));
}

TEST_F (ArpPanel, TheModeButtonsShowTheirPicturesAndOnlyTheStoredModeIsToggledOn)
{
    struct Case
    {
        LumoImageButton& button;
        const char* text;
        juce::Image normal, down;
    } cases[] = {
        { panel.getOnButton(), "ArpOn", picture (BinaryData::ArpBtnOn_Off_png, BinaryData::ArpBtnOn_Off_pngSize),
          picture (BinaryData::ArpBtnOn_On_png, BinaryData::ArpBtnOn_On_pngSize) },
        { panel.getLatchButton(), "ArpLatch", picture (BinaryData::ArpLatchOn_Off_png, BinaryData::ArpLatchOn_Off_pngSize),
          picture (BinaryData::ArpLatchOn_On_png, BinaryData::ArpLatchOn_On_pngSize) },
        { panel.getOffButton(), "ArpOff", picture (BinaryData::ArpBtnOff_Off_png, BinaryData::ArpBtnOff_Off_pngSize),
          picture (BinaryData::ArpBtnOff_On_png, BinaryData::ArpBtnOff_On_pngSize) },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (c.button.getButtonText(), c.text);
        // Before any click every button shows its off picture.
        EXPECT_TRUE (c.button.getImageForCurrentState() == c.normal) << c.text;
    }

    // Each click another mode than the one stored.
    const std::pair<int, std::array<bool, 3>> clicks[] = {
        { 1, { false, true, false } }, { 0, { true, false, false } }, { 2, { false, false, true } }, { 1, { false, true, false } },
    };
    // Each click's index is also the byte it stores: LATCH 1, ON 0, OFF 2, then LATCH again, and
    // the expected toggles always have exactly one button on.
    for (auto& [index, shown] : clicks)
    {
        const auto before = data();
        click (cases[index].button);
        EXPECT_EQ (byte (state), index) << cases[index].text;
        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { state });
        EXPECT_EQ (toggles(), shown) << cases[index].text;
        EXPECT_TRUE (edited (state, 1, DataPart::PatternSettings));
        // The clicked button now shows its down picture because its toggle is on.
        EXPECT_TRUE (cases[index].button.getImageForCurrentState() == cases[index].down) << cases[index].text;
    }
}

TEST_F (ArpPanel, AStyleBringsItsOwnDependentListsFromTheRecordAndSequenceHidesThem)
{
    // These bytes are read back as ids 10, 3 and 7, one above each byte, which is why the lists
    // show the texts named beside them.
    deviceSendsBytes ({ { pattern, 9 },     // "Seq 2"
                        { octave, 2 },      // "+3"
                        { notes, 6 } });    // "3 Down"

    struct Step
    {
        int id;
        const char* range;
        int rangeItems;
        const char* rhythm;
    } steps[] = {
        { ZarvoArpModuleComponent::up, "+3", 4, "Seq 2" },
        { ZarvoArpModuleComponent::repeat, "3 Down", 29, "Seq 2" },
        { ZarvoArpModuleComponent::sequence, nullptr, 0, nullptr },
        { ZarvoArpModuleComponent::up, "+3", 4, "Seq 2" },
        { ZarvoArpModuleComponent::random, "+3", 4, "Seq 2" },
    };
    // Repeat fills the second list with 29 note counts and the other non-sequence styles with 4
    // octave ranges; the rhythm list has 40 items under each of them.
    for (auto& s : steps)
    {
        const auto before = data();
        choose (panel.getStyleBox(), s.id);

        // The style byte is the style's id minus one.
        EXPECT_EQ (byte (style), s.id - 1);
        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { style }) << "4339, 4341 and 4342 are kept";
        EXPECT_TRUE (edited (style, 1, DataPart::PatternSettings));
        EXPECT_EQ (panel.getRangeBox().isVisible(), s.range != nullptr) << s.id;
        EXPECT_EQ (panel.getPatternBox().isVisible(), s.rhythm != nullptr) << s.id;
        // Sequence hides both lists, so their texts are not checked.
        if (s.range == nullptr)
            continue;
        EXPECT_EQ (panel.getRangeBox().getText(), s.range) << s.id;
        EXPECT_EQ (panel.getRangeBox().getNumItems(), s.rangeItems) << s.id;
        EXPECT_EQ (panel.getPatternBox().getText(), s.rhythm) << s.id;
        EXPECT_EQ (panel.getPatternBox().getNumItems(), 40) << s.id;
    }
}

TEST_F (ArpPanel, TheSecondListWritesNotesForRepeatAndOctavesOtherwiseAndTheThirdTheRhythm)
{
    struct Case
    {
        int styleId;
        bool rangeBox;
        int id;
        const char* text;
        size_t offset;
        uint8_t stored;
    } cases[] = {
        { ZarvoArpModuleComponent::repeat, true, 1, "1", notes, 0 },
        { ZarvoArpModuleComponent::repeat, true, 2, "2 Up", notes, 1 },
        { ZarvoArpModuleComponent::repeat, true, 7, "3 Down", notes, 6 },
        { ZarvoArpModuleComponent::repeat, true, 29, "8 Random", notes, 28 },
        { ZarvoArpModuleComponent::up, true, 2, "+2", octave, 1 },
        { ZarvoArpModuleComponent::upAndDown, true, 4, "+4", octave, 3 },
        { ZarvoArpModuleComponent::down, false, 9, "Seq 1", pattern, 8 },
        { ZarvoArpModuleComponent::repeat, false, 8, "1/16T", pattern, 7 },
        { ZarvoArpModuleComponent::random, false, 1, "1/1", pattern, 0 },
        { ZarvoArpModuleComponent::up, false, 40, "Seq 32", pattern, 39 },
    };
    for (auto& c : cases)
    {
        // The style picks which byte the second list writes: notes for Repeat, octave for the
        // others.
        choose (panel.getStyleBox(), c.styleId);
        auto& box = c.rangeBox ? panel.getRangeBox() : panel.getPatternBox();
        // A byte the user edited already keeps the edit over this; each case stores another value.
        deviceSendsBytes ({ { c.offset, 200 } });
        const auto before = data();

        // Choosing id n stores n - 1: "8 Random" is id 29 and byte 28, "Seq 32" id 40 and byte 39.
        choose (box, c.id);

        EXPECT_EQ (box.getText(), c.text);
        EXPECT_EQ (byte (c.offset), c.stored) << c.text;
        EXPECT_EQ (changedOffsets (before, data()), std::vector<size_t> { c.offset }) << c.text;
        EXPECT_TRUE (edited (c.offset, 1, DataPart::PatternSettings)) << c.text;
    }
}

TEST_F (ArpPanel, ARefreshShowsTheStoredSettingsWithinTheirListsAndSendsNothing)
{
    struct Case
    {
        uint8_t mode, styleByte, octaveByte, notesByte, patternByte;
        std::array<bool, 3> toggled;
        const char *style, *range, *rhythm;   // null: hidden
    } cases[] = {
        { 1, 0, 0, 28, 39, { false, true, false }, "Repeat", "8 Random", "Seq 32" },
        { 0, 2, 3, 99, 7, { true, false, false }, "Up", "+4", "1/16T" },
        { 7, 3, 4, 0, 40, { false, false, false }, "Down", "", "" },   // bytes past the lists show nothing
        { 2, 0, 0, 29, 0, { false, false, true }, "Repeat", "", "1/1" },
        { 2, 1, 1, 1, 1, { false, false, true }, "Sequence", nullptr, nullptr },
        { 0, 6, 1, 1, 1, { true, false, false }, "", nullptr, nullptr },   // a style past the list
        { 0, 255, 1, 1, 1, { true, false, false }, "", nullptr, nullptr },
    };
    for (auto& c : cases)
    {
        // Every case sends all five bytes, so nothing carries over from the case before.
        deviceSendsBytes ({ { state, c.mode }, { style, c.styleByte }, { octave, c.octaveByte }, { notes, c.notesByte }, { pattern, c.patternByte } });
        const auto before = data();
        // In the second case the style is Up, so the second list reads the octave byte 3 as "+4"
        // and the notes byte 99 is never shown.
        panel.updateFromDevice();

        // Mode 7 toggles no button, and style bytes 6 and 255 show empty text and hide both lists.
        EXPECT_EQ (toggles(), c.toggled) << c.style;
        EXPECT_EQ (panel.getStyleBox().getText(), c.style);
        EXPECT_EQ (panel.getRangeBox().isVisible(), c.range != nullptr) << c.style;
        EXPECT_EQ (panel.getPatternBox().isVisible(), c.rhythm != nullptr) << c.style;
        if (c.range != nullptr)
        {
            EXPECT_EQ (panel.getRangeBox().getText(), c.range) << c.style;
            EXPECT_EQ (panel.getPatternBox().getText(), c.rhythm) << c.style;
        }
        // A refresh only reads: no byte of the record changes.
        EXPECT_TRUE (changedOffsets (before, data()).empty());
    }
    EXPECT_TRUE (pending().empty()) << "a refresh edits nothing";
}

TEST_F (ArpPanel, WithoutACurrentRecordNothingIsWrittenOrSentButAStyleStillRebuildsItsLists)
{
    // This refresh reads the record while there is one, so the toggles start from its stored mode.
    panel.updateFromDevice();
    // With currentPattern at patternCount there is no current record, so the click and choices
    // below write nothing.
    device.currentPattern = Zarvo::patternCount;
    const auto before = data();

    click (panel.getLatchButton());
    choose (panel.getStyleBox(), ZarvoArpModuleComponent::sequence);
    EXPECT_FALSE (panel.getRangeBox().isVisible());
    choose (panel.getStyleBox(), ZarvoArpModuleComponent::up);
    EXPECT_TRUE (panel.getRangeBox().isVisible());
    // Choosing Up still rebuilds the octave list with its 4 items, though no byte is stored.
    EXPECT_EQ (panel.getRangeBox().getNumItems(), 4);
    choose (panel.getRangeBox(), 2);
    panel.updateFromDevice();

    EXPECT_TRUE (changedOffsets (before, data()).empty());
    EXPECT_TRUE (pending().empty());
    // LATCH was clicked, yet ON stays toggled because the click changed nothing and the refresh
    // had no record to read.
    EXPECT_EQ (toggles(), (std::array<bool, 3> { true, false, false })) << "still the stored ON";
    EXPECT_EQ (panel.getStyleBox().getText(), "Up") << "a refresh without a record changes nothing";
}

TEST_F (ArpPanel, PaintsTheStripTheModeCaptionsAndOnlyTheCaptionsOfVisibleLists)
{
    panel.setBounds (0, 0, 165, 145);
    const juce::Colour colour (0xff99adc0);
    panel.setColour (colour);
    // Three columns across the width less 2 pixels each side: (165 - 4) / 3 = 53.
    const int c = (165 - 4) / 3;
    const auto paint = [&] { return PaintProbe::paint (165, 145, [&] (juce::Graphics& g) { panel.paint (g); }); };
    const auto count = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink) {
        return PaintProbe::countPixels (image.getClippedImage (area), ink, 128, 40);
    };
    // The three list captions share the 16-pixel row from y 73, one per column.
    const juce::Rectangle<int> styleCaption { 2, 73, c, 16 }, rangeCaption { c + 2, 73, c, 16 }, rhythmCaption { 2 * c + 2, 73, c, 16 };

    deviceSendsBytes ({ { style, 1 } });   // Sequence
    panel.updateFromDevice();
    auto image = paint();
    EXPECT_EQ (image.getPixelAt (3, 80), colour) << "strip";
    for (int k = 0; k < 3; ++k)
        EXPECT_GT (count (image, { k * c + 2, 51, c, 16 }, juce::Colours::white), 0) << "mode caption " << k;
    EXPECT_GT (count (image, styleCaption, juce::Colours::black), 0);
    // With Sequence the range and rhythm captions are not drawn at all.
    EXPECT_EQ (count (image, rangeCaption, juce::Colours::black), 0);
    EXPECT_EQ (count (image, rhythmCaption, juce::Colours::black), 0);

    deviceSendsBytes ({ { style, 0 } });   // Repeat: "# NOTES"
    panel.updateFromDevice();
    const auto repeat = paint();
    deviceSendsBytes ({ { style, 2 } });   // Up: "OCTAVE"
    panel.updateFromDevice();
    const auto up = paint();
    for (auto* shown : { &repeat, &up })
    {
        EXPECT_GT (count (*shown, rangeCaption, juce::Colours::black), 0);
        EXPECT_GT (count (*shown, rhythmCaption, juce::Colours::black), 0);
    }
    // Both captions appear for Repeat and Up, but the range caption's pixels must differ between
    // the two, since its text depends on the style.
    bool differ = false;
    for (int y = 73; y < 89 && ! differ; ++y)
        for (int x = c + 2; x < 2 * c + 2 && ! differ; ++x)
            differ = repeat.getPixelAt (x, y) != up.getPixelAt (x, y);
    EXPECT_TRUE (differ) << "the second caption follows the style";
}

TEST (ArpPanelOnTheDevice, ButtonsStyleAndBothListsAreUploadedWithThePatternSettingsPart)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator emulated (*bus);
    Zarvo zarvo (bus, fastTimings());
    // The panel is built only once the device object reports a connection to the emulator over the
    // shared bus.
    ASSERT_TRUE (pumpUntil ([&] { return zarvo.connectionState == ConnectionState::Connected; }));

    ZarvoArpModuleComponent panel (zarvo);
    panel.updateFromDevice();
    int uploads = 0;
    // Each call expects exactly one more completed upload than the call before and waits until the
    // device object is idle, so two edits merged into one upload would time out here.
    const auto uploaded = [&] {
        ++uploads;
        return pumpUntil ([&] { return emulated.observations().uploadsCompleted == uploads && ! zarvo.isBusy(); });
    };
    // Reads pattern 0's data part as the emulated memory holds it.
    const auto held = [&] { return emulated.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data; }); };

    // These clicks go straight to the device object, and each mode change must be its own upload.
    panel.getLatchButton().triggerClick();
    ASSERT_TRUE (uploaded());
    EXPECT_EQ (held().arpeggiatorState, 1);
    panel.getOffButton().triggerClick();
    ASSERT_TRUE (uploaded());
    EXPECT_EQ (held().arpeggiatorState, 2);

    choose (panel.getStyleBox(), ZarvoArpModuleComponent::repeat);
    ASSERT_TRUE (uploaded());
    choose (panel.getRangeBox(), 7);   // "3 Down"
    ASSERT_TRUE (uploaded());
    choose (panel.getStyleBox(), ZarvoArpModuleComponent::up);
    ASSERT_TRUE (uploaded());
    choose (panel.getRangeBox(), 2);   // "+2"
    ASSERT_TRUE (uploaded());
    choose (panel.getPatternBox(), 9);   // "Seq 1"
    ASSERT_TRUE (uploaded());

    EXPECT_EQ (emulated.observations().lastAnnounce->part, 33);
    const auto device = held();
    EXPECT_EQ (device.arpeggiatorState, 2);
    // Up is id 3, stored as 2; the notes byte keeps the 6 written under Repeat, while Up then
    // wrote octave 1 and the rhythm list wrote 8.
    EXPECT_EQ (device.arpeggiatorStyle, 2);
    EXPECT_EQ (device.arpeggiatorNoteCount, 6);
    EXPECT_EQ (device.arpeggiatorOctaveRange, 1);
    EXPECT_EQ (device.arpeggiatorPattern, 8);
    const auto data = zarvo.patternRecord (0).data;
    // Byte for byte, the device's whole data part matches the editor's copy of pattern 0.
    EXPECT_EQ (std::memcmp (&device, &data, sizeof data), 0) << "the device holds the editor's data part";

    emulated.clearReceived();
    // A refresh after the uploads sends no MIDI and keeps "+2" shown.
    panel.updateFromDevice();
    pumpFor (50);
    EXPECT_TRUE (emulated.received().empty());
    EXPECT_EQ (panel.getRangeBox().getText(), "+2");
}
