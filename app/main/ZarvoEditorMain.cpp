// The program: the device object on JUCE's MIDI ports.
#include "XWindowManagerAtoms.h"
#include "ZarvoEditorApplication.h"
#include "ZarvoTypeface.h"

int main (int argc, char* argv[])
{
    makeTypefaceAhead();
    XWindowManagerAtoms::makeSureTheyExist();   // before the framework opens its display
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new ZarvoEditorApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
