// The yardstick of the start-up benchmark: a JUCE program that opens one empty window of the
// editor's size and kind (native title bar, minimise and close, fixed size, centred), built with
// the same JUCE, flags and static libraries as the editor, started the same way.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class MinimalWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Zarvo Minimal Window"; }
    const juce::String getApplicationVersion() override { return "1.0.1"; }
    // The editor takes the single-instance lock too: so does its yardstick.
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise (const juce::String&) override { window = std::make_unique<Window> (getApplicationName()); }
    void shutdown() override { window.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    struct Window : juce::DocumentWindow
    {
        explicit Window (const juce::String& name)
            : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (true);
            setResizable (false, false);
            auto* content = new juce::Component();
            content->setSize (1149, 700);
            setContentOwned (content, true);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }
        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
    };

    std::unique_ptr<Window> window;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new MinimalWindowApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
