#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Acts on the alert window that is modal, from inside its modal loop, as a user would.
struct WhenAlertOpens : juce::Timer
{
    explicit WhenAlertOpens (std::function<void (juce::AlertWindow&)> a) : act (std::move (a)) { startTimer (5); }
    void timerCallback() override
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            stopTimer();
            seen = true;
            act (*alert);
        }
    }
    std::function<void (juce::AlertWindow&)> act;
    bool seen = false;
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
