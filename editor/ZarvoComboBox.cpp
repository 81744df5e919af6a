#include "ZarvoComboBox.h"

// The base class made the label as it was constructed.
ZarvoComboBox::ZarvoComboBox (const juce::String& name) : ComboBox (name), labelMadeBy (&getLookAndFeel())
{
    setHasFocusOutline (true);
}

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

void ZarvoComboBox::showPopup()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    auto* before = modal.getModalComponent (0);
    ComboBox::showPopup();

    // The pop-up is the modal component the base class just opened: its end is told here too
    // (before the base class hears of it and keeps the choice).
    auto* popup = modal.getModalComponent (0);
    if (popup == nullptr || popup == before)
        return;
    modal.attachCallback (popup, juce::ModalCallbackFunction::create ([list = SafePointer<ZarvoComboBox> (this)] (int) {
        if (list != nullptr)
            list->giveKeyboardBack();
    }));
}

void ZarvoComboBox::giveKeyboardBack()
{
    if (! hasKeyboardFocus (true))
        return;
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        if (parent->getWantsKeyboardFocus() && parent->isShowing())
        {
            parent->grabKeyboardFocus();
            return;
        }
    }
    giveAwayKeyboardFocus();
}
