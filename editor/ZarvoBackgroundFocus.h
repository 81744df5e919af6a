#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Makes a container the keyboard's place at rest (the window's background): a click anywhere in
// it that does not land on a control marked while it has the keyboard (knobs, steppers, lists,
// the keyboards) gives the keyboard to the container. A click on a picture, a caption, a panel's
// frame, a button or the piano roll would otherwise leave the keyboard where it was, or hand it
// to the first list of the panel clicked, and arrow keys would then change a control the user
// never picked and cannot see picked.
//
// The container takes no keys itself. Message thread only; made and gone with the container.
class ZarvoBackgroundFocus : private juce::MouseListener
{
public:
    explicit ZarvoBackgroundFocus (juce::Component& background);
    ~ZarvoBackgroundFocus() override;

private:
    // After the framework has moved the focus for the click and the clicked component has seen it.
    void mouseDown (const juce::MouseEvent&) override;
    // The component, or one it lies in below the background, is marked while it has the keyboard.
    bool isMarked (const juce::Component& component) const;

    juce::Component& background;

    JUCE_DECLARE_NON_COPYABLE (ZarvoBackgroundFocus)
};
