/*
 * Checks that ZarvoComboBox keeps the label it shows, its first child, when its panel is moved
 * between parents. The label must be replaced when a look-and-feel above the box changes,
 * including one passed through briefly, or when the box's own text colour is set. Each case builds
 * a fresh window, panel and box, and checks that the label after the change still shows the
 * selected text with the box's justification and text colour.
 */
#include "ZarvoComboBox.h"

#include <gtest/gtest.h>

namespace
{
// The label is taken as the box's first child; the cast gives null when that child is not a Label.
juce::Label* labelOf (juce::ComboBox& box) { return dynamic_cast<juce::Label*> (box.getChildComponent (0)); }

struct BoxInParents
{
    BoxInParents()
    {
        // Ids start at 1, so selecting id 2 shows "1/16"; the centred-right justification is set
        // so the test can see it carried to a new label.
        box.addItemList ({ "1/32", "1/16" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setJustificationType (juce::Justification::centredRight);
        panel.addAndMakeVisible (box);
        window.addAndMakeVisible (panel);
    }

    juce::Component window, panel;
    ZarvoComboBox box;
};
} // namespace

TEST (ComboBox, KeepsItsLabelThroughParentChangesUnlessItsLookAndFeelOrItsColourChanges)
{
    juce::LookAndFeel_V4 otherLook;
    const struct
    {
        const char* change;
        std::function<void (BoxInParents&)> make;
        bool remade;
    } cases[] = {
        { "the panel moved to another parent", [] (BoxInParents& b) { juce::Component other; other.addAndMakeVisible (b.panel); other.removeChildComponent (&b.panel); }, false },
        { "another look-and-feel above", [&] (BoxInParents& b) { b.window.setLookAndFeel (&otherLook); }, true },
        { "the panel moved under a parent of another look-and-feel", [&] (BoxInParents& b) {
              // The panel only passes through a parent with another look-and-feel, which is then
              // cleared, and this still counts as a change that remakes the label.
              juce::Component other;
              other.setLookAndFeel (&otherLook);
              other.addAndMakeVisible (b.panel);
              other.removeChildComponent (&b.panel);
              other.setLookAndFeel (nullptr);
          }, true },
        { "its own text colour set", [] (BoxInParents& b) { b.box.setColour (juce::ComboBox::textColourId, juce::Colours::red); }, true },
    };
    for (const auto& c : cases)
    {
        BoxInParents b;
        // A SafePointer becomes null when the old label is deleted, so after the change before ==
        // nullptr tells whether the label was remade.
        juce::Component::SafePointer<juce::Label> before (labelOf (b.box));
        ASSERT_NE (before, nullptr);
        c.make (b);
        auto* after = labelOf (b.box);
        ASSERT_NE (after, nullptr) << c.change;
        EXPECT_EQ (before == nullptr, c.remade) << c.change;
        EXPECT_EQ (after->getText(), "1/16") << c.change;
        EXPECT_EQ (after->getJustificationType(), juce::Justification::centredRight) << c.change;
        // A remade label must take the box's current text colour, including a red one set on the
        // box itself.
        EXPECT_EQ (after->findColour (juce::Label::textColourId), b.box.findColour (juce::ComboBox::textColourId)) << c.change;
        // Clears the window's look-and-feel before the window is destroyed at the end of the
        // iteration.
        b.window.setLookAndFeel (nullptr);
    }
}
