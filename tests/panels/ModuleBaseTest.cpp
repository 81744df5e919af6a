/*
 * Tests the common panel base: how it paints its frame and title bar, how it hides and disables
 * its contents while its data part is not loaded, how it refuses edits to a pattern the device has
 * not yet sent, and how its edits reach an emulated device. ProbePanel binds one knob to the
 * selected instrument's filter level and makes the base's write reachable. ModuleBase puts the
 * panel on a device object whose bus has no device answering, so a pattern only counts as received
 * when a test injects it with deviceSent. ModuleBaseOnDevice builds the panel only after the
 * connection to the emulator is up and at rest.
 */
#include "PanelTestSupport.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>

namespace
{
// A panel with one knob bound to the selected instrument's filter level, and the edit path of
// the base in reach.
struct ProbePanel : ZarvoModuleComponent
{
    // The range 0 to 100 in steps of 1 makes the knob's values whole numbers that fit the level
    // word. Registering the panel as the knob's listener routes every move through the base's
    // sliderValueChanged, which the tests below also call directly.
    ProbePanel (Zarvo& d, int part) : ZarvoModuleComponent (d, part, "FILTER", juce::Justification::centred)
    {
        knob.setRange (0, 100, 1);
        knob.addListener (this);
        bindings.bind (knob, level);
    }
    using ZarvoModuleComponent::write;
    // The tests rely on this refresh setting the knob from the stored word, as the check that the
    // knob shows 77 after a write does.
    void updateFromDevice() override { bindings.refresh(); }
    // A mark drawn from the panel's values.
    void paintContents (juce::Graphics& g) override { g.fillRect (40, 30, 10, 10); }

    const ZarvoBinding level = ZarvoBinding::instrumentWord (InstrumentEntryOffset::filterLevel);
    juce::Slider knob;
};

struct ModuleBase : ::testing::Test
{
    // No emulator sits on this bus, so nothing the device object sends is ever answered.
    Zarvo device { std::make_shared<VirtualMidiBus>(), ZarvoTimings {} };
};

// The base on a device object connected to the emulated device.
struct ModuleBaseOnDevice : EmulatedDeviceTest
{
    void SetUp() override
    {
        // The panel is made last so that it is built on a device object that is connected, with no
        // exchange still running.
        makeDevice (answeringTimings());
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (atRest());
        panel = std::make_unique<ProbePanel> (*zarvo, (int) DataPart::Filter);
    }
    void TearDown() override
    {
        // The panel was built on *zarvo, so it is released before the base tear-down runs.
        panel.reset();
        EmulatedDeviceTest::TearDown();
    }

    uint16_t deviceLevel()
    {
        const auto selected = zarvo->selectedInstrument();
        // The index of the selected instrument comes from the local device object and is used to
        // read the emulator's copy of pattern 0.
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[0].data.instruments[selected].filterLevel.get(); });
    }

    std::unique_ptr<ProbePanel> panel;
};
} // namespace

TEST_F (ModuleBase, PaintsTheFrameAndTitleBarInThePanelColourOrGreyWhileInactive)
{
    ProbePanel panel (device, 8);
    panel.setBounds (0, 0, 100, 60);
    panel.setColour (juce::Colour (0xff00ff00));

    // Each case pairs the active state with the expected title bar colour: the panel colour while
    // active, grey while inactive.
    const std::pair<bool, juce::Colour> cases[] = { { true, juce::Colour (0xff00ff00) }, { false, juce::Colour (0xff66696d) } };
    for (auto [active, frame] : cases)
    {
        panel.setActive (active);
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        panel.paint (g);
        // Pixel (95, 10) lies in the title bar, and pixel (1, 40) lies on the left outline.
        EXPECT_EQ (image.getPixelAt (95, 10), frame) << "title bar";
        EXPECT_EQ (image.getPixelAt (1, 40).getAlpha(), 255) << "outline";
        // The probe's mark covers x 40 to 49 and y 30 to 39, so pixel (50, 40) is just outside it
        // and must stay transparent.
        EXPECT_EQ (image.getPixelAt (50, 40).getAlpha(), 0) << "inside stays clear";
    }
}

TEST_F (ModuleBase, WhileItsPartIsNotLoadedAPanelShowsOnlyItsGreyFrameAndTitleAndTakesNoClick)
{
    ProbePanel panel (device, 8);
    panel.setBounds (0, 0, 100, 60);
    panel.setColour (juce::Colour (0xff00ff00));
    panel.knob.setBounds (10, 20, 20, 20);
    panel.addAndMakeVisible (panel.knob);
    juce::Slider hidden;
    // The slider is added without being made visible, so it shows whether the base brings back
    // only the children that were visible before unloading.
    panel.addChildComponent (hidden);
    const auto paint = [&] {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        panel.paint (g);
        return image;
    };

    panel.setLoaded (false);
    // Unloading disables the panel and hides its visible children.
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_FALSE (panel.knob.isVisible());
    auto image = paint();
    EXPECT_EQ (image.getPixelAt (95, 10), juce::Colour (0xff66696d)) << "grey title bar";
    // Pixel (45, 35) falls inside the probe's mark, so zero alpha here means paintContents was not
    // called.
    EXPECT_EQ (image.getPixelAt (45, 35).getAlpha(), 0) << "nothing drawn from the values";

    // The part came: the controls that showed show again, and only those.
    panel.setLoaded (true);
    EXPECT_TRUE (panel.isEnabled());
    EXPECT_TRUE (panel.knob.isVisible());
    EXPECT_FALSE (hidden.isVisible());
    image = paint();
    EXPECT_EQ (image.getPixelAt (95, 10), juce::Colour (0xff00ff00));
    EXPECT_EQ (image.getPixelAt (45, 35).getAlpha(), 255);
    // The local slider is detached before the locals go out of scope.
    panel.removeChildComponent (&hidden);
}

TEST_F (ModuleBase, APatternNotYetHadFromTheDeviceTakesNoEditFromAControl)
{
    ProbePanel panel (device, (int) DataPart::Filter);
    // A byte copy of the record is taken so that memcmp can show that no byte changed.
    const auto before = device.patternRecord (0);

    // The synchronous notification delivers the move to the base at once, and the base refuses it
    // because pattern 0 was never received.
    panel.knob.setValue (77, juce::sendNotificationSync);
    EXPECT_FALSE (panel.write (panel.level, 55));
    const auto after = device.patternRecord (0);
    EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0) << "nobody has seen its values";
    EXPECT_TRUE (device.describePendingEdits().empty()) << "nothing waits to go out";

    // Once the device sent it, the same control edits it.
    deviceSent (device, 0, [] (PatternRecord&) {});
    panel.knob.setValue (78, juce::sendNotificationSync);
    EXPECT_EQ (device.patternRecord (0).data.instruments[device.selectedInstrument()].filterLevel.get(), 78);
    EXPECT_EQ (device.describePendingEdits().size(), 1u);
    // The pending edit is due to be announced as the panel's part, Filter, of data part 0.
    EXPECT_EQ (dueAnnounce (device, PartRef::data (0)), std::optional<int> ((int) DataPart::Filter));
}

TEST_F (ModuleBaseOnDevice, AnEditReachesTheDeviceAnnouncedAsThePanelsPartAndTheSameValueAgainSendsNothing)
{
    // The stored level must differ from 77 so that the first write is a real change and is
    // uploaded.
    ASSERT_NE (deviceLevel(), 77);
    EXPECT_TRUE (panel->write (panel->level, 77));
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().uploadsCompleted == 1; }));
    EXPECT_EQ (device->observations().lastAnnounce->part, (int) DataPart::Filter);
    EXPECT_EQ (deviceLevel(), 77);

    ASSERT_TRUE (atRest());
    device->clearReceived();
    // The write succeeds because the field already holds 77, but nothing is queued to go out.
    EXPECT_TRUE (panel->write (panel->level, 77)) << "the field holds the number";
    panel->updateFromDevice();
    ASSERT_EQ (panel->knob.getValue(), 77);
    // The handler is called directly, because a Slider does not notify when its value does not
    // change.
    panel->sliderValueChanged (&panel->knob);   // told of a move that left the knob where it was
    ASSERT_TRUE (atRest());
    EXPECT_TRUE (device->received().empty()) << "no edit, nothing sent";
    EXPECT_EQ (device->observations().uploadsCompleted, 1);
}

TEST_F (ModuleBaseOnDevice, ADragsMovesEndWithTheDeviceHoldingTheLastOne)
{
    // The moves of one drag, as fast as the mouse brings them: none waits for the device, and no
    // drag end follows.
    for (int value = 1; value <= 60; ++value)
        panel->knob.setValue (value, juce::sendNotificationSync);
    // The sixty moves were made without waiting, so only a link at rest shows that the last value,
    // 60, got through.
    ASSERT_TRUE (atRest());
    EXPECT_EQ (deviceLevel(), 60);
    EXPECT_EQ (device->observations().lastAnnounce->part, (int) DataPart::Filter);
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
    EXPECT_TRUE (deviceHoldsDataPart (*device, *zarvo));
}
