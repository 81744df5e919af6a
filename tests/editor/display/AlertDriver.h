#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Acts on the alert window that is modal, from inside its modal loop, as a user would. An act
// that does not end the alert (a key that lost its button) fails the test instead of holding
// it in the alert's loop for good.
struct WhenAlertOpens : juce::Timer
{
    explicit WhenAlertOpens (std::function<void (juce::AlertWindow&)> a) : act (std::move (a)) { startTimer (5); }
    void timerCallback() override
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (seen)
        {
            if (alert == nullptr || alert != answered.getComponent())
                stopTimer();
            else if (juce::Time::getMillisecondCounter() > giveUpAt)
            {
                stopTimer();
                ADD_FAILURE() << "the alert stayed open after it was answered";
                alert->exitModalState (0);
            }
            return;
        }
        if (alert != nullptr)
        {
            seen = true;
            answered = alert;
            giveUpAt = juce::Time::getMillisecondCounter() + 20000;
            act (*alert);
        }
    }
    std::function<void (juce::AlertWindow&)> act;
    bool seen = false;
    juce::Component::SafePointer<juce::AlertWindow> answered;
    juce::uint32 giveUpAt = 0;
};

inline juce::StringArray buttonTexts (juce::AlertWindow& alert)
{
    juce::StringArray texts;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

inline void click (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            button->triggerClick();
}
