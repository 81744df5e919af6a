#include "ZarvoBackgroundFocus.h"

ZarvoBackgroundFocus::ZarvoBackgroundFocus (juce::Component& b) : background (b)
{
    background.setWantsKeyboardFocus (true);
    background.addMouseListener (this, true);
}

ZarvoBackgroundFocus::~ZarvoBackgroundFocus() { background.removeMouseListener (this); }

void ZarvoBackgroundFocus::mouseDown (const juce::MouseEvent& e)
{
    // The control clicked keeps the keyboard it took, when it shows that it has it: the clicked
    // component itself, or the control it is part of (a knob's value box, a list's text).
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* clicked = e.eventComponent;
    if (focused != nullptr && clicked != nullptr && (focused == clicked || focused->isParentOf (clicked)) && isMarked (*focused))
        return;
    if (background.isShowing() && ! background.hasKeyboardFocus (false))
        background.grabKeyboardFocus();
}

bool ZarvoBackgroundFocus::isMarked (const juce::Component& component) const
{
    for (auto* c = &component; c != nullptr && c != &background; c = c->getParentComponent())
        if (c->hasFocusOutline())
            return true;
    return false;
}
