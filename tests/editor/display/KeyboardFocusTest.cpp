// Where the keyboard goes as the user clicks about the window, and what the arrow keys change
// then. The content runs in a window of its own on the display, connected to the emulated
// device, and is driven through its window's peer with the clicks and keys that the X events of
// a user's mouse and keyboard become.
#include "MainContentFixture.h"
#include "AsTheProgramsWindow.h"
#include "XWindowProbe.h"
#include "ZarvoLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
class KeyboardFocus : public MainContentFixture
{
protected:
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lf);
        MainContentFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A frequency with room to go down, for every instrument the device may have selected.
        changeDeviceData ([] (_DATA_PATTERN_BODY& d) {
            for (auto& entry : d.instruments)
                entry.filterFrequency.set (50);
        });
        reload();

        ASSERT_TRUE (showAsTheProgramsWindow (*content, eventQueueWatch)) << "the window never got the keyboard";
    }

    void TearDown() override
    {
        eventQueueWatch.reset();
        MainContentFixture::TearDown();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::ComponentPeer& peer() { return *content->getPeer(); }

    // A left click at a point of a component: the X pointer goes there (a step short of it
    // first, as a moving pointer arrives), the window follows it, then the button goes down and
    // up through the window as its X events would. Clicks lie a second apart: none is a
    // double-click.
    void click (juce::Component& target, juce::Point<int> at)
    {
        const auto screen = target.localPointToGlobal (at);
        const auto local = content->getLocalPoint (&target, at);
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        for (const auto& step : { screen.translated (1, 1), screen })
        {
            XWindowProbe().movePointer (step.x, step.y);
            const auto there = content->getLocalPoint (nullptr, step);
            // What the pointer's arrival shows (a stepper's arrows) is under it from the next step.
            ASSERT_TRUE (pumpUntil ([&] {
                auto* under = mouse.getComponentUnderMouse();
                auto* shown = content->getComponentAt (there);
                return under != nullptr && (under == shown || (step != screen && under->isParentOf (shown)));
            })) << "the window did not follow the pointer";
        }
        const auto send = [&] (juce::ModifierKeys mods) {
            eventTime += 100;
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local.toFloat(), mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
        };
        eventTime += 1000;
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send ({});
        ASSERT_TRUE (atRest());
    }
    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre()); }

    void press (int keyCode)
    {
        peer().handleKeyPress (juce::KeyPress (keyCode));
        ASSERT_TRUE (atRest());
    }

    // Opens a list with a click and closes it again with Escape, choosing nothing.
    void openAndClose (juce::ComboBox& list)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        ASSERT_NO_FATAL_FAILURE (click (list));
        ASSERT_TRUE (pumpUntil ([&] { return modal.getNumModalComponents() > 0; })) << "the list did not open";
        ASSERT_TRUE (list.hasKeyboardFocus (true)) << "an open list has the keyboard";
        ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpUntil ([&] { return modal.getNumModalComponents() == 0; })) << "Escape did not close the list";
    }

    // The pixels of the look-and-feel's focus mark around a component, once the framework has
    // placed the mark for the keyboard's latest move.
    int markPixelsAround (juce::Component& c)
    {
        pumpFor (50);
        const auto area = content->getLocalArea (&c, c.getLocalBounds()).expanded (3);
        const auto image = content->createComponentSnapshot (area, true, 1.0f);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == juce::Colour (ZarvoLookAndFeel::focusOutlineColour) ? 1 : 0;
        return count;
    }

    // A point of the window where nothing but the background is.
    juce::Point<int> bareBackground()
    {
        for (int y = 5; y < content->getHeight(); y += 10)
            for (int x = 5; x < content->getWidth(); x += 10)
                if (content->getComponentAt (x, y) == content.get())
                    return { x, y };
        ADD_FAILURE() << "no bare background";
        return {};
    }

    _INSTRUMENT_ENTRY selectedEntry() { return zarvo->patternRecord (zarvo->currentPattern).data.instruments[zarvo->selectedInstrument()]; }
    uint16_t storedFilterType() { return selectedEntry().filterType.get(); }

    ZarvoLookAndFeel lf;
    std::unique_ptr<XEventQueueWatch> eventQueueWatch;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (KeyboardFocus, AClosedListGivesTheKeyboardBackAndAClickedKnobTakesTheArrowKeysAndShowsIt)
{
    auto& type = content->filterPanel.getTypeBox();
    auto& freq = content->filterPanel.getFreqKnob();
    const int typeBefore = type.getSelectedId();
    const auto storedTypeBefore = storedFilterType();
    ASSERT_EQ (freq.getValue(), 50.0);
    EXPECT_EQ (markPixelsAround (freq), 0);

    ASSERT_NO_FATAL_FAILURE (openAndClose (type));
    // Nothing chosen, and the closed list no longer takes the arrows.
    ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::downKey));
    EXPECT_EQ (type.getSelectedId(), typeBefore);
    EXPECT_TRUE (content->hasKeyboardFocus (false)) << "the background has it back";

    ASSERT_NO_FATAL_FAILURE (click (freq));
    EXPECT_TRUE (freq.hasKeyboardFocus (true));
    EXPECT_GT (markPixelsAround (freq), 20) << "the knob is marked as the one the keys go to";
    ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::downKey));
    ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::downKey));
    EXPECT_EQ (freq.getValue(), 48.0) << "the arrows step the knob clicked";
    EXPECT_EQ (selectedEntry().filterFrequency.get(), 48);
    EXPECT_EQ (type.getSelectedId(), typeBefore) << "and not the list closed before";
    EXPECT_EQ (storedFilterType(), storedTypeBefore);
}

TEST_F (KeyboardFocus, AClickThatNoMarkedControlTakesGivesTheKeyboardToTheBackground)
{
    auto& freq = content->filterPanel.getFreqKnob();
    auto& bars = content->barLengthCombo;
    const int barsBefore = bars.getSelectedId();
    const auto rhythmBefore = zarvo->patternRecord (zarvo->currentPattern).rhythm;

    struct Case
    {
        const char* where;
        juce::Component* target;
        juce::Point<int> at;
    };
    auto& panel = content->filterPanel;
    const Case cases[] = {
        { "the bare background", content.get(), bareBackground() },
        { "a panel's title", &panel, { panel.getWidth() / 2, 6 } },
        { "a picture", &content->midiLabelImage, content->midiLabelImage.getLocalBounds().getCentre() },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.where);
        // A knob has the keyboard, and a list was opened and closed meanwhile.
        ASSERT_NO_FATAL_FAILURE (click (freq));
        ASSERT_TRUE (freq.hasKeyboardFocus (true));
        ASSERT_NO_FATAL_FAILURE (openAndClose (bars));
        ASSERT_NO_FATAL_FAILURE (click (freq));
        const double freqBefore = freq.getValue();

        ASSERT_NO_FATAL_FAILURE (click (*k.target, k.at));
        EXPECT_TRUE (content->hasKeyboardFocus (false));
        EXPECT_EQ (markPixelsAround (freq), 0) << "no control is marked";
        ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::downKey));
        ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::upKey));
        ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::upKey));
        EXPECT_EQ (freq.getValue(), freqBefore);
        EXPECT_EQ (bars.getSelectedId(), barsBefore);
    }
    const auto rhythmAfter = zarvo->patternRecord (zarvo->currentPattern).rhythm;
    EXPECT_EQ (0, std::memcmp (&rhythmBefore, &rhythmAfter, sizeof (rhythmBefore)))
        << "the bar length was never changed unseen";
}

TEST_F (KeyboardFocus, AClickOnAStepperValueOrArrowTakesTheKeyboardForIt)
{
    auto& tempo = content->tempoStepper;
    const double before = tempo.slider.getValue();

    // Its value opens for typing.
    ASSERT_NO_FATAL_FAILURE (click (tempo.slider));
    EXPECT_TRUE (tempo.hasKeyboardFocus (true));
    EXPECT_GT (markPixelsAround (tempo.slider), 20);

    ASSERT_NO_FATAL_FAILURE (click (*content, bareBackground()));
    ASSERT_FALSE (tempo.hasKeyboardFocus (true));
    EXPECT_EQ (markPixelsAround (tempo.slider), 0);

    // Its down arrow, shown once the pointer is over the stepper, steps it and leaves the arrow
    // keys with it.
    ASSERT_NO_FATAL_FAILURE (click (tempo, tempo.decButton.getBounds().getCentre()));
    EXPECT_NEAR (tempo.slider.getValue(), before - 0.1, 1e-9);
    EXPECT_TRUE (tempo.hasKeyboardFocus (true));
    EXPECT_GT (markPixelsAround (tempo.slider), 20);
    ASSERT_NO_FATAL_FAILURE (press (juce::KeyPress::downKey));
    EXPECT_NEAR (tempo.slider.getValue(), before - 0.2, 1e-9);
    EXPECT_EQ (zarvo->patternRecord (zarvo->currentPattern).rhythm.tempo.get(), (int16_t) std::lround ((before - 0.2) * 10.0));
}
