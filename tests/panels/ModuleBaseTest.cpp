#include "DeviceTestSupport.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>

namespace
{
// Counts its sends instead of uploading.
struct ProbePanel : ZarvoModuleComponent
{
    using ZarvoModuleComponent::ZarvoModuleComponent;
    using ZarvoModuleComponent::sendThrottled;
    void sendPart() override { ++sends; }
    void updateFromDevice() override {}
    int sends = 0;
};

struct ModuleBase : ::testing::Test
{
    ModuleBase() { ZarvoModuleComponent::setClockForTests ([this] { return now; }); }
    ~ModuleBase() override { ZarvoModuleComponent::setClockForTests ({}); }

    Zarvo device { std::make_shared<VirtualMidiBus>(), ZarvoTimings {} };
    int64_t now = 1'000'000;
};
} // namespace

TEST_F (ModuleBase, ASliderSendNeedsMoreThan500MsSinceTheLastOneOfAnyPanel)
{
    ProbePanel filter (device, 4, "FILTER", juce::Justification::centred);
    ProbePanel amp (device, 5, "AMP ENVELOPE", juce::Justification::centred);

    struct Step
    {
        int64_t at;
        ProbePanel* panel;
        bool sent;
    } steps[] = {
        { 0, &filter, true },     // long after start-up
        { 300, &filter, false },  // 300 ms later: only the record changes
        { 500, &amp, false },     // another panel, exactly 500 ms after the send
        { 501, &amp, true },      // 501 ms after it
        { 400, &filter, false },  // a clock stepped back: wait until it is far enough past again
        { 1001, &filter, false },
        { 1002, &filter, true },
    };
    lastSendTime = now - 10'000;
    const auto start = now;
    for (auto& s : steps)
    {
        now = start + s.at;
        const int before = s.panel->sends;
        EXPECT_EQ (s.panel->sendThrottled(), s.sent) << s.at;
        EXPECT_EQ (s.panel->sends - before, s.sent ? 1 : 0) << s.at;
    }
}

TEST_F (ModuleBase, PaintsTheFrameAndTitleBarInThePanelColourOrGreyWhileInactive)
{
    ProbePanel panel (device, 8, "MODULATION", juce::Justification::centredLeft);
    panel.setBounds (0, 0, 100, 60);
    panel.setColour (juce::Colour (0xff00ff00));

    const std::pair<bool, juce::Colour> cases[] = { { true, juce::Colour (0xff00ff00) }, { false, juce::Colour (0xff66696d) } };
    for (auto [active, frame] : cases)
    {
        panel.setActive (active);
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        panel.paint (g);
        EXPECT_EQ (image.getPixelAt (95, 10), frame) << "title bar";
        EXPECT_EQ (image.getPixelAt (1, 40).getAlpha(), 255) << "outline";
        EXPECT_EQ (image.getPixelAt (50, 40).getAlpha(), 0) << "inside stays clear";
    }
}

TEST_F (ModuleBase, ADragEndUploadsThePanelsPartOnceTheDeviceIsFree)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator emulated (*bus);
    Zarvo connected (bus, fastTimings());
    ASSERT_TRUE (pumpUntil ([&] { return connected.connectionState == ConnectionState::Connected; }));

    struct Panel : ZarvoModuleComponent
    {
        using ZarvoModuleComponent::ZarvoModuleComponent;
        void updateFromDevice() override {}
    } panel (connected, 4, "FILTER", juce::Justification::centred);

    connected.patternStore[0].data.instruments[connected.selectedInstrument()].filterLevel.set (77);
    panel.sliderDragEnded (nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return emulated.observations().uploadsCompleted == 1; }));
    EXPECT_EQ (emulated.observations().lastAnnounce->part, 4);
    EXPECT_EQ (emulated.withMemory ([&] (ZarvoEmulatorMemory& m) {
                   return m.patterns[0].data.instruments[connected.selectedInstrument()].filterLevel.get(); }),
               77);
}

TEST (LastSendTime, StartsAtTheWallClockTimeOfStartUp)
{
    const auto now = juce::Time::currentTimeMillis();
    const int64_t startedAt = lastSendTime.load();
    EXPECT_LE (startedAt, now);
    EXPECT_GT (startedAt, now - 10 * 60 * 1000);
}
