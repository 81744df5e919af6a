#include "EmulatedDevice.h"
#include "XWindowProbe.h"
#include "Zarvo.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
std::shared_ptr<VirtualMidiBus> bus;
std::unique_ptr<ZarvoEmulator> device;
} // namespace

ZarvoEmulator& emulatedDevice() { return *device; }

// Windows need a display: this program runs under Xvfb. Its device object talks to an emulated
// device in the process, as the emulated program's does.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // The tests make application objects of their own; JUCE wants to know it is a program with one.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    XWindowProbe::prepareForJuceWindows();
    bus = std::make_shared<VirtualMidiBus>();
    device = std::make_unique<ZarvoEmulator> (*bus);
    Zarvo::useInstancePorts (bus);

    int result;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
