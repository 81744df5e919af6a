// The windows the main window's content opens (the save prompt, the error box, the two lists),
// the real ones: they need a display.
#include "AlertDriver.h"
#include "MainContentFixture.h"
#include "ZarvoInstrumentListComponent.h"
#include "ZarvoPatternListComponent.h"
#include "Zarvo.h"

#include <gtest/gtest.h>

namespace
{
// Adds nothing to the fixture; it only groups the autosave prompt tests under a name of their own.
class SavePrompt : public MainContentFixture
{
};

class ContentWindows : public MainContentFixture
{
protected:
    // Scans the desktop's components from the highest index down and returns the first dialog
    // window with that name, or nullptr when none has it. The tests call it again each time rather
    // than keeping a pointer, so a window that has since been deleted reads as nullptr.
    static juce::DialogWindow* dialogTitled (const juce::String& title)
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)); w != nullptr && w->getName() == title)
                return w;
        return nullptr;
    }
};
} // namespace

TEST_F (SavePrompt, AutosaveAsksInItsOwnPromptAndSendsTheEditModeChosen)
{
    auto& c = *content;
    // The cases alternate between ids 2 and 1, so each id 1 case turns autosave on from off, which
    // is what brings the prompt up. Return acts as Save (0x7E) and Escape as Discard (0x7D);
    // turning it off sends 0x7F with no prompt.
    struct Case
    {
        // The autosave list's id that is chosen.
        int id;
        // Answers the prompt as the user would.
        std::function<void (juce::AlertWindow&)> answer;   // none: no prompt expected
        // The mode byte the emulated device should observe, and the autosave value the pattern
        // record should hold afterwards.
        uint8_t code, stored;
    } cases[] = {
        { 1, [] (juce::AlertWindow& a) { static_cast<juce::Component&> (a).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, 0x7E, 1 },
        { 2, nullptr, 0x7F, 0 },
        { 1, [] (juce::AlertWindow& a) { static_cast<juce::Component&> (a).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, 0x7D, 1 },
        { 2, nullptr, 0x7F, 0 },
        { 1, [] (juce::AlertWindow& a) { click (a, "Save"); }, 0x7E, 1 },
        { 2, nullptr, 0x7F, 0 },
        { 1, [] (juce::AlertWindow& a) { click (a, "Discard"); }, 0x7D, 1 },
    };
    for (auto& k : cases)
    {
        juce::String title;
        juce::StringArray buttons;
        WhenAlertOpens prompt ([&] (juce::AlertWindow& a) {
            title = a.getName();
            buttons = buttonTexts (a);
            k.answer (a);
        });
        // With no answer expected, the timer is stopped, so seen stays false and the empty answer
        // is never called.
        if (! k.answer)
            prompt.stopTimer();
        choose (c.autosaveCombo, k.id);
        // The code is streamed into each message so that a failure names its case.
        EXPECT_EQ (prompt.seen, (bool) k.answer) << (int) k.code;
        if (k.answer)
        {
            EXPECT_EQ (title, "Save changes");
            EXPECT_EQ (buttons, juce::StringArray ("Save", "Discard"));
        }
        ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == k.code; })) << (int) k.code;
        // The copy takes the mode once the device did.
        EXPECT_TRUE (pumpUntil ([&] { return zarvo->patternRecord (zarvo->currentPattern).data.autosave == k.stored; })) << (int) k.code;
        // The list keeps the id chosen whichever button answered: Discard changes the mode sent,
        // not the choice shown.
        EXPECT_EQ (c.autosaveCombo.getSelectedId(), k.id);
    }
}

// Starts from off (0x7F), so choosing id 1 brings the prompt up.
TEST_F (SavePrompt, APromptEndedWithoutAnAnswerSendsNothing)
{
    auto& c = *content;
    choose (c.autosaveCombo, 2);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == 0x7F; }));

    // The window goes, or the program quits: either way the prompt's loop ends with no button,
    // and the framework's answer 0.
    WhenAlertOpens prompt ([] (juce::AlertWindow& a) { a.exitModalState (0); });
    choose (c.autosaveCombo, 1);
    ASSERT_TRUE (prompt.seen);
    // Gives any command time to reach the device before checking that none did.
    pumpFor (100);
    EXPECT_EQ (device->observations().autosaveMode, 0x7F) << "nothing the user did not choose";
    EXPECT_EQ (zarvo->patternRecord (zarvo->currentPattern).data.autosave, 0);
}

TEST_F (SavePrompt, ARefreshDuringThePromptDoesNotUndoTheChoice)
{
    auto& c = *content;
    choose (c.autosaveCombo, 2);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == 0x7F; }));

    WhenAlertOpens prompt ([&] (juce::AlertWindow& a) {
        // While the prompt is up, the list still shows off (id 2), and the refresh must leave it
        // there. After Save it must show 1, and so must a reload of the device's data.
        c.refreshAll();   // the record still says off
        EXPECT_EQ (c.autosaveCombo.getSelectedId(), 2);
        click (a, "Save");
    });
    choose (c.autosaveCombo, 1);
    ASSERT_TRUE (prompt.seen);
    EXPECT_EQ (c.autosaveCombo.getSelectedId(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == 0x7E; }));
    reload();
    EXPECT_EQ (c.autosaveCombo.getSelectedId(), 1) << "the device and the screen agree";
}


// The pattern list stops playback: the device sees transport 1 and the play toggle clears. The
// instrument list reads its count from the count list, set here to 8 without notification, and
// leaves playback running.
TEST_F (ContentWindows, ThePatternNameStopsAndOpensItsListInstListOpensWithoutStoppingAndBothCloseWithTheContent)
{
    auto& c = *content;
    c.playButton.setToggleState (true, juce::dontSendNotification);
    c.patternNameButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogTitled ("PATTERN LIST") != nullptr; }));
    EXPECT_EQ (c.patternListWindow.getComponent(), dialogTitled ("PATTERN LIST"));
    EXPECT_NE (dynamic_cast<ZarvoPatternListComponent*> (dialogTitled ("PATTERN LIST")->getContentComponent()), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().transport == 1 && ! c.playButton.getToggleState(); })) << "stopped";
    // Ends the pattern list's modal state, then deletes it, so only the instrument list and the
    // later pattern list are open when the content goes.
    dialogTitled ("PATTERN LIST")->exitModalState (0);
    delete dialogTitled ("PATTERN LIST");

    c.playButton.setToggleState (true, juce::dontSendNotification);
    c.instrumentCountCombo.setSelectedId (8, juce::dontSendNotification);
    c.instrumentListButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogTitled ("INSTRUMENT LIST") != nullptr; }));
    auto* list = dynamic_cast<ZarvoInstrumentListComponent*> (dialogTitled ("INSTRUMENT LIST")->getContentComponent());
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getInstrumentCount(), 8);
    EXPECT_TRUE (c.playButton.getToggleState()) << "not stopped";

    c.patternNameButton.triggerClick();   // the pattern list too
    ASSERT_TRUE (pumpUntil ([&] { return dialogTitled ("PATTERN LIST") != nullptr; }));
    // Destroying the content must take both open lists off the desktop.
    content.reset();
    EXPECT_EQ (dialogTitled ("INSTRUMENT LIST"), nullptr);
    EXPECT_EQ (dialogTitled ("PATTERN LIST"), nullptr);
}

TEST_F (ContentWindows, ShiftOnTheSettingsButtonShowsTheErrorsInAnAlert)
{
    auto& c = *content;
    struct Case
    {
        std::vector<std::string> errors;
        juce::String title, message;
    } cases[] = { { {}, "No errors", "" }, { { "Error one", "Error two" }, "Errors:", "Error one\nError two\n" } };
    // Shift is faked by setting the global modifiers around the click, and they are restored once
    // the alert has been seen, so later cases and tests do not run with Shift held.
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    for (auto& k : cases)
    {
        for (auto& e : k.errors)
            zarvo->addError (e);
        juce::String title, description;
        WhenAlertOpens box ([&] (juce::AlertWindow& a) {
            title = a.getName();
            description = a.getDescription();
            // Ends the alert's loop with 0, so the click returns and the test can continue.
            a.exitModalState (0);
        });
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        c.settingsButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return box.seen; }));
        juce::ModifierKeys::currentModifiers = modifiers;
        EXPECT_EQ (title, k.title);
        // The framework describes an alert as its title and its message.
        EXPECT_EQ (description, k.title + ". " + k.message);
        EXPECT_EQ (c.settingsOverlay, nullptr) << "no overlay with Shift";
        std::vector<std::string> kept;
        zarvo->getErrors (kept);
        EXPECT_EQ (kept, k.errors) << "showing the errors keeps them";
    }
}
