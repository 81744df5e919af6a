#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The main window's content is built and operated through its callbacks: no display needed. The
// test thread is the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
