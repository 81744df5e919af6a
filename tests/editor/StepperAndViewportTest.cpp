/*
 * Tests for the stepper widget and the viewport. The stepper cases check four things: how the
 * slider and its two arrow buttons are laid out, what the value box is like, how arrow clicks step
 * the value, and how typed text is handled, with the arrows shown only while hovered. The fixture
 * installs the look-and-feel under test as the framework default for each test's whole life, so
 * each value box a stepper makes comes from it. Arrow clicks change the value at once, but
 * listeners only hear of it once the message loop runs. The viewport case checks the order and
 * count of its scroll notifications.
 */
#include "ZarvoLookAndFeel.h"
#include "ZarvoStepperSlider.h"
#include "ZarvoViewport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct StepperTest : ::testing::Test
{
    // lf is a member, so it is built before this body runs and the pointer is valid. The
    // destructor clears the default before lf is destroyed, so the framework is never left
    // pointing at a dead object.
    StepperTest() { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
    ~StepperTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // Runs pending asynchronous messages for up to ms milliseconds. This is how the slider's
    // queued change notifications get delivered inside a test.
    static void runMessageLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Takes the slider's first Label child as its value box. It returns null if there is none,
    // which the callers turn into a failed assertion.
    static juce::Label* valueBox (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    ZarvoLookAndFeel lf;
};

// Records every value it is told about, so a test can count notifications as well as read them.
struct CountingListener : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    std::vector<double> values;
};
} // namespace

// The expected font heights fit 0.9 x height capped at 28, plus one point. A height of 40 gives 28
// + 1 = 29, and 25 gives 22.5 + 1 = 23.5.
TEST_F (StepperTest, LaysOutBarAndArrowsAndRemakesTheValueBoxForItsHeight)
{
    struct Case
    {
        int w, h;
        float fontHeight;
    };
    // The main window's steppers: swing, tempo, velocity, last step, side.
    for (const auto& c : { Case { 54, 40, 29.0f }, Case { 60, 40, 29.0f }, Case { 45, 40, 29.0f }, Case { 42, 25, 23.5f } })
    {
        ZarvoStepperSlider stepper;
        stepper.setSize (c.w, c.h);
        // The slider fills everything right of a 14-pixel strip. The 15-pixel-wide arrows
        // therefore overlap it by one column.
        EXPECT_EQ (stepper.slider.getBounds(), juce::Rectangle<int> (14, 0, c.w - 14, c.h));
        // For a height of 40 the up arrow covers rows 12 to 20 and the down arrow rows 21 to 29:
        // stacked on the middle line with no gap.
        EXPECT_EQ (stepper.incButton.getBounds(), juce::Rectangle<int> (0, c.h / 2 - 8, 15, 9));
        EXPECT_EQ (stepper.decButton.getBounds(), juce::Rectangle<int> (0, c.h / 2 + 1, 15, 9));

        // The box is looked up after setSize, so this checks the box that exists for the new
        // height.
        auto* box = valueBox (stepper.slider);
        ASSERT_NE (box, nullptr);
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), c.fontHeight) << c.w << "x" << c.h;
        EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centredRight));
    }
}

// The thumb colour is transparent, so the bar draws no fill. The arrows already belong to the
// stepper, but they stay hidden until hover.
TEST_F (StepperTest, StartsAsAnInvisibleBarWithHiddenArrows)
{
    ZarvoStepperSlider stepper;
    EXPECT_EQ (stepper.slider.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (stepper.slider.findColour (juce::Slider::thumbColourId), juce::Colours::transparentBlack);
    EXPECT_TRUE (stepper.slider.isVisible());
    EXPECT_EQ (stepper.slider.getParentComponent(), &stepper);
    EXPECT_EQ (stepper.incButton.getParentComponent(), &stepper);
    EXPECT_FALSE (stepper.incButton.isVisible());
    EXPECT_FALSE (stepper.decButton.isVisible());
    EXPECT_EQ (stepper.incButton.getName(), "Inc");
    EXPECT_EQ (stepper.decButton.getName(), "Dec");
}

// Steps are clamped by the range. At 32 with a maximum of 32, up stays at 32, and at 0 with a
// minimum of 0, down stays at 0. In both cases nothing is sent, because nothing changed.
TEST_F (StepperTest, ArrowsStepByTheIntervalWithinTheRangeAndNotifyAsynchronously)
{
    struct Case
    {
        double min, max, interval, start;
        bool up;
        double expected;
    };
    const Case cases[] = {
        { 40, 250, 0.1, 120.0, true, 120.1 },     // tempo
        { 40, 250, 0.1, 120.0, false, 119.9 },
        { -50, 50, 1, 0, false, -1 },             // swing
        { 1, 32, 1, 32, true, 32 },               // last step at its maximum
        { 0, 127, 1, 0, false, 0 },               // velocity at its minimum
    };
    for (const auto& c : cases)
    {
        ZarvoStepperSlider stepper;
        stepper.slider.setRange (c.min, c.max, c.interval);
        stepper.slider.setValue (c.start, juce::dontSendNotification);
        CountingListener listener;
        stepper.slider.addListener (&listener);

        // The click handler is called directly, so no mouse or display is needed.
        stepper.buttonClicked (c.up ? &stepper.incButton : &stepper.decButton);
        EXPECT_NEAR (stepper.slider.getValue(), c.expected, 1e-9);
        // The value is already updated here, yet the listener must still be empty: the
        // notification waits in the message queue.
        EXPECT_TRUE (listener.values.empty()) << "heard before the message loop ran";

        runMessageLoop (20);
        // A tolerance is used because 120.0 + 0.1 is not exact in binary floating point.
        const bool changed = std::abs (c.expected - c.start) > 1e-9;
        EXPECT_EQ (listener.values.size(), changed ? 1u : 0u) << c.start;
        // The listener is destroyed before the stepper at the end of the iteration, so it is
        // unregistered first.
        stepper.slider.removeListener (&listener);
    }
}

// Only whole numbers pass: an optional sign, surrounding spaces, a leading dot and the slider's
// suffix are accepted. Anything with extra characters, a second sign or dot, or nothing at all
// leaves the start value in place and sends nothing.
TEST_F (StepperTest, TypedTextThatIsNoNumberLeavesTheValueAndTellsNoOne)
{
    struct Case
    {
        const char* typed;
        double min, max, interval, start;
        const char* suffix;
        double expected;   // the start: nothing changes
    };
    const Case cases[] = {
        { "abc", 40, 250, 0.1, 120.0, "", 120.0 },       // the framework read 0, then the minimum
        { "12abc", -50, 50, 1, 0, "%", 0 },               // and 12
        { "", -50, 50, 1, 7, "%", 7 },
        { "-", -100, 100, 1, 22, "", 22 },
        { "1.2.3", 40, 250, 0.1, 120.0, "", 120.0 },
        { "--5", -100, 100, 1, 22, "", 22 },
        { "5 5", -100, 100, 1, 22, "", 22 },
        { "%", -50, 50, 1, 7, "%", 7 },
        { "-13", -100, 100, 1, 22, "", -13 },             // numbers still go in
        { " 42 ", -100, 100, 1, 22, "", 42 },
        { "+5", -100, 100, 1, 22, "", 5 },
        { "-12%", -50, 50, 1, 7, "%", -12 },
        { "120.5", 40, 250, 0.1, 120.0, "", 120.5 },
        { ".5", 0, 10, 0.5, 3, "", 0.5 },
        { "300", 40, 250, 0.1, 120.0, "", 250.0 },        // and the range limits them
    };
    for (const auto& c : cases)
    {
        ZarvoStepperSlider stepper;
        stepper.setSize (60, 40);
        stepper.slider.setRange (c.min, c.max, c.interval);
        stepper.slider.setTextValueSuffix (c.suffix);
        stepper.slider.setValue (c.start, juce::dontSendNotification);
        CountingListener listener;
        stepper.slider.addListener (&listener);
        auto* box = valueBox (stepper.slider);
        ASSERT_NE (box, nullptr);

        // The synchronous notification makes the label hand its text to the slider straight away,
        // so the outcome can be checked without running the message loop.
        box->setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (stepper.slider.getValue(), c.expected, 1e-9) << "\"" << c.typed << "\"";
        const bool changed = std::abs (c.expected - c.start) > 1e-9;
        EXPECT_EQ (listener.values.size(), changed ? 1u : 0u) << "\"" << c.typed << "\"";
        // A rejected entry is replaced by the formatted held value. For example, "abc" gives way
        // to the text for 120.0.
        EXPECT_EQ (box->getText(), stepper.slider.getTextFromValue (stepper.slider.getValue())) << "shows the value it holds";
        stepper.slider.removeListener (&listener);
    }
}

// After the mouse leaves, the arrows hide again. Disabling the stepper stops an enter from showing
// them.
TEST_F (StepperTest, HoverShowsTheArrowsAndLeavingHidesThem)
{
    // Without a display no mouse is over anything: an exit hides, an enter from any part shows.
    ZarvoStepperSlider stepper;
    stepper.setSize (54, 40);
    // Builds an event at position zero whose source and origin are the given component. This lets
    // an enter be sent as if it came from the inner slider or from the stepper itself.
    const auto event = [] (juce::Component& c) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
    };

    stepper.mouseEnter (event (stepper.slider));
    EXPECT_TRUE (stepper.incButton.isVisible());
    EXPECT_TRUE (stepper.decButton.isVisible());

    stepper.mouseExit (event (stepper.slider));
    EXPECT_FALSE (stepper.incButton.isVisible());
    EXPECT_FALSE (stepper.decButton.isVisible());

    // A disabled stepper offers no arrows to click.
    stepper.setEnabled (false);
    stepper.mouseEnter (event (stepper));
    EXPECT_FALSE (stepper.incButton.isVisible());
    EXPECT_FALSE (stepper.decButton.isVisible());
}

//==============================================================================
namespace
{
// Appends (itself, area) to a log shared by all instances, so the order of calls across listeners
// can be read back.
struct RecordingListener : ZarvoViewport::Listener
{
    RecordingListener (std::vector<std::pair<RecordingListener*, juce::Rectangle<int>>>& l) : log (l) {}
    void viewportAreaChanged (ZarvoViewport*, const juce::Rectangle<int>& area) override { log.push_back ({ this, area }); }
    std::vector<std::pair<RecordingListener*, juce::Rectangle<int>>>& log;
};
} // namespace

// The content is 877 high in a 192-high viewport, so a scroll to y 300 lies within reach.
TEST (ZarvoViewport, TellsListenersOfEveryScrollLastRegisteredFirstEachOnce)
{
    std::vector<std::pair<RecordingListener*, juce::Rectangle<int>>> log;
    RecordingListener a (log), b (log);

    juce::Component content;
    content.setSize (512, 877);
    ZarvoViewport viewport;
    viewport.setSize (530, 192);
    // The viewport does not own the content. Because content is declared first, it outlives the
    // viewport.
    viewport.setViewedComponent (&content, false);

    // a is added twice and null once, yet only two calls follow. The repeat and the null are
    // dropped, and b, the newest distinct listener, is called first. The second add of a does not
    // move it ahead of b.
    viewport.addListener (&a);
    viewport.addListener (&b);
    viewport.addListener (&a);
    viewport.addListener (nullptr);

    // Starting from an empty log means only the scroll's own calls are counted.
    log.clear();
    viewport.setViewPosition (0, 300);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].first, &b);
    EXPECT_EQ (log[1].first, &a);
    EXPECT_EQ (log[0].second, viewport.getViewArea());
    EXPECT_EQ (log[0].second.getY(), 300);
    EXPECT_EQ (log[1].second, log[0].second);

    log.clear();
    viewport.setViewPosition (0, 300);   // no change, no call
    EXPECT_TRUE (log.empty());
}
