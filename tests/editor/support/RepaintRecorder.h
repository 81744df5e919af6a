#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// Installed as a component's cached image, it records every repaint the component asks for,
// which works without a window: whole-component repaints and the areas of partial ones. The
// component must be visible and owns the recorder.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // Installs a recorder on the component and returns it, with the install's own repaint
    // forgotten.
    static RepaintRecorder& attach (juce::Component& component)
    {
        component.setVisible (true);
        auto* recorder = new RepaintRecorder();
        component.setCachedComponentImage (recorder);
        recorder->clear();
        return *recorder;
    }

    void clear()
    {
        whole = 0;
        areas.clear();
    }

    int whole = 0;                            // repaint() of the whole component
    std::vector<juce::Rectangle<int>> areas;  // repaint (area)

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++whole;
        return false;   // nothing further to do without a window
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}
};
