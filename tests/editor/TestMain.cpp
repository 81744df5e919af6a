#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Components, the look-and-feel and painting into images need JUCE's GUI side, not a display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
