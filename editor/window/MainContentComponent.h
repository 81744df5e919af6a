#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The whole content of the main window, 1149 x 700, drawn over the background picture that
// carries every caption of the window. Listens to the device object's change messages.
// Message thread only.
class MainContentComponent : public juce::Component, public juce::ChangeListener
{
public:
    MainContentComponent();
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
