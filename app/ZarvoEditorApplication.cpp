#include "ZarvoEditorApplication.h"
#include "MainContentComponent.h"
#include "MainLayout.h"
#include "XWindowManagerAtoms.h"
#include "ZarvoDrawAhead.h"
#include "Zarvo.h"

#include <cstdio>

ZarvoEditorApplication::ZarvoEditorApplication() = default;

ZarvoEditorApplication::~ZarvoEditorApplication()
{
    windowWatch.reset();
    eventQueueWatch.reset();
    mainWindow.reset();
    if (lookAndFeel != nullptr && &juce::Desktop::getInstance().getDefaultLookAndFeel() == lookAndFeel.get())
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

const juce::String ZarvoEditorApplication::getApplicationName() { return "Zarvo Editor"; }
const juce::String ZarvoEditorApplication::getApplicationVersion() { return "1.0.1"; }

// JUCE keeps the others out with an inter-process lock, on Linux as elsewhere.
bool ZarvoEditorApplication::moreThanOneInstanceAllowed() { return false; }

void ZarvoEditorApplication::initialise (const juce::String&)
{
    initialised = true;
    if (! XWindowManagerAtoms::prepare())
    {
        std::fprintf (stderr, "%s cannot open its window: there is no X display (DISPLAY is %s).\n"
                              "On a machine without a display, start it under xvfb-run:\n"
                              "    xvfb-run -a -s \"-screen 0 1280x800x24\" %s\n",
                      getApplicationName().toRawUTF8(),
                      std::getenv ("DISPLAY") != nullptr ? ("\"" + juce::String (std::getenv ("DISPLAY")) + "\"").toRawUTF8() : "not set",
                      juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toRawUTF8());
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Not before: reading the font files beside the framework's loading of the X libraries slows
    // both, and the window needs the display first.
    if (typefaceAhead == nullptr)
        typefaceAhead = std::make_unique<ZarvoTypefaceAhead>();

    if (lookAndFeel == nullptr)
        lookAndFeel = std::make_unique<ZarvoLookAndFeel>();
    windowWatch.reset();
    eventQueueWatch.reset();
    mainWindow.reset (new MainWindow (getApplicationName(), *lookAndFeel));
    eventQueueWatch = std::make_unique<XEventQueueWatch> (*mainWindow);
    // A window destroyed by another program ends the run as its close button would; a second
    // start that asks for the window, which the framework does not pass on here, brings it up.
    windowWatch = std::make_unique<XWindowWatch> (*mainWindow, [this] { systemRequestedQuit(); },
                                                  [this] { anotherInstanceStarted ({}); });
}

void ZarvoEditorApplication::shutdown()
{
    // A second start that found the first one running comes here without a window: it must not
    // reach for the device the first one is talking to.
    if (! initialised)
    {
        // Elsewhere the framework has told the running copy already. Said only when it happened:
        // a copy that hangs, or a display that shows nothing, leaves the window where it was.
        if (XWindowWatch::askRunningCopyToShow (getApplicationName()))
            std::fprintf (stderr, "%s already runs; only one copy runs at a time, so this one brought that copy's window to the front and ends.\n",
                          getApplicationName().toRawUTF8());
        else
            std::fprintf (stderr, "%s already runs; only one copy runs at a time, so this one ends. That copy's window did not come to the front.\n",
                          getApplicationName().toRawUTF8());
    }
    if (mainWindow == nullptr)
        return;

    // The content brings the device object up: a window closed before it was built leaves the
    // device alone.
    const bool deviceUp = mainWindow->getContentComponent() != nullptr;
    // The window goes at once, whatever the device still has to take.
    windowWatch.reset();
    eventQueueWatch.reset();
    mainWindow.reset();
    if (deviceUp)
    {
        // The user's last edits go out before the goodbye, for as long as the device keeps
        // answering; what did not reach it is said here, the last place the user may look.
        auto& device = Zarvo::getInstance();
        for (const auto& line : device.finishAndDisconnect (device.getTimings().quitBoundMs))
            std::fprintf (stderr, "Not sent to the device: %s\n", line.c_str());
    }
}

void ZarvoEditorApplication::anotherInstanceStarted (const juce::String&)
{
    // The user started the program again to get to it: the window comes up where it was.
    if (mainWindow == nullptr)
        return;
    mainWindow->setMinimised (false);
    mainWindow->toFront (true);
    // toFront asks the window manager; without one, nobody would.
    if (windowWatch != nullptr)
        windowWatch->raiseWhereNoWindowManager();
}

void ZarvoEditorApplication::systemRequestedQuit() { quit(); }

//==============================================================================
ZarvoEditorApplication::MainWindow::MainWindow (const juce::String& name, ZarvoLookAndFeel& lookAndFeel)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    // Where the platform has message boxes of its own they are used; Linux has none, and there
    // every alert is drawn by the look-and-feel.
    lookAndFeel.setUsingNativeAlertWindows (true);
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    setUsingNativeTitleBar (true);
    setResizable (false, false);
    centreWithSize (zarvo::layout::contentWidth, zarvo::layout::contentHeight);
    setVisible (true);

    // The first frame waits for the display to map the window and for its next frame tick. The
    // content is built meanwhile, by the first message, and then drawn ahead, so that the frame
    // finds its pictures decoded and its glyphs rendered.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<MainWindow> (this)] {
        if (window != nullptr)
            window->buildContent();
    });
}

void ZarvoEditorApplication::MainWindow::buildContent()
{
    setContentOwned (new MainContentComponent (Zarvo::getInstance()), true);
    drawAhead (*getContentComponent());
}

void ZarvoEditorApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
