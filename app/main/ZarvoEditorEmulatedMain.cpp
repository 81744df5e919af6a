// The same program, its MIDI ports an emulated device in this process. It prints every
// system-exclusive message the emulated device receives, one line each as it arrives, so that a
// run can be checked from outside; nothing is kept for later, so a long session stays as small
// as a short one.
#include "VirtualMidiBus.h"
#include "Zarvo.h"
#include "ZarvoEditorApplication.h"
#include "ZarvoEmulator.h"

#include <cstdio>
#include <future>

namespace
{
// The emulated device fills its memory while the framework starts; the device object's first
// look at the ports waits until it has plugged in, so that it finds it at once.
class PortsOnceBuilt : public MidiPorts
{
public:
    PortsOnceBuilt (std::shared_ptr<VirtualMidiBus> b, std::shared_future<void> built) : bus (std::move (b)), ready (std::move (built)) {}

    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return busOnceBuilt().getOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return busOnceBuilt().getInputs(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override { return busOnceBuilt().openOutput (identifier); }
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        return busOnceBuilt().openInput (identifier, callback);
    }

private:
    VirtualMidiBus& busOnceBuilt()
    {
        ready.wait();
        return *bus;
    }

    std::shared_ptr<VirtualMidiBus> bus;
    std::shared_future<void> ready;
};
} // namespace

int main (int argc, char* argv[])
{
    auto bus = std::make_shared<VirtualMidiBus>();
    std::unique_ptr<ZarvoEmulator> emulator;
    const auto built = std::async (std::launch::async, [&] {
                           emulator = std::make_unique<ZarvoEmulator> (*bus);
                           emulator->writeReceivedTo ([] (const juce::MidiMessage& message) {
                               if (! message.isSysEx())
                                   return;
                               std::printf ("Emulated device received: %s\n",
                                            juce::String::toHexString (message.getSysExData(), message.getSysExDataSize()).toRawUTF8());
                               // A pipe or a file would otherwise get the lines in blocks of
                               // several kilobytes, long after the messages came.
                               std::fflush (stdout);
                           });
                       }).share();
    Zarvo::useInstancePorts (std::make_shared<PortsOnceBuilt> (bus, built));   // before anything asks for the device object

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new ZarvoEditorApplication(); };
    const int result = juce::JUCEApplicationBase::main (argc, (const char**) argv);
    built.wait();
    std::fflush (stdout);
    return result;
}
