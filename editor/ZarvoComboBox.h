#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A drop-down list that makes its text label again only when its look-and-feel has changed.
// JUCE's list makes it again on every change to the parents above it (added to a panel, the
// panel to the window, the window shown), and a label taken out of a showing window asks the X
// server whether the window is minimised: in a window of dozens of lists that is a good part of
// its start. Its own colours reach the label as before, when they are set.
//
// The list has the keyboard only while its pop-up is open, or when the Tab key brought it there,
// and is marked by the look-and-feel while it has it. Once the pop-up closes, chosen from or not,
// the keyboard goes back to the nearest container that takes it (the window's background): the
// arrow keys, which step a list that has the keyboard, must not change it unseen afterwards.
//
// Message thread only.
class ZarvoComboBox : public juce::ComboBox
{
public:
    explicit ZarvoComboBox (const juce::String& name = {});

    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void showPopup() override;

private:
    void giveKeyboardBack();

    const juce::LookAndFeel* labelMadeBy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoComboBox)
};
