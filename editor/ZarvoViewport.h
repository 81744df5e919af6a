#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A viewport that tells its listeners whenever its visible area changes, the last registered
// first. Listeners stay for the viewport's life and are not owned. Message thread only.
class ZarvoViewport : public juce::Viewport
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void viewportAreaChanged (ZarvoViewport* viewport, const juce::Rectangle<int>& newVisibleArea) = 0;
    };

    ZarvoViewport();

    // Ignores a null listener and one already registered.
    void addListener (Listener*);

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarvoViewport)
};
