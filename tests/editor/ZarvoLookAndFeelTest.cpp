/*
 * Tests for ZarvoLookAndFeel. They check that its colour scheme sits under the framework's colour
 * ids and that colours it does not set come from LookAndFeel_V3. They also check the fonts and
 * geometry it gives buttons, popup menus, combo boxes, slider value boxes, title-bar buttons and
 * call-out boxes. Drawing checks render either a draw call or a whole component into an image
 * through PaintProbe, then probe single pixels, their alpha, or the opaque bounds. Components that
 * must paint themselves are attached to the fixture's look-and-feel with use(). Since lf is a
 * fixture member, it outlives every component a test body creates.
 */
#include "PaintProbe.h"
#include "ZarvoColourIds.h"
#include "ZarvoLookAndFeel.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <cmath>

using juce::Colour;

namespace
{
struct LookAndFeelTest : ::testing::Test
{
    ZarvoLookAndFeel lf;

    // A component drawn through the look-and-feel under test.
    template <typename C>
    void use (C& component)
    {
        component.setLookAndFeel (&lf);
    }
};

// Each entry holds the number the scheme is written against, the framework's own id for that
// widget colour, and the ARGB value expected back.
struct SchemeEntry
{
    int id;
    int juceId;
    juce::uint32 argb;
};

// The scheme, with JUCE's own names beside our numbers: a JUCE id that moved away from ours
// would leave that widget with the framework's colour.
const SchemeEntry scheme[] = {
    { 0x1000700, juce::PopupMenu::backgroundColourId, 0xff262626 },
    { 0x1000600, juce::PopupMenu::textColourId, 0xffa9bbcb },
    { 0x1000800, juce::PopupMenu::highlightedTextColourId, 0xff363636 },
    { 0x1000900, juce::PopupMenu::highlightedBackgroundColourId, 0xfffab064 },
    { 0x1000200, juce::TextEditor::backgroundColourId, 0xff262626 },
    { 0x1000205, juce::TextEditor::outlineColourId, 0xffa9bbcb },
    { 0x1000201, juce::TextEditor::textColourId, 0xffa9bbcb },
    { 0x1000202, juce::TextEditor::highlightColourId, 0xfffab064 },
    { 0x1000203, juce::TextEditor::highlightedTextColourId, 0xff363636 },
    { 0x1000206, juce::TextEditor::focusedOutlineColourId, 0xffa9bbcb },
    { 0x1000204, juce::CaretComponent::caretColourId, 0xffa9bbcb },
    { 0x1000100, juce::TextButton::buttonColourId, 0xff262626 },
    { 0x1000102, juce::TextButton::textColourOffId, 0xffa9bbcb },
    { 0x1000d00, juce::ComboBox::buttonColourId, 0xff262626 },
    { 0x1000a00, juce::ComboBox::textColourId, 0xffa9bbcb },
    { 0x1000e00, juce::ComboBox::arrowColourId, 0xffa9bbcb },
    { 0x1000c00, juce::ComboBox::outlineColourId, 0xff5c5c5c },
    { 0x1001800, juce::AlertWindow::backgroundColourId, 0xff1a1a1a },
    { 0x1001810, juce::AlertWindow::textColourId, 0xffa9bbcb },
    { 0x1001820, juce::AlertWindow::outlineColourId, 0xff000000 },
    { 0x1001900, juce::ProgressBar::backgroundColourId, 0xff262626 },
    { 0x1001a00, juce::ProgressBar::foregroundColourId, 0xffa9bbcb },
    { 0x1000af0, juce::BubbleComponent::backgroundColourId, 0xff3d527d },
    { 0x1001c00, juce::TooltipWindow::textColourId, 0xffe6faff },
};
} // namespace

TEST_F (LookAndFeelTest, SetsTheDarkSchemeUnderTheNumberedColourIds)
{
    for (const auto& e : scheme)
    {
        SCOPED_TRACE (juce::String::toHexString (e.id).toStdString());
        // If the two ids ever differed, the colour set under the number would never reach the
        // framework widget.
        EXPECT_EQ (e.id, e.juceId);
        // Reads the colour back from the look-and-feel itself, not from a widget, so only the
        // scheme is tested here.
        EXPECT_EQ (lf.findColour (e.id), Colour (e.argb));
    }
}

// A sample of ids the scheme leaves alone must match a fresh V3 instance exactly.
TEST_F (LookAndFeelTest, LeavesUnlistedColoursAndScrollBarWidthToTheV3Base)
{
    juce::LookAndFeel_V3 base;
    for (int id : { (int) juce::Slider::thumbColourId, (int) juce::ScrollBar::thumbColourId, (int) juce::Label::textColourId,
                    (int) juce::TextButton::buttonOnColourId, (int) juce::ListBox::backgroundColourId })
        EXPECT_EQ (lf.findColour (id), base.findColour (id)) << std::hex << id;

    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 18);
}

// The factor is 0.7 of the height when the background colour for the current toggle state is
// visible, and 0.9 when it is transparent. The result is raised to at least 12, then one point is
// added. A height of 10 gives 7, raised to 12, plus 1 = 13. Toggled on at 40 with a visible on
// colour gives 28 + 1 = 29.
TEST_F (LookAndFeelTest, TextButtonFontFollowsHeightAndWhetherTheBackgroundShows)
{
    struct Case
    {
        int height;
        Colour background;
        bool toggled;
        Colour onBackground;
        float expectedHeight;
    };
    const Case cases[] = {
        { 20, Colour (0xff262626), false, {}, 15.0f },                    // 0.7 x 20, + 1
        { 20, juce::Colours::transparentBlack, false, {}, 19.0f },        // 0.9 x 20, + 1
        { 10, Colour (0xff262626), false, {}, 13.0f },                    // at least 12
        { 40, Colour (0xff262626), true, juce::Colours::transparentBlack, 37.0f },   // the on colour counts when on
        { 40, juce::Colours::transparentBlack, true, Colour (0xff262626), 29.0f },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button;
        use (button);
        button.setColour (ZarvoColourIds::textButtonBackground, c.background);
        if (c.toggled)
        {
            button.setColour (ZarvoColourIds::textButtonOnBackground, c.onBackground);
            button.setToggleState (true, juce::dontSendNotification);
        }
        const auto font = lf.getTextButtonFont (button, c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expectedHeight) << "height " << c.height;
        // Compares typeface pointers, so the font must use the very object oswaldTypeface()
        // returns.
        EXPECT_EQ (font.getTypefacePtr().get(), oswaldTypeface().get());
    }
}

// Over the button, a dark colour is brightened and a light one darkened by 0.1. Pressed and over
// brightens the dark colour by 0.4.
TEST_F (LookAndFeelTest, ButtonBackgroundIsAnOutlineWhoseColourFollowsTheMouse)
{
    const Colour dark (0xff262626), light (0xffd0d0d0);
    struct Case
    {
        Colour background;
        bool over, down;
        Colour expected;
    };
    const Case cases[] = {
        { dark, false, false, dark },
        { dark, false, true, dark },   // pressed without the mouse over keeps the plain colour
        { dark, true, false, dark.brighter (0.1f) },
        { light, true, false, light.darker (0.1f) },
        { dark, true, true, dark.brighter (0.4f) },
    };
    juce::TextButton button;
    button.setSize (60, 30);
    for (const auto& c : cases)
    {
        // Calls the draw method straight into a 60 x 30 image, so the button's own paint is not
        // involved.
        const auto image = PaintProbe::paint (60, 30, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, c.background, c.over, c.down); });
        // An outline 1 pixel wide on (2, 2, 56, 26): nothing inside, nothing at the edge.
        EXPECT_EQ (image.getPixelAt (30, 15).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (0, 15).getAlpha(), 0);
        const auto top = image.getPixelAt (30, 2);
        EXPECT_GT (top.getAlpha(), 100);
        // The alpha is forced to opaque before comparing, because the anti-aliased outline pixel
        // is only partly covered. A tolerance of 4 absorbs the blending.
        EXPECT_TRUE (PaintProbe::near (top.withAlpha ((juce::uint8) 255), c.expected, 4))
            << top.toDisplayString (true) << " vs " << c.expected.toDisplayString (true);
    }

    // A transparent background draws nothing at all, even when the button is both over and
    // pressed.
    const auto none = PaintProbe::paint (60, 30, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colours::transparentBlack, true, true); });
    EXPECT_TRUE (PaintProbe::isBlank (none));
}

// The text colour is red and the background transparent, so any red pixel comes from the text.
// When disabled, the text's strongest alpha falls to about half.
TEST_F (LookAndFeelTest, ButtonTextIsDimmedWhenDisabledAndSkippedWithoutRoom)
{
    const Colour red (0xffff0000);
    juce::TextButton button ("W");
    use (button);
    button.setColour (ZarvoColourIds::textButtonBackground, juce::Colours::transparentBlack);
    button.setColour (ZarvoColourIds::textButtonTextOff, red);
    button.setSize (60, 30);

    const auto enabled = PaintProbe::snapshot (button);
    EXPECT_GT (PaintProbe::maxAlphaOf (enabled, red), 240);

    button.setEnabled (false);
    const auto disabled = PaintProbe::snapshot (button);
    EXPECT_NEAR (PaintProbe::maxAlphaOf (disabled, red), 128, 4);

    button.setEnabled (true);
    button.setSize (4, 30);   // the side insets eat the whole width
    EXPECT_TRUE (PaintProbe::isBlank (PaintProbe::snapshot (button)));
}

TEST_F (LookAndFeelTest, PopupMenuItemsAre22HighWhateverTheMenuAsks)
{
    // The width is measured with the menu's own font, so the expected item width matches whatever
    // that font gives.
    const float textWidth = lf.getPopupMenuFont().getStringWidthFloat ("Ring Dual Square");
    struct Case
    {
        const char* text;
        bool separator;
        int standardHeight, width, height;
    };
    // Separators take half a positive standard height (30 gives 15) or 10 otherwise. Items are
    // always 22 high, and their width is the text width rounded up plus 44, so empty text gives
    // 44.
    const Case cases[] = {
        { "", true, 30, 50, 15 },
        { "", true, 0, 50, 10 },
        { "", true, -4, 50, 10 },
        { "Ring Dual Square", false, 30, (int) std::ceil (textWidth) + 44, 22 },
        { "Ring Dual Square", false, 0, (int) std::ceil (textWidth) + 44, 22 },
        { "", false, 17, 44, 22 },
    };
    for (const auto& c : cases)
    {
        int w = -1, h = -1;
        lf.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.width) << c.text << " separator " << c.separator << " standard " << c.standardHeight;
        EXPECT_EQ (h, c.height) << c.text << " separator " << c.separator << " standard " << c.standardHeight;
    }
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 18.0f);
}

TEST_F (LookAndFeelTest, PopupMenuBackgroundIsDarkWithAGreyFrame)
{
    const auto image = PaintProbe::paint (40, 30, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 40, 30); });
    // The grey frame is exactly the one-pixel border, corners included. Pixel (1, 1) is already
    // the dark fill.
    for (auto p : { juce::Point<int> (0, 0), { 39, 29 }, { 20, 0 }, { 0, 15 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), Colour (0xff66696d)) << p.toString();
    EXPECT_EQ (image.getPixelAt (20, 15), Colour (0xff262626));
    EXPECT_EQ (image.getPixelAt (1, 1), Colour (0xff262626));
}

// The label is inset by one pixel on each side. Its font is max(0.95 x height, 12) + 1: 30 gives
// 29.5, 20 gives 20, and 10 gives 13. The combo box font agrees with it.
TEST_F (LookAndFeelTest, ComboBoxShowsOnlyItsTextAcrossTheWholeBox)
{
    for (const int height : { 30, 20, 10 })
    {
        juce::ComboBox box;
        use (box);
        box.setBounds (0, 0, 60, height);
        juce::Label label;
        lf.positionComboBoxText (box, label);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 58, height - 2));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), juce::jmax (height * 0.95f, 12.0f) + 1.0f);
        EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), label.getFont().getHeight());

        // No background, outline or arrow: the window's picture shows through.
        EXPECT_TRUE (PaintProbe::isBlank (PaintProbe::snapshot (box)));
    }
}

// Only the vertical bar style scales with height, as 0.9 x height capped at 28, plus one. The
// rotary and horizontal styles get 15 whatever their height.
TEST_F (LookAndFeelTest, SliderValueBoxFontAndColoursFollowStyleAndHeight)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        int height;
        float fontHeight;
        juce::Justification justification;
    };
    const Case cases[] = {
        { juce::Slider::LinearBarVertical, 40, 29.0f, juce::Justification::centredRight },   // 28 at most
        { juce::Slider::LinearBarVertical, 20, 19.0f, juce::Justification::centredRight },
        { juce::Slider::RotaryHorizontalVerticalDrag, 40, 15.0f, juce::Justification::centred },
        { juce::Slider::LinearHorizontal, 20, 15.0f, juce::Justification::centred },
    };
    for (const auto& c : cases)
    {
        juce::Slider slider;
        slider.setSliderStyle (c.style);
        slider.setSize (50, c.height);
        // The caller owns the label returned, so unique_ptr frees it.
        std::unique_ptr<juce::Label> label (lf.createSliderTextBox (slider));
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.fontHeight) << c.style << " " << c.height;
        EXPECT_EQ (label->getJustificationType(), c.justification);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), Colour (0xffa9bbcb));
        EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), Colour (0xffa9bbcb));
        // Every background and outline is transparent, both on the label and in the editor it
        // opens for typing, so only the text shows.
        for (int id : { (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                        (int) juce::TextEditor::backgroundColourId, (int) juce::TextEditor::outlineColourId,
                        (int) juce::TextEditor::focusedOutlineColourId })
            EXPECT_EQ (label->findColour (id), juce::Colours::transparentBlack) << std::hex << id;
    }

    // A text colour set on the slider wins over the scheme and is copied into the editor's text
    // colour too, so typed text keeps it.
    juce::Slider coloured;
    coloured.setColour (juce::Label::textColourId, Colour (0xff00ff00));
    std::unique_ptr<juce::Label> label (lf.createSliderTextBox (coloured));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), Colour (0xff00ff00));
    EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), Colour (0xff00ff00));
}

// The pointer angle is start + pos x (end - start), measured clockwise from straight up. With
// start 0 and end pi, pos 0.5 gives pi / 2 and points right. With start -pi / 2 and pos 0, it
// points left. Each probe sits 20 pixels from the centre, along the pointer or a quarter-turn away
// from it.
TEST_F (LookAndFeelTest, RotarySliderPointsAtItsAngleClockwiseFromStraightUp)
{
    const Colour fill (0xff00c0ff);
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setColour (ZarvoColourIds::rotarySliderFill, fill);
    slider.setSize (100, 100);

    struct Case
    {
        float start, pos, end;
        juce::Point<int> pointerProbe, emptyProbe;
    };
    const float pi = juce::MathConstants<float>::pi;
    const Case cases[] = {
        { 0.0f, 0.0f, pi, { 50, 30 }, { 70, 50 } },          // at the start angle: up
        { 0.0f, 0.5f, pi, { 70, 50 }, { 50, 30 } },          // half way to pi: right
        { -pi * 0.5f, 0.0f, pi, { 30, 50 }, { 50, 30 } },    // start at -90 degrees: left
        { 0.0f, 1.0f, pi, { 50, 70 }, { 50, 30 } },          // at the end: down
    };
    for (const auto& c : cases)
    {
        const auto image = PaintProbe::paint (100, 100, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 100, 100, c.pos, c.start, c.end, slider); });
        EXPECT_NEAR (image.getPixelAt (c.pointerProbe.x, c.pointerProbe.y).getAlpha(), 178, 3) << c.start << " " << c.pos;
        EXPECT_EQ (image.getPixelAt (c.emptyProbe.x, c.emptyProbe.y).getAlpha(), 0) << c.start << " " << c.pos;
        // The ring: radius 0.8 x (50 - 2), stroked 2 wide; no arc beyond it.
        EXPECT_GT (image.getPixelAt (50 - 38, 50).getAlpha(), 80);
        EXPECT_EQ (image.getPixelAt (50 - 44, 50).getAlpha(), 0);
    }

    // A disabled slider draws its pointer in a fixed colour instead of the fill set on it.
    slider.setEnabled (false);
    const auto disabled = PaintProbe::paint (100, 100, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 100, 100, 0.0f, 0.0f, pi, slider); });
    EXPECT_TRUE (PaintProbe::near (disabled.getPixelAt (50, 30), Colour (0x80808080), 3));
}

TEST_F (LookAndFeelTest, LinearSliderTrackAndThumbAreFlatRectanglesSizedByTheThumbRadius)
{
    const Colour track (0xffff0000), thumb (0xff0000ff);
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setColour (ZarvoColourIds::sliderTrack, track);
    slider.setColour (ZarvoColourIds::sliderThumb, thumb);
    slider.setSize (100, 20);
    // Both the track's thickness and the thumb's size below are derived from this radius.
    ASSERT_EQ (ZarvoLookAndFeel::thumbRadius (slider), 7);

    // Track: t = 7 - 3 = 4 high, from x - 2 to x + width + 2, centred on the middle line.
    const auto background = PaintProbe::paint (120, 20, [&] (juce::Graphics& g) { lf.drawLinearSliderBackground (g, 10, 0, 100, 20, 50.0f, 10.0f, 110.0f, juce::Slider::LinearHorizontal, slider); });
    // The track spans x 8 to 111, which is 10 - 2 to 10 + 100 + 2 - 1, and rows 8 to 11 around the
    // middle line at 10.
    EXPECT_EQ (PaintProbe::opaqueBounds (background), juce::Rectangle<int> (8, 8, 104, 4));
    EXPECT_EQ (background.getPixelAt (60, 9), track);

    // Thumb: 14 x 7 centred on (sliderPos, middle).
    const auto thumbImage = PaintProbe::paint (120, 20, [&] (juce::Graphics& g) { lf.drawLinearSliderThumb (g, 10, 0, 100, 20, 50.0f, 10.0f, 110.0f, juce::Slider::LinearHorizontal, slider); });
    const auto bounds = PaintProbe::opaqueBounds (thumbImage);
    EXPECT_EQ (bounds.getWidth(), 14);
    EXPECT_NEAR (bounds.getHeight(), 7, 1);
    EXPECT_EQ (bounds.getCentreX(), 50);
    EXPECT_EQ (thumbImage.getPixelAt (50, 10), thumb);

    slider.setEnabled (false);
    const auto dim = PaintProbe::paint (120, 20, [&] (juce::Graphics& g) { lf.drawLinearSliderBackground (g, 10, 0, 100, 20, 50.0f, 10.0f, 110.0f, juce::Slider::LinearHorizontal, slider); });
    // The disabled track is drawn with its alpha reduced, here to about 77 out of 255.
    EXPECT_NEAR (dim.getPixelAt (60, 9).getAlpha(), 77, 2);
}

// Close is a shape button, while minimise and maximise are drawable buttons fitted to their
// images. Ids other than these three types give null.
TEST_F (LookAndFeelTest, TitleBarButtonsAreMadeByType)
{
    std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (dynamic_cast<juce::ShapeButton*> (close.get()), nullptr);
    EXPECT_EQ (close->getName(), "Close");

    for (auto [type, name] : { std::pair<int, const char*> { juce::DocumentWindow::minimiseButton, "minimise" },
                               std::pair<int, const char*> { juce::DocumentWindow::maximiseButton, "maximise" } })
    {
        std::unique_ptr<juce::Button> button (lf.createDocumentWindowButton (type));
        auto* drawable = dynamic_cast<juce::DrawableButton*> (button.get());
        ASSERT_NE (drawable, nullptr) << name;
        EXPECT_EQ (drawable->getName(), name);
        EXPECT_EQ (drawable->getStyle(), juce::DrawableButton::ImageFitted);
    }

    EXPECT_EQ (lf.createDocumentWindowButton (8), nullptr);
    EXPECT_EQ (lf.createDocumentWindowButton (0), nullptr);
}

TEST_F (LookAndFeelTest, TitleBarButtonsArePlacedFromTheCloseButtonOutwards)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int x, y, w, h;
        bool left, haveMinimise, haveMaximise, haveClose;
        R minimise, maximise, close;
    };
    // s = h - h / 2, top = y + h / 4; the close button first, then s + s / 5 further on.
    const Case cases[] = {
        { 0, 0, 200, 7, false, true, true, true, { 180, -1, 4, 4 }, { 184, -1, 4, 4 }, { 188, 1, 4, 4 } },
        { 10, 5, 300, 20, false, true, false, true, { 280, 8, 10, 10 }, {}, { 292, 10, 10, 10 } },   // no maximise: no gap
        { 10, 5, 300, 20, true, true, true, true, { 26, 8, 10, 10 }, { 36, 8, 10, 10 }, { 14, 10, 10, 10 } },
        { 0, 0, 200, 20, false, true, true, false, { 172, 3, 10, 10 }, { 182, 3, 10, 10 }, {} },
    };
    juce::DocumentWindow window ("w", juce::Colours::black, 0, false);
    for (const auto& c : cases)
    {
        juce::TextButton minimise, maximise, close;
        // A null pointer means that button is absent. It is skipped in placement, and the spacing
        // changes without it.
        lf.positionDocumentWindowButtons (window, c.x, c.y, c.w, c.h, c.haveMinimise ? &minimise : nullptr,
                                          c.haveMaximise ? &maximise : nullptr, c.haveClose ? &close : nullptr, c.left);
        SCOPED_TRACE ("h " + std::to_string (c.h) + (c.left ? " left" : " right"));
        if (c.haveMinimise)
        {
            EXPECT_EQ (minimise.getBounds(), c.minimise);
        }
        if (c.haveMaximise)
        {
            EXPECT_EQ (maximise.getBounds(), c.maximise);
        }
        if (c.haveClose)
        {
            EXPECT_EQ (close.getBounds(), c.close);
        }
    }
}

// The title bar is filled with the window's background colour brightened by 0.5. A zero height
// draws nothing.
TEST_F (LookAndFeelTest, TitleBarIsTheWindowColourBrightened)
{
    juce::DocumentWindow window ("Zarvo Editor", Colour (0xff202020), 0, false);
    const auto image = PaintProbe::paint (300, 24, [&] (juce::Graphics& g) { lf.drawDocumentWindowTitleBar (window, g, 300, 24, 0, 300, nullptr, false); });
    EXPECT_EQ (image.getPixelAt (2, 2), Colour (0xff202020).brighter (0.5f));

    const auto empty = PaintProbe::paint (300, 24, [&] (juce::Graphics& g) { lf.drawDocumentWindowTitleBar (window, g, 300, 0, 0, 300, nullptr, false); });
    EXPECT_TRUE (PaintProbe::isBlank (empty));
}

TEST_F (LookAndFeelTest, CallOutBoxIsFilledDarkOverACachedShadow)
{
    juce::Component parent, content;
    parent.setSize (200, 200);
    content.setSize (60, 40);
    // The call-out box needs a parent and a target area to exist. Its size sets the size of the
    // image drawn into.
    juce::CallOutBox box (content, { 90, 90, 10, 10 }, &parent);

    juce::Path path;
    path.addRectangle (20.0f, 20.0f, 60.0f, 40.0f);
    juce::Image cache;
    const auto image = PaintProbe::paint (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { lf.drawCallOutBoxBackground (box, g, path, cache); });

    // The cache starts empty, and the draw fills it with the shadow image so later paints can
    // reuse it.
    EXPECT_TRUE (cache.isValid());
    EXPECT_EQ (image.getPixelAt (50, 40), Colour (0xff262626));
    // x = 20 lies on the path's left edge, so it picks up the grey frame, not the dark fill.
    EXPECT_TRUE (PaintProbe::near (image.getPixelAt (20, 40), juce::Colours::grey, 3));
    // y = 63 is below the path's bottom edge at 60, so any alpha there comes from the shadow.
    EXPECT_GT (image.getPixelAt (50, 63).getAlpha(), 0);   // the shadow below the frame
}
