// The window before the device sent the pattern, clicked as a user would: what the X events of a
// mouse and keyboard become reaches the content through its window's peer. Nothing nobody has
// seen takes a click; once the pattern came, the same clicks edit it.
#include "DeviceSent.h"
#include "DeviceTestSupport.h"
#include "MainContentComponent.h"
#include "AsTheProgramsWindow.h"
#include "ZarvoLookAndFeel.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
class NotLoadedWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lf);
        content = std::make_unique<MainContentComponent> (lonely);
        ASSERT_TRUE (showAsTheProgramsWindow (*content, eventQueueWatch)) << "the window never got the keyboard";
    }

    void TearDown() override
    {
        eventQueueWatch.reset();
        content.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::ComponentPeer& peer() { return *content->getPeer(); }

    // Every message posted so far, and those they post in turn, has run.
    void drain()
    {
        for (int round = 0; round < 2; ++round)
        {
            bool reached = false;
            juce::MessageManager::callAsync ([&reached] { reached = true; });
            ASSERT_TRUE (pumpUntil ([&] { return reached; }));
        }
    }

    void mouse (juce::Point<int> at, juce::ModifierKeys mods)
    {
        eventTime += 100;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
    }

    // The left button down at a point of the window, dragged by (dx, dy) and let go there.
    void drag (juce::Point<int> at, int dx, int dy)
    {
        eventTime += 1000;   // no double-click
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        mouse (at, down);
        for (int step = 1; step <= 4; ++step)
            mouse (at.translated (dx * step / 4, dy * step / 4), down);
        mouse (at.translated (dx, dy), {});
        drain();
    }

    void press (int keyCode)
    {
        peer().handleKeyPress (juce::KeyPress (keyCode));
        drain();
    }

    // The centre of a control, in the window.
    juce::Point<int> centreOf (juce::Component& c) { return content->getLocalArea (&c, c.getLocalBounds()).getCentre(); }

    // Clicks, drags and arrow keys at the filter's FREQ knob, where the user sees it once loaded.
    void workTheFrequencyKnob()
    {
        drag (centreOf (content->filterPanel.getFreqKnob()), 0, -30);
        press (juce::KeyPress::upKey);
        press (juce::KeyPress::upKey);
    }

    int storedFrequency() { return lonely.patternRecord (0).data.instruments[lonely.selectedInstrument()].filterFrequency.get(); }

    Zarvo lonely { std::make_shared<VirtualMidiBus>(), fastTimings() };
    ZarvoLookAndFeel lf;
    std::unique_ptr<MainContentComponent> content;
    std::unique_ptr<XEventQueueWatch> eventQueueWatch;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (NotLoadedWindow, NothingNobodyHasSeenTakesAClickAndOnceThePatternCameTheKnobEditsIt)
{
    auto& freq = content->filterPanel.getFreqKnob();
    const double shownBefore = freq.getValue();
    const auto before = lonely.patternRecord (0);

    workTheFrequencyKnob();
    EXPECT_EQ (freq.getValue(), shownBefore) << "the knob moved";
    EXPECT_FALSE (freq.hasKeyboardFocus (true)) << "the knob took the keyboard";

    // A list and a ring segment, where they would be.
    drag (centreOf (content->barLengthCombo), 0, 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "a list opened";
    drag (centreOf (content->ring).translated (101, 0), 0, 0);
    EXPECT_EQ (content->ring.getSelected(), -1);

    const auto after = lonely.patternRecord (0);
    EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0);
    EXPECT_TRUE (lonely.describePendingEdits().empty());

    // The device sends the pattern: the same clicks edit what it holds.
    deviceSent (lonely, [] (PatternRecord& r) {
        for (auto& entry : r.data.instruments)
            entry.filterFrequency.set (50);
    });
    content->refreshAll();
    drain();
    ASSERT_EQ (freq.getValue(), 50.0);
    workTheFrequencyKnob();
    EXPECT_GT (freq.getValue(), 50.0);
    EXPECT_EQ (storedFrequency(), (int) freq.getValue());
    EXPECT_FALSE (lonely.describePendingEdits().empty());
}
