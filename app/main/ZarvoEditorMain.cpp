// The program: the device object on JUCE's MIDI ports.
#include "ZarvoEditorApplication.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new ZarvoEditorApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
