#include "ZarvoComboBox.h"

// The base class made the label as it was constructed.
ZarvoComboBox::ZarvoComboBox (const juce::String& name) : ComboBox (name), labelMadeBy (&getLookAndFeel()) {}

void ZarvoComboBox::parentHierarchyChanged()
{
    if (&getLookAndFeel() != labelMadeBy)
        ComboBox::parentHierarchyChanged();
}

void ZarvoComboBox::lookAndFeelChanged()
{
    labelMadeBy = &getLookAndFeel();
    ComboBox::lookAndFeelChanged();
}
