// Events that an X call read into Xlib's queue, where the framework's event loop does not look,
// still reach the window: a close request, and the exposes of showing it.
// Before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XEventQueueWatch.h"
#include "XWindowProbe.h"

namespace
{
struct ProbeWindow : juce::DocumentWindow
{
    ProbeWindow() : DocumentWindow ("Queue probe", juce::Colours::black, DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setSize (200, 100);
        setVisible (true);
    }
    void closeButtonPressed() override { closed = true; }
    bool closed = false;
};

void pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

TEST (XEventQueueWatch, ACloseRequestLeftInXlibsQueueStillReachesTheWindow)
{
    ProbeWindow window;
    XEventQueueWatch watch (window);
    pumpUntil ([] { return false; }, 300);   // mapped and painted; nothing more to come
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);

    XWindowProbe outside;
    ASSERT_TRUE (outside.requestClose ((unsigned long) window.getPeer()->getNativeHandle()));
    {
        // A round trip, as a paint or a pointer query makes: it reads the request into the queue.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto& x = *juce::X11Symbols::getInstance();
        x.xSync (display, False);
        ASSERT_GT (x.xEventsQueued (display, QueuedAlready), 0) << "the request waits in the queue";
    }
    pumpUntil ([&] { return window.closed; }, 2000);
    EXPECT_TRUE (window.closed);
}

TEST (XEventQueueWatch, WhatShowingTheWindowLeftInXlibsQueueIsHandledAsTheWatchStarts)
{
    ProbeWindow window;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    auto& x = *juce::X11Symbols::getInstance();
    const auto queued = [&] {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return x.xEventsQueued (display, QueuedAlready);
    };
    {
        // The round trips of showing a window read its map and expose events into the queue.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x.xSync (display, False);
    }
    ASSERT_GT (queued(), 0) << "showing the window left events in the queue";

    // Handled before the first paint, the exposes join it instead of painting the window again.
    XEventQueueWatch watch (window);
    EXPECT_EQ (queued(), 0);
}
