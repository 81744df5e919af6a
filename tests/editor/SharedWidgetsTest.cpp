/*
 * Tests the shared widgets drawn through ZarvoLookAndFeel: which state image LumoImageButton
 * chooses and where its fit modes place it, and how it and ZarvoImageComponent apply a tint by the
 * image's alpha. It also checks LumoTextButton's font size, text insets, colours by toggle and
 * enabled state, and justification. Pixels come from PaintProbe snapshots, and checks run on exact
 * or near colours, counts and opaque bounds.
 */
#include "LumoImageButton.h"
#include "LumoTextButton.h"
#include "PaintProbe.h"
#include "ZarvoColourIds.h"
#include "ZarvoImageComponent.h"
#include "ZarvoLookAndFeel.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>

using juce::Colour;
using juce::Image;

namespace
{
const Colour red (0xffff0000), green (0xff00ff00), blue (0xff0000ff), white (0xffffffff);

// Widgets drawn through the program's look-and-feel, as in the window.
struct WidgetTest : ::testing::Test
{
    // Installs the look-and-feel as the default for each test; the destructor body clears it
    // before the member lf is destroyed, so the default never points to a dead object.
    WidgetTest() { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
    ~WidgetTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZarvoLookAndFeel lf;
};

// Bit flags, so a case can give any mix of state images and still name the one it expects.
enum Slot
{
    normal = 1,
    over = 2,
    down = 4,
    disabled = 8
};
} // namespace

TEST_F (WidgetTest, ImageButtonChoosesTheImageOfItsState)
{
    const Image images[] = { PaintProbe::solid (2, 2, red), PaintProbe::solid (2, 2, green), PaintProbe::solid (2, 2, blue),
                             PaintProbe::solid (2, 2, white) };
    // Each slot has its own solid colour, so the image chosen shows which slot was picked.
    const auto imageOf = [&] (Slot s) { return s == normal ? images[0] : s == over ? images[1] : s == down ? images[2] : images[3]; };

    struct Case
    {
        const char* what;
        int slotsSet;
        juce::Button::ButtonState state;
        bool toggled, selfEnabled, parentEnabled;
        int expected;   // a Slot, or 0 for no image
    };
    using B = juce::Button;
    // Taken from the table: a missing over image falls back to normal, and a missing down image
    // falls back to over, then normal. Toggled on acts like down. Disabled, by the button or its
    // parent, uses only the disabled image, which wins over toggled; without that image there is
    // none.
    const Case cases[] = {
        { "idle", normal | over | down | disabled, B::buttonNormal, false, true, true, normal },
        { "hovered", normal | over | down | disabled, B::buttonOver, false, true, true, over },
        { "hovered, no over image", normal | down, B::buttonOver, false, true, true, normal },
        { "pressed", normal | over | down | disabled, B::buttonDown, false, true, true, down },
        { "pressed, no down image", normal | over, B::buttonDown, false, true, true, over },
        { "pressed, normal only", normal, B::buttonDown, false, true, true, normal },
        { "toggled on", normal | over | down, B::buttonNormal, true, true, true, down },
        { "toggled on, normal only", normal, B::buttonNormal, true, true, true, normal },
        { "toggled on, normal and over", normal | over, B::buttonNormal, true, true, true, over },
        { "disabled", normal | over | down | disabled, B::buttonNormal, false, false, true, disabled },
        { "disabled and toggled", normal | over | down | disabled, B::buttonNormal, true, false, true, disabled },
        { "disabled without disabled image", normal | over | down, B::buttonNormal, false, false, true, 0 },
        { "parent disabled", normal | over | down | disabled, B::buttonNormal, false, true, false, disabled },
    };
    for (const auto& c : cases)
    {
        juce::Component parent;
        LumoImageButton button;
        parent.addAndMakeVisible (button);
        // Slots not in slotsSet get a null Image.
        button.setStateImages (c.slotsSet & normal ? imageOf (normal) : Image(), c.slotsSet & over ? imageOf (over) : Image(),
                               c.slotsSet & down ? imageOf (down) : Image(), c.slotsSet & disabled ? imageOf (disabled) : Image());
        button.setState (c.state);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.selfEnabled);
        // Disabling the parent alone must lead to the disabled image, as the "parent disabled"
        // case expects.
        parent.setEnabled (c.parentEnabled);

        const auto chosen = button.getImageForCurrentState();
        if (c.expected == 0)
            EXPECT_TRUE (chosen.isNull()) << c.what;
        else
            EXPECT_EQ (chosen, imageOf ((Slot) c.expected)) << c.what;
    }
}

TEST_F (WidgetTest, DisabledImageButtonWithoutDisabledImageDrawsNothing)
{
    LumoImageButton button;
    button.setSize (20, 20);
    // The disabled image is empty; enabled, the button draws its red normal image, counted with a
    // tolerance of 255.
    button.setStateImages (PaintProbe::solid (4, 4, red), PaintProbe::solid (4, 4, red), PaintProbe::solid (4, 4, red), {});
    EXPECT_GT (PaintProbe::countPixels (PaintProbe::snapshot (button), red, 255), 0);
    button.setEnabled (false);
    // Disabled with no disabled image: no fallback to another image, so nothing is drawn.
    EXPECT_TRUE (PaintProbe::isBlank (PaintProbe::snapshot (button)));
}

TEST_F (WidgetTest, ImageButtonFitsItsImageByTheFitModes)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int iw, ih, w, h;
        bool scale, keep;
        R expected;
    };
    // Worked from the table: with scale and keep, 100 x 50 in 40 x 40 scales by 0.4 to 40 x 20,
    // centred at y (40 - 20) / 2 = 10. With keep only, 20 x 10 stays unscaled and is centred at
    // (10, 15). With neither, 60 x 60 stays at its size, centred at -10 and spilling over the
    // edges. With scale only, the image is stretched to 40 x 40.
    const Case cases[] = {
        { 100, 50, 40, 40, true, true, { 0, 10, 40, 20 } },
        { 50, 100, 40, 40, true, true, { 10, 0, 20, 40 } },
        { 94, 94, 47, 47, true, true, { 0, 0, 47, 47 } },       // the pictures are made at twice the size
        { 174, 75, 85, 38, true, true, { 0, 0, 85, 37 } },      // 85 x 36.6 rounds to 37
        { 100, 50, 40, 40, true, false, { 0, 0, 40, 40 } },
        { 20, 10, 40, 40, false, true, { 10, 15, 20, 10 } },
        { 60, 60, 40, 40, false, false, { -10, -10, 60, 60 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LumoImageButton::imageArea (c.iw, c.ih, c.w, c.h, c.scale, c.keep), c.expected)
            << c.iw << "x" << c.ih << " in " << c.w << "x" << c.h << " scale " << c.scale << " keep " << c.keep;

    // And the paint puts it there.
    LumoImageButton button;
    button.setSize (40, 40);
    button.setStateImages (PaintProbe::solid (100, 50, red), {}, {}, {});
    // The painted area equals the scale-and-keep case, so a new button fits that way until
    // setImageFit changes it.
    EXPECT_EQ (PaintProbe::opaqueBounds (PaintProbe::snapshot (button)), R (0, 10, 40, 20));
    button.setImageFit (true, false);
    EXPECT_EQ (PaintProbe::opaqueBounds (PaintProbe::snapshot (button)), R (0, 0, 40, 40));
}

TEST_F (WidgetTest, TintRecoloursTheImageByItsAlpha)
{
    // Left half opaque red, right half red at alpha 0x80.
    auto image = PaintProbe::paint (40, 20, [] (juce::Graphics& g) {
        g.setColour (red);
        g.fillRect (0, 0, 20, 20);
        // The right half at alpha 0x80 shows whether a tint keeps the image's own coverage.
        g.setColour (red.withAlpha ((juce::uint8) 0x80));
        g.fillRect (20, 0, 20, 20);
    });

    LumoImageButton button;
    button.setSize (40, 20);
    button.setStateImages (image, {}, {}, {});
    ZarvoImageComponent picture;
    picture.setSize (40, 20);
    picture.setImage (image);

    // Untinted: the image's own colours.
    for (juce::Component* c : { (juce::Component*) &button, (juce::Component*) &picture })
    {
        const auto shot = PaintProbe::snapshot (*c);
        EXPECT_EQ (shot.getPixelAt (10, 10), red);
        // Compared with near, since drawing at partial alpha may round the values.
        EXPECT_TRUE (PaintProbe::near (shot.getPixelAt (30, 10), red.withAlpha ((juce::uint8) 0x80)));
    }

    // An opaque tint: the image's alpha is the tint's coverage.
    for (juce::Component* c : { (juce::Component*) &button, (juce::Component*) &picture })
    {
        // The tint is set through tintColourId on each component itself.
        c->setColour (tintColourId, blue);
        const auto shot = PaintProbe::snapshot (*c);
        EXPECT_EQ (shot.getPixelAt (10, 10), blue);
        EXPECT_TRUE (PaintProbe::near (shot.getPixelAt (30, 10), blue.withAlpha ((juce::uint8) 0x80)));
    }

    // A half-transparent tint: the button draws it as it is, the image component fully opaque.
    const auto halfBlue = blue.withAlpha ((juce::uint8) 0x80);
    button.setColour (tintColourId, halfBlue);
    picture.setColour (tintColourId, halfBlue);
    EXPECT_TRUE (PaintProbe::near (PaintProbe::snapshot (button).getPixelAt (10, 10), halfBlue));
    // Same half-alpha tint: the button keeps its alpha, the image component comes out fully opaque
    // blue.
    EXPECT_EQ (PaintProbe::snapshot (picture).getPixelAt (10, 10), blue);

    // The tint is the component's own: one set on a parent does not count.
    juce::Component parent;
    ZarvoImageComponent child;
    parent.addAndMakeVisible (child);
    parent.setColour (tintColourId, blue);
    child.setSize (40, 20);
    child.setImage (image);
    // The parent's tint is ignored, so the child still shows its image's red.
    EXPECT_EQ (PaintProbe::snapshot (child).getPixelAt (10, 10), red);
}

TEST_F (WidgetTest, ImageComponentShowsItsImageCentredAndScaledToFit)
{
    ZarvoImageComponent picture ("caption");
    EXPECT_EQ (picture.getName(), "caption");
    picture.setSize (40, 40);
    // Without an image the component paints nothing.
    EXPECT_TRUE (PaintProbe::isBlank (PaintProbe::snapshot (picture)));

    picture.setImage (PaintProbe::solid (100, 50, red));
    // Same placement as the scale-and-keep fit: 100 x 50 in 40 x 40 gives 40 x 20 at y 10.
    EXPECT_EQ (PaintProbe::opaqueBounds (PaintProbe::snapshot (picture)), juce::Rectangle<int> (0, 10, 40, 20));

    // The 174 x 75 category picture in the 85 x 38 area of its 170 x 76 siblings.
    picture.setSize (85, 38);
    picture.setImage (PaintProbe::solid (174, 75, red));
    const auto bounds = PaintProbe::opaqueBounds (PaintProbe::snapshot (picture));
    EXPECT_EQ (bounds.getWidth(), 85);
    // The width fills all 85 pixels; the height, 75 * 85 / 174 = 36.6, is allowed one pixel either
    // way of 37.
    EXPECT_NEAR (bounds.getHeight(), 37, 1);
}

TEST_F (WidgetTest, TextButtonFontFollowsTheButtonHeight)
{
    struct Case
    {
        int height;
        float fontHeight;
    };
    // Heights 10 and 13 both give 13, so 13 is the smallest font in these cases; above that the
    // font grows with the height, to 13.6 at 14, 37 at 40 and 58.6 at 64.
    for (const auto& c : { Case { 10, 13.0f }, Case { 40, 37.0f }, Case { 64, 58.6f }, Case { 13, 13.0f }, Case { 14, 13.6f } })
    {
        LumoTextButton button;
        button.setSize (100, c.height);
        const auto font = button.getTextFont();
        EXPECT_NEAR (font.getHeight(), c.fontHeight, 1e-4) << c.height;
        // Every height uses the typeface given by oswaldTypeface().
        EXPECT_EQ (font.getTypefacePtr().get(), oswaldTypeface().get());
    }
}

TEST_F (WidgetTest, TextButtonInsetsItsTextByCornersAndFont)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        int connectedEdges;
        R expected;
    };
    // Connected on the left, the left inset drops from 8 to 5 while the right one stays 8: 100 - 5
    // - 8 = 87. A 4-pixel-wide button gets width 4 - 3 - 3 = -2, which the colour test relies on
    // to draw no text.
    const Case cases[] = {
        // The pattern-name button: 320 x 64, font 58.6, fontPart 23, corners 32.
        { 320, 64, 0, { 18, 4, 284, 56 } },
        { 100, 24, 0, { 8, 4, 84, 16 } },
        { 100, 24, juce::Button::ConnectedOnLeft, { 5, 4, 87, 16 } },
        { 100, 10, 0, { 4, 3, 92, 4 } },
        { 4, 40, 0, { 3, 4, -2, 32 } },
    };
    for (const auto& c : cases)
    {
        LumoTextButton button;
        button.setSize (c.w, c.h);
        button.setConnectedEdges (c.connectedEdges);
        EXPECT_EQ (button.getTextArea(), c.expected) << c.w << "x" << c.h;
    }
}

TEST_F (WidgetTest, TextButtonDrawsBackgroundAndTextInItsColours)
{
    LumoTextButton button;
    button.setButtonText ("NO NAME");
    button.setSize (120, 30);
    button.setColour (ZarvoColourIds::textButtonBackground, blue);
    button.setColour (ZarvoColourIds::textButtonTextOff, red);
    button.setColour (ZarvoColourIds::textButtonOnBackground, green);
    button.setColour (ZarvoColourIds::textButtonTextOn, white);

    auto shot = PaintProbe::snapshot (button);
    // Blue pixels are counted with a tolerance of 100, and the text is checked by its red reaching
    // an alpha above 240.
    EXPECT_GT (PaintProbe::countPixels (shot, blue, 100), 100);   // the look-and-feel's outline
    EXPECT_GT (PaintProbe::maxAlphaOf (shot, red), 240);

    button.setToggleState (true, juce::dontSendNotification);
    shot = PaintProbe::snapshot (button);
    EXPECT_GT (PaintProbe::countPixels (shot, green, 100), 100);
    EXPECT_GT (PaintProbe::maxAlphaOf (shot, white), 240);
    // Toggled on, the on colours are used and the off text colour does not appear at all.
    EXPECT_EQ (PaintProbe::maxAlphaOf (shot, red), 0);

    button.setToggleState (false, juce::dontSendNotification);
    button.setEnabled (false);
    // Disabled, the text is drawn at about half alpha, 128 within 4.
    EXPECT_NEAR (PaintProbe::maxAlphaOf (PaintProbe::snapshot (button), red), 128, 4);

    // No room for text: the background alone.
    button.setEnabled (true);
    button.setSize (4, 40);
    shot = PaintProbe::snapshot (button);
    // At 4 x 40 the text area has negative width, so no red text pixel is drawn.
    EXPECT_EQ (PaintProbe::countPixels (shot, red), 0);
}

TEST_F (WidgetTest, TextButtonJustificationPlacesTheText)
{
    LumoTextButton button;
    button.setButtonText ("AB");
    button.setSize (200, 30);
    // A transparent background leaves only the text opaque, so the opaque bounds are the text's
    // bounds.
    button.setColour (ZarvoColourIds::textButtonBackground, juce::Colours::transparentBlack);
    button.setColour (ZarvoColourIds::textButtonTextOff, red);
    EXPECT_EQ (button.getJustification(), juce::Justification (juce::Justification::centred));

    // opaqueBounds is given 1 as its threshold here; centred text in a 200-wide button must centre
    // within 3 pixels of x 100.
    const auto centred = PaintProbe::opaqueBounds (PaintProbe::snapshot (button), 1);
    EXPECT_NEAR (centred.getCentreX(), 100, 3);

    button.setJustification (juce::Justification::topLeft);
    const auto left = PaintProbe::opaqueBounds (PaintProbe::snapshot (button), 1);
    // Top-left justification puts the text's left edge within the first 20 pixels.
    EXPECT_LT (left.getX(), 20);
}
