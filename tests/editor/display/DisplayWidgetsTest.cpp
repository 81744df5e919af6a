// Widgets that need a display: alert windows, and hovering with the real mouse pointer.
#include "PaintProbe.h"
#include "XWindowProbe.h"
#include "ZarvoLookAndFeel.h"
#include "ZarvoStepperSlider.h"

#include <gtest/gtest.h>

using juce::Colour;

namespace
{
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Through the X server, as a user moves it: JUCE's own pointer warp from inside the process
// brings no motion events back to it.
void moveMouseTo (juce::Component& c, juce::Point<int> local)
{
    const auto p = c.localPointToGlobal (local);
    XWindowProbe().movePointer (p.x, p.y);
    pump (150);
}
} // namespace

TEST (ZarvoLookAndFeelAlerts, AlertWithoutIconGetsTheFlatLookWithATitleStrip)
{
    ZarvoLookAndFeel lf;
    const Colour background (0xff1a1a1a);
    for (auto icon : { juce::MessageBoxIconType::NoIcon, juce::MessageBoxIconType::WarningIcon })
    {
        juce::AlertWindow alert ("Title", "Message", icon);
        alert.setLookAndFeel (&lf);
        alert.setSize (300, 120);
        juce::TextLayout layout;
        const auto image = PaintProbe::paint (300, 120, [&] (juce::Graphics& g) { lf.drawAlertBox (g, alert, { 20, 40, 260, 40 }, layout); });

        EXPECT_EQ (image.getPixelAt (290, 100), background);
        // The framework draws an alert with an icon: no strip.
        const auto strip = icon == juce::MessageBoxIconType::NoIcon ? background.brighter (0.2f) : background;
        EXPECT_EQ (image.getPixelAt (290, 10), strip);
        alert.setLookAndFeel (nullptr);
    }

    const auto title = lf.getAlertWindowTitleFont();
    EXPECT_TRUE (title.isBold());
    EXPECT_FLOAT_EQ (title.getHeight(), 15.0f);
    EXPECT_NE (title.getTypefaceName(), "Oswald");
}

TEST (ZarvoStepperSliderHover, ArrowsShowWhileThePointerIsOverAnyPartOfTheStepper)
{
    ZarvoLookAndFeel lf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    {
        juce::Component window;
        window.setBounds (100, 100, 200, 120);
        ZarvoStepperSlider stepper;
        stepper.setBounds (20, 20, 54, 40);
        window.addAndMakeVisible (stepper);
        window.addToDesktop (0);
        window.setVisible (true);
        moveMouseTo (window, { 150, 100 });
        pump (200);
        ASSERT_FALSE (stepper.incButton.isVisible());

        moveMouseTo (stepper, { 40, 20 });   // onto the value bar
        EXPECT_TRUE (stepper.incButton.isVisible());
        EXPECT_TRUE (stepper.decButton.isVisible());

        moveMouseTo (stepper, { 7, 16 });    // from the bar onto the up arrow
        EXPECT_TRUE (stepper.incButton.isVisible());
        EXPECT_TRUE (stepper.decButton.isVisible());

        moveMouseTo (window, { 150, 100 });  // off the stepper
        EXPECT_FALSE (stepper.incButton.isVisible());
        EXPECT_FALSE (stepper.decButton.isVisible());
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
