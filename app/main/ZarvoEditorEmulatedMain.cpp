// The same program, its MIDI ports an emulated device in this process. It prints every
// system-exclusive message the emulated device receives, one line each as it arrives, so that a
// run can be checked from outside; nothing is kept for later, so a long session stays as small
// as a short one.
#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "ZarvoEditorApplication.h"
#include "ZarvoEmulator.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator emulator (*bus);
    emulator.writeReceivedTo ([] (const juce::MidiMessage& message) {
        if (message.isSysEx())
            std::printf ("Emulated device received: %s\n",
                         juce::String::toHexString (message.getSysExData(), message.getSysExDataSize()).toRawUTF8());
    });
    Zarvo::useInstancePorts (bus);   // before anything asks for the device object

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new ZarvoEditorApplication(); };
    const int result = juce::JUCEApplicationBase::main (argc, (const char**) argv);
    std::fflush (stdout);
    return result;
}
