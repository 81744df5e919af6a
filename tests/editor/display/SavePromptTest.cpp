// The autosave choice's save prompt, the real alert window: it needs a display.
#include "MainContentFixture.h"
#include "Zarvo.h"

#include <gtest/gtest.h>

namespace
{
// Acts on the alert window that is modal, from inside its modal loop, as a user would.
struct WhenAlertOpens : juce::Timer
{
    // The timer polls every 5 ms. A modal loop keeps dispatching messages, so this callback still
    // runs while the prompt's loop blocks the caller of choose, and the test can act on the window
    // from inside that loop.
    explicit WhenAlertOpens (std::function<void (juce::AlertWindow&)> a) : act (std::move (a)) { startTimer (5); }
    void timerCallback() override
    {
        // Only an AlertWindow counts. Any other modal component, or none, leaves the timer running
        // so it looks again on the next tick.
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            // The timer is stopped before act runs, so the answer is given once even if act starts
            // another modal loop.
            stopTimer();
            seen = true;
            act (*alert);
        }
    }
    std::function<void (juce::AlertWindow&)> act;
    // seen is set only when an alert was found. Tests read it after choose returns to tell whether
    // a prompt appeared at all.
    bool seen = false;
};

// Takes the labels of the alert's direct TextButton children in child order, so comparing against
// StringArray ("Save", "Discard") also checks their order.
juce::StringArray buttonTexts (juce::AlertWindow& alert)
{
    juce::StringArray texts;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

// Triggers each direct TextButton child whose label equals text. If none matches, nothing is
// clicked.
void click (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            button->triggerClick();
}

class SavePrompt : public MainContentFixture
{
};
} // namespace

TEST_F (SavePrompt, AutosaveAsksInItsOwnPromptAndSendsTheEditModeChosen)
{
    auto& c = *content;
    // One step of a sequence whose state carries over. id is the combo item chosen, code the
    // autosaveMode the device should report, and stored the pattern record's autosave field. The
    // steps alternate so each prompt starts from off (id 2, 0x7F, stored 0). Return or Save gives
    // 0x7E, Escape or Discard gives 0x7D, and both store 1.
    struct Case
    {
        int id;
        std::function<void (juce::AlertWindow&)> answer;   // none: no prompt expected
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
        // Steps that expect no prompt stop the timer at once, so their empty answer is never
        // called. seen then stays false, which is what the next check expects.
        if (! k.answer)
            prompt.stopTimer();
        choose (c.autosaveCombo, k.id);
        EXPECT_EQ (prompt.seen, (bool) k.answer) << (int) k.code;
        if (k.answer)
        {
            EXPECT_EQ (title, "Save changes");
            EXPECT_EQ (buttons, juce::StringArray ("Save", "Discard"));
        }
        // The device's report arrives later, so messages are pumped until it shows the expected
        // mode. The code is streamed so a failure names its step.
        ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == k.code; })) << (int) k.code;
        EXPECT_EQ (zarvo->patternStore[zarvo->currentPattern].data.autosave, k.stored);
        EXPECT_EQ (c.autosaveCombo.getSelectedId(), k.id);
    }
}

TEST_F (SavePrompt, APromptEndedWithoutAnAnswerSendsNothing)
{
    auto& c = *content;
    choose (c.autosaveCombo, 2);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == 0x7F; }));

    // The window goes, or the program quits: either way the prompt's loop ends with no button,
    // and the framework's answer 0.
    WhenAlertOpens prompt ([] (juce::AlertWindow& a) { a.exitModalState (0); });
    // choose blocks inside the prompt's modal loop until the timer ends it with result 0.
    choose (c.autosaveCombo, 1);
    ASSERT_TRUE (prompt.seen);
    // Gives any message 100 ms to arrive before checking that none did.
    pumpFor (100);
    EXPECT_EQ (device->observations().autosaveMode, 0x7F) << "nothing the user did not choose";
    EXPECT_EQ (zarvo->patternStore[zarvo->currentPattern].data.autosave, 0);
}

TEST_F (SavePrompt, ARefreshDuringThePromptDoesNotUndoTheChoice)
{
    auto& c = *content;
    choose (c.autosaveCombo, 2);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == 0x7F; }));

    WhenAlertOpens prompt ([&] (juce::AlertWindow& a) {
        c.refreshAll();   // the record still says off
        // While the prompt is open, a refresh from the record leaves the combo on the old choice,
        // 2.
        EXPECT_EQ (c.autosaveCombo.getSelectedId(), 2);
        click (a, "Save");
    });
    choose (c.autosaveCombo, 1);
    ASSERT_TRUE (prompt.seen);
    // After Save the combo shows the new choice before the device has confirmed it.
    EXPECT_EQ (c.autosaveCombo.getSelectedId(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return device->observations().autosaveMode == 0x7E; }));
    // Re-reading from the device keeps item 1, so the device stored what the screen shows.
    reload();
    EXPECT_EQ (c.autosaveCombo.getSelectedId(), 1) << "the device and the screen agree";
}

