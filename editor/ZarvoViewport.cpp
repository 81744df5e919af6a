#include "ZarvoViewport.h"

ZarvoViewport::ZarvoViewport() : juce::Viewport (juce::String()) {}

void ZarvoViewport::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ZarvoViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // Last registered first; a listener may shorten the array under the walk.
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;
        listeners.getUnchecked (i)->viewportAreaChanged (this, newVisibleArea);
    }
}
