/*
 * Records the current pattern and selected instrument so that a later check can tell whether the
 * selection has moved, and opens or dismisses call-out boxes for a control.
 */
#include "ZarvoCallOutTarget.h"

ZarvoCallOutTarget ZarvoCallOutTarget::ofSelection (Zarvo& device)
{
    const int pattern = device.currentPattern.load();
    // An index past the last pattern means there is no current record; the default target holds -1
    // for both fields.
    if (pattern >= Zarvo::patternCount)
        return {};
    return { pattern, device.selectedInstrument() };
}

bool ZarvoCallOutTarget::selectionMoved (Zarvo& device) const
{
    const auto now = ofSelection (device);
    return now.pattern >= 0 && (now.pattern != pattern || now.instrument != instrument);
}

void ZarvoCallOutTarget::close (juce::Component& content)
{
    if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void ZarvoCallOutTarget::launch (std::unique_ptr<juce::Component> content, juce::Component& pointAt)
{
    auto* window = pointAt.getTopLevelComponent();
    // A control that is its own top-level component has no window to host the box, so the box goes
    // on the desktop at the control's screen bounds.
    if (window == &pointAt)
    {
        juce::CallOutBox::launchAsynchronously (std::move (content), pointAt.getScreenBounds(), nullptr);
        return;
    }
    juce::CallOutBox::launchAsynchronously (std::move (content), window->getLocalArea (&pointAt, pointAt.getLocalBounds()), window);
}
