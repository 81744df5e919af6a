// The same program, its MIDI ports an emulated device in this process. At exit it prints every
// system-exclusive message the emulated device received, one line each, so that a run can be
// checked from outside.
#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "XWindowManagerAtoms.h"
#include "ZarvoEditorApplication.h"
#include "ZarvoEmulator.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    XWindowManagerAtoms::makeSureTheyExist();   // before the framework opens its display
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator emulator (*bus);
    Zarvo::useInstancePorts (bus);   // before anything asks for the device object

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new ZarvoEditorApplication(); };
    const int result = juce::JUCEApplicationBase::main (argc, (const char**) argv);

    for (const auto& message : emulator.received())
        if (message.isSysEx())
            std::printf ("Emulated device received: %s\n",
                         juce::String::toHexString (message.getSysExData(), message.getSysExDataSize()).toRawUTF8());
    std::fflush (stdout);
    return result;
}
