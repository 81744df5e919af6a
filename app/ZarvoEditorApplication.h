#pragma once

#include "XEventQueueWatch.h"
#include "XWindowWatch.h"
#include "ZarvoLookAndFeel.h"
#include "ZarvoTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The application: one instance at a time, one window. At the end of the run it disconnects
// the device before the window goes. A start that finds another copy running brings that copy's
// window to the front (raising it itself where no window manager would) and ends, saying on
// standard error whether the window came; a start with no display to open its window on says so
// and ends with code 1. Message thread only.
class ZarvoEditorApplication : public juce::JUCEApplication
{
public:
    ZarvoEditorApplication();
    ~ZarvoEditorApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // The window: a native title bar with minimise and close, not resizable, whose whole
    // content is the MainContentComponent. Its close button quits the application.
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, ZarvoLookAndFeel& lookAndFeel);
        void closeButtonPressed() override;

    private:
        void buildContent();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    const XEventQueueWatch* getEventQueueWatch() const noexcept { return eventQueueWatch.get(); }

private:
    // Made once the display is open, while the window is built; gone before the framework
    // shuts down.
    std::unique_ptr<ZarvoTypefaceAhead> typefaceAhead;
    // Declared first of the rest so that it goes last, after the window, and before JUCE shuts down.
    std::unique_ptr<ZarvoLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    // These go before the window they watch.
    std::unique_ptr<XEventQueueWatch> eventQueueWatch;
    std::unique_ptr<XWindowWatch> windowWatch;
    bool initialised = false;
};
