// The application object and its window in this process, on the emulated device.
#include "EmulatedDevice.h"
#include "MainContentComponent.h"
#include "PaintProbe.h"
#include "XWindowProbe.h"
#include "Zarvo.h"
#include "ZarvoEditorApplication.h"
#include "ZarvoPicture.h"
#include "ZarvoSysex.h"
#include "zarvo_pictures.h"

#include <gtest/gtest.h>

namespace
{
void runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

TEST (MainWindow, IsAFixedWindowWithNativeTitleBarMinimiseAndCloseThatGoesAtOnceThenSendsTheLastEditAndDisconnects)
{
    auto& device = emulatedDevice();
    ZarvoEditorApplication app;
    EXPECT_EQ (app.getApplicationName(), "Zarvo Editor");
    EXPECT_EQ (app.getApplicationVersion(), "1.0.1");
    EXPECT_FALSE (app.moreThanOneInstanceAllowed());

    app.initialise ({});
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Zarvo Editor");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    const int buttonsAndResizing = juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasMaximiseButton
                                   | juce::ComponentPeer::windowHasCloseButton | juce::ComponentPeer::windowIsResizable;
    EXPECT_EQ (window->getDesktopWindowStyleFlags() & buttonsAndResizing,
               juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasCloseButton);
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xffd3d3d3));

    ASSERT_NE (app.getEventQueueWatch(), nullptr) << "a close request must not wait in Xlib's queue";

    // Shown at once; its content comes with the first message, long before the first frame.
    EXPECT_EQ (window->getContentComponent(), nullptr);
    runMessageLoopUntil ([window] { return window->getContentComponent() != nullptr; });
    auto* content = dynamic_cast<MainContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 1149, 700));
    EXPECT_EQ (window->getWidth(), 1149);
    EXPECT_EQ (window->getHeight(), 700);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), area.getCentreX(), 1);
    EXPECT_NEAR (window->getBounds().getCentreY(), area.getCentreY(), 1);

    // Every component draws through the program's look-and-feel. Linux has no message boxes of
    // its own: whatever the switch says, alerts are drawn by it too.
    auto& lf = juce::Desktop::getInstance().getDefaultLookAndFeel();
    EXPECT_NE (dynamic_cast<ZarvoLookAndFeel*> (&lf), nullptr);
    EXPECT_EQ (&content->getLookAndFeel(), &lf);
   #if JUCE_LINUX
    EXPECT_FALSE (lf.isUsingNativeAlertWindows());
   #endif

    // The content brings the device object up; it finds the emulated device and connects.
    runMessageLoopUntil ([] { return Zarvo::getInstance().connectionState == ConnectionState::Connected && Zarvo::getInstance().isOutputOpen(); }, 10000);
    ASSERT_EQ (Zarvo::getInstance().connectionState, ConnectionState::Connected);
    device.clearReceived();

    // The window goes at once: the last edit and the goodbye go out after it.
    struct WindowWatcher : juce::ComponentListener
    {
        int disconnectsSeenWhenDeleted = -1;
        void componentBeingDeleted (juce::Component&) override { disconnectsSeenWhenDeleted = emulatedDevice().countReceived (ZarvoSysex::sysexDisconnect); }
    } watcher;
    window->addComponentListener (&watcher);

    // An edit just before the quit: its upload is still on its way when shutdown begins.
    content->tempoStepper.slider.setValue (123.4, juce::dontSendNotification);
    content->sliderValueChanged (&content->tempoStepper.slider);
    app.shutdown();
    EXPECT_EQ (app.getMainWindow(), nullptr);
    EXPECT_EQ (watcher.disconnectsSeenWhenDeleted, 0);
    EXPECT_EQ (device.countReceived (ZarvoSysex::sysexDisconnect), 1);
    const auto tempo = device.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[m.currentPattern].rhythm.tempo.get(); });
    EXPECT_EQ (tempo, 1234) << "what the user did last still reaches the device";
    const auto received = device.received();
    ASSERT_FALSE (received.empty());
    EXPECT_EQ (SysexBody (received.back().getSysExData(), received.back().getSysExData() + received.back().getSysExDataSize()),
               ZarvoSysex::sysexDisconnect) << "and the goodbye comes last";
    EXPECT_FALSE (Zarvo::getInstance().isOutputOpen());
}

TEST (MainWindow, ShutdownWithoutAWindowLeavesTheDeviceAlone)
{
    // A second start that found the first running: JUCE calls shutdown without initialise.
    emulatedDevice().clearReceived();
    ZarvoEditorApplication app;
    app.shutdown();
    EXPECT_TRUE (emulatedDevice().received().empty());
}

TEST (MainWindow, ClosedBeforeItsContentWasBuiltLeavesTheDeviceAlone)
{
    // The device object is up and connected, as after an earlier window of this process.
    auto& zarvo = Zarvo::getInstance();
    if (! zarvo.isOutputOpen())
        zarvo.connect ([] (bool) {});
    runMessageLoopUntil ([&zarvo] { return zarvo.connectionState == ConnectionState::Connected && zarvo.isOutputOpen(); }, 10000);
    ASSERT_TRUE (zarvo.isOutputOpen());
    ASSERT_TRUE (zarvo.waitUntilIdle (5000));
    emulatedDevice().clearReceived();

    ZarvoEditorApplication app;
    app.initialise ({});
    app.shutdown();
    // The content's message finds no window.
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    runMessageLoopUntil ([&reached] { return reached; });
    EXPECT_TRUE (emulatedDevice().received().empty());
    EXPECT_TRUE (zarvo.isOutputOpen());
}

TEST (MainWindow, AnotherStartShowsTheMinimisedWindowAgainAndAsksForItAtTheFront)
{
    ZarvoEditorApplication app;
    app.initialise ({});
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);
    runMessageLoopUntil ([window] { return window->getContentComponent() != nullptr; });
    ASSERT_NE (window->getPeer(), nullptr);
    const auto handle = (unsigned long) window->getPeer()->getNativeHandle();

    // The user minimised it, and a window manager did as a window manager does.
    XWindowProbe x;
    ASSERT_TRUE (x.isOpen());
    x.watchActivationRequests();
    x.iconify (handle);
    ASSERT_FALSE (x.isViewable (handle));
    ASSERT_TRUE (window->isMinimised());

    app.anotherInstanceStarted ({});
    runMessageLoopUntil ([&] { return x.isViewable (handle) && x.activationRequested (handle); });
    EXPECT_TRUE (x.isViewable (handle)) << "shown again where it was";
    EXPECT_TRUE (x.activationRequested (handle)) << "and the window manager asked to bring it to the front";
    EXPECT_EQ (window->getScreenBounds().getWidth(), 1149);
    app.shutdown();
}

TEST (MainWindow, BuildsAndDrawsItsContentAheadOfItsFirstFrameOnceItIsShown)
{
    ZarvoEditorApplication app;
    app.initialise ({});
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getContentComponent(), nullptr) << "not while the window is built";

    // The content is built by the first message after the window is shown, and the first band of
    // rows drawn by the next; the display's first frame tick comes much later.
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    runMessageLoopUntil ([&reached] { return reached; });
    auto* content = dynamic_cast<MainContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (window->getBounds().getWidth(), 1149);
    EXPECT_EQ (window->getBounds().getHeight(), 700);
    reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    runMessageLoopUntil ([&reached] { return reached; });
    EXPECT_FALSE (content->background.getPrepared().isNull());
    app.shutdown();
}

TEST (MainContent, PaintsTheBackgroundPictureAtHalfSizeOverItsWholeArea)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);
    ASSERT_EQ (picture.getWidth(), 2298);
    ASSERT_EQ (picture.getHeight(), 1400);

    MainContentComponent content (Zarvo::getInstance());
    EXPECT_EQ (content.getWidth(), 1149);
    EXPECT_EQ (content.getHeight(), 700);
    // The content's own paint, without the children drawn over it.
    juce::Image shot (juce::Image::ARGB, 1149, 700, true);
    {
        juce::Graphics g (shot);
        content.paint (g);
    }

    // Every pixel of the content is covered, and matches the picture at twice its coordinates
    // (where the picture is flat enough that resampling cannot move the colour).
    int compared = 0;
    for (int y = 0; y < 700; y += 7)
        for (int x = 0; x < 1149; x += 7)
        {
            // Resampling may leave the last column a shade short of opaque.
            ASSERT_NEAR (shot.getPixelAt (x, y).getAlpha(), picture.getPixelAt (2 * x, 2 * y).getAlpha(), 3) << x << "," << y;
            const auto a = picture.getPixelAt (2 * x, 2 * y), b = picture.getPixelAt (2 * x + 1, 2 * y + 1);
            if (a == b && a == picture.getPixelAt (2 * x + 1, 2 * y) && a == picture.getPixelAt (2 * x, 2 * y + 1))
            {
                EXPECT_TRUE (PaintProbe::near (shot.getPixelAt (x, y), a, 2)) << x << "," << y;
                ++compared;
            }
        }
    EXPECT_GT (compared, 10000);
}

namespace
{
// The reference look of the content: the large picture fetched from the image cache and drawn
// under a 0.5 scale at every paint, the children over it.
struct ContentOverTheLargePicture : MainContentComponent
{
    using MainContentComponent::MainContentComponent;
    void paint (juce::Graphics& g) override
    {
        const auto picture = juce::ImageCache::getFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        g.drawImageAt (picture, 0, 0);
    }
};
} // namespace

TEST (MainContent, PaintedWindowLooksAsTheLargePictureDrawnAtHalfScaleWithItsChildren)
{
    MainContentComponent content (Zarvo::getInstance());
    ContentOverTheLargePicture large (Zarvo::getInstance());
    // Over the window's own light grey, as on screen; children and all.
    const auto window = [] (juce::Component& c) {
        return PaintProbe::paintOnGround (1149, 700, 1.0f, juce::Colour (0xffd3d3d3),
                                          [&] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
    };
    const auto reference = window (large);
    EXPECT_EQ (PaintProbe::countDifferences (window (content), reference, 2), 0);
    // And again once the cache has let go of the large picture.
    juce::ImageCache::releaseUnusedImages();
    EXPECT_EQ (PaintProbe::countDifferences (window (content), reference, 2), 0);
}

TEST (MainContent, FirstFrameDecodesOnlyThePicturesItShows)
{
    juce::ImageCache::releaseUnusedImages();
    MainContentComponent content (Zarvo::getInstance());
    PaintProbe::snapshot (content);

    for (auto* button : { &content.playButton, &content.stopButton, &content.settingsButton })
    {
        EXPECT_TRUE (ZarvoPicture::isDecoded (button->getImageForCurrentState())) << button->getButtonText();
        button->setState (juce::Button::buttonOver);
        EXPECT_FALSE (ZarvoPicture::isDecoded (button->getImageForCurrentState())) << button->getButtonText() << ": hover";
        button->setState (juce::Button::buttonNormal);
    }
    content.stopButton.setState (juce::Button::buttonDown);
    EXPECT_FALSE (ZarvoPicture::isDecoded (content.stopButton.getImageForCurrentState())) << "pressed";
    content.stopButton.setState (juce::Button::buttonNormal);
}
