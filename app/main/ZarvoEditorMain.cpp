// The program: the device object on JUCE's MIDI ports.
#include "XWindowManagerAtoms.h"
#include "ZarvoEditorApplication.h"

int main (int argc, char* argv[])
{
    XWindowManagerAtoms::makeSureTheyExist();   // before the framework opens its display
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new ZarvoEditorApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
