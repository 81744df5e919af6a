/*
 * Sets up the editor's look-and-feel. The constructor writes a fixed colour scheme over the base
 * class's defaults, and the overrides then draw each widget from those colour ids, makeFont sizes
 * and small layout rules. Several overrides draw only some cases themselves and pass the rest to
 * LookAndFeel_V2: alert boxes with an icon, and linear slider thumbs of any style but plain
 * horizontal or vertical. Slider drawing sizes its track and thumb from thumbRadius, and the focus
 * frame uses focusOutlineColour. The factory overrides return newly allocated objects.
 */
#include "ZarvoLookAndFeel.h"
#include "ZarvoColourIds.h"
#include "ZarvoTypeface.h"

#include <cmath>

using namespace juce;

namespace
{
// One entry of the scheme: a ZarvoColourIds id and the ARGB value the constructor sets for it.
struct ColourSetting
{
    int id;
    uint32 argb;
};

// The scheme, in the order it is applied over the base class's defaults.
const ColourSetting colourScheme[] = {
    { ZarvoColourIds::popupMenuBackground, 0xff262626 },
    { ZarvoColourIds::popupMenuText, 0xffa9bbcb },
    { ZarvoColourIds::popupMenuHighlightedText, 0xff363636 },
    { ZarvoColourIds::popupMenuHighlightedBackground, 0xfffab064 },
    { ZarvoColourIds::textEditorBackground, 0xff262626 },
    { ZarvoColourIds::textEditorOutline, 0xffa9bbcb },
    { ZarvoColourIds::textEditorText, 0xffa9bbcb },
    { ZarvoColourIds::textEditorHighlight, 0xfffab064 },
    { ZarvoColourIds::textEditorHighlightedText, 0xff363636 },
    { ZarvoColourIds::textEditorFocusedOutline, 0xffa9bbcb },
    { ZarvoColourIds::caret, 0xffa9bbcb },
    { ZarvoColourIds::textButtonBackground, 0xff262626 },
    { ZarvoColourIds::textButtonTextOff, 0xffa9bbcb },
    { ZarvoColourIds::comboBoxButton, 0xff262626 },
    { ZarvoColourIds::comboBoxText, 0xffa9bbcb },
    { ZarvoColourIds::comboBoxArrow, 0xffa9bbcb },
    { ZarvoColourIds::comboBoxOutline, 0xff5c5c5c },
    { ZarvoColourIds::alertWindowBackground, 0xff1a1a1a },
    { ZarvoColourIds::alertWindowText, 0xffa9bbcb },
    { ZarvoColourIds::alertWindowOutline, 0xff000000 },
    { ZarvoColourIds::progressBarBackground, 0xff262626 },
    { ZarvoColourIds::progressBarForeground, 0xffa9bbcb },
    { ZarvoColourIds::bubbleBackground, 0xff3d527d },
    { ZarvoColourIds::tooltipText, 0xffe6faff },
};

// Frame colour of popup menus.
const Colour frameGrey (0xff66696d);
// Text colour of slider value boxes whose slider has no labelText colour of its own.
const Colour sliderTextColour (0xffa9bbcb);

// Styles laid out along x; drawLinearSliderBackground draws every other style as a vertical track.
bool isHorizontalStyle (Slider::SliderStyle style)
{
    return style == Slider::LinearHorizontal || style == Slider::LinearBar || style == Slider::TwoValueHorizontal
           || style == Slider::ThreeValueHorizontal;
}

// Where a text button's text goes: inset by its corners and its font, less where it joins a neighbour.
Rectangle<int> textButtonTextArea (const TextButton& button, float fontHeight)
{
    // For a 100 by 30 button with a 21-high font: yIndent is min (4, 9) = 4, cornerSize 15,
    // fontPart 13, and the left indent min (13, 2 + 7) = 9, or min (13, 2 + 3) = 5 where the
    // button joins one on its left, giving the area 9, 4, 82, 22.
    const int yIndent = jmin (4, roundToInt ((float) button.getHeight() * 0.3f));
    const int cornerSize = jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontPart = roundToInt (fontHeight * 0.6f);
    const int leftIndent = jmin (fontPart, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = jmin (fontPart, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    return { leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent, button.getHeight() - 2 * yIndent };
}
} // namespace

ZarvoLookAndFeel::ZarvoLookAndFeel()
{
    // Entries are applied in array order, so an id listed twice would keep its later value.
    for (const auto& c : colourScheme)
        setColour (c.id, Colour (c.argb));
}

int ZarvoLookAndFeel::thumbRadius (const Slider& slider)
{
    // Capped at 7 and at half of either side: a 10-high slider gets 5.
    return jmin (7, slider.getHeight() / 2, slider.getWidth() / 2);
}

//==============================================================================
void ZarvoLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                             bool isMouseOverButton, bool isButtonDown)
{
    // A fully transparent background draws nothing, not even the hover change.
    if (backgroundColour.getAlpha() == 0)
        return;

    // Corner radius is a tenth of the shorter side, rounded: a 100 by 30 button gets min (3, 10) =
    // 3.
    const int cornerSize = jmin (roundToInt ((float) button.getHeight() * 0.1f),
                                 roundToInt ((float) button.getWidth() * 0.1f));

    auto colour = backgroundColour;
    // Pressing changes the colour only while the mouse is over the button; plain hovering darkens
    // light colours and brightens dark ones.
    if (isMouseOverButton)
    {
        if (isButtonDown)
            colour = backgroundColour.brighter (0.4f);
        else
            colour = backgroundColour.getBrightness() > 0.5f ? backgroundColour.darker (0.1f)
                                                             : backgroundColour.brighter (0.1f);
    }

    g.setColour (colour);
    // Only a 1-pixel rounded outline is stroked, inset 2 pixels from each edge; the inside is left
    // unfilled.
    g.drawRoundedRectangle (2.0f, 2.0f, (float) button.getWidth() - 4.0f, (float) button.getHeight() - 4.0f,
                            (float) cornerSize, 1.0f);
}

Font ZarvoLookAndFeel::getTextButtonFont (TextButton& button, int buttonHeight)
{
    // The background for the current toggle state sets the size: with a visible one the text takes
    // 0.7 of the height, without one 0.9, never under 12, so a 30-high button gives 21 or 27.
    const auto background = button.findColour (button.getToggleState() ? ZarvoColourIds::textButtonOnBackground
                                                                       : ZarvoColourIds::textButtonBackground);
    const float factor = background.getAlpha() != 0 ? 0.7f : 0.9f;
    return makeFont (jmax ((float) buttonHeight * factor, 12.0f));
}

void ZarvoLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    // Disabled buttons draw their text at half its alpha.
    g.setColour (button.findColour (button.getToggleState() ? ZarvoColourIds::textButtonTextOn
                                                            : ZarvoColourIds::textButtonTextOff)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto area = textButtonTextArea (button, font.getHeight());
    // A button too narrow for its indents draws no text; otherwise the text is centred on at most
    // two lines.
    if (area.getWidth() > 0)
        g.drawFittedText (button.getButtonText(), area, Justification::centred, 2, 0.0f);
}

//==============================================================================
void ZarvoLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                     TextLayout& textLayout)
{
    // Only alerts without an icon get this drawing; every other type gets the base class's, icon
    // included.
    if (alert.getAlertType() != MessageBoxIconType::NoIcon)
    {
        LookAndFeel_V2::drawAlertBox (g, alert, textArea, textLayout);
        return;
    }

    const auto background = alert.findColour (ZarvoColourIds::alertWindowBackground);
    g.fillAll (background);
    g.setColour (background.brighter (0.2f));
    // A 24-pixel strip along the top, lighter than the background, forms a title band.
    g.fillRect (0, 0, alert.getWidth(), 24);

    g.setColour (alert.findColour (ZarvoColourIds::alertWindowText));
    // The text is raised 4 pixels from the area the window laid out.
    textLayout.draw (g, textArea.translated (0, -4).toFloat());
}

Font ZarvoLookAndFeel::getAlertWindowTitleFont()
{
    // The message font made bold, so the title keeps the message's face and size.
    return getAlertWindowMessageFont().boldened();
}

//==============================================================================
void ZarvoLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (findColour (ZarvoColourIds::popupMenuBackground));
    g.setColour (frameGrey);
    // A 1-pixel frame around the whole menu.
    g.drawRect (Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

Font ZarvoLookAndFeel::getPopupMenuFont() { return makeFont (17.0f); }

void ZarvoLookAndFeel::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight,
                                                  int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Separators are half the standard item height, or 10 when the standard height is zero or
        // less.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // Every item 22 high, whatever height the menu asks for.
    idealHeight = 22;
    // The text's width rounded up plus one item height on each side: text 60.3 wide gives 61 + 44
    // = 105.
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 2 * idealHeight;
}

//==============================================================================
// The window's background picture shows through: only the text label is drawn.
void ZarvoLookAndFeel::drawComboBox (Graphics&, int, int, bool, int, int, int, int, ComboBox&) {}

Font ZarvoLookAndFeel::getComboBoxFont (ComboBox& box)
{
    // 0.95 of the box height with a floor of 12: a 20-high box gets 19.
    return makeFont (jmax ((float) box.getHeight() * 0.95f, 12.0f));
}

void ZarvoLookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    // The label fills the box less 1 pixel on each side and takes the same font as getComboBoxFont
    // gives the box.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void ZarvoLookAndFeel::drawLinearSliderBackground (Graphics& g, int x, int y, int width, int height, float, float,
                                                   float, Slider::SliderStyle style, Slider& slider)
{
    // Track thickness is the thumb radius less 3: 4 at the full radius of 7.
    const float t = (float) (thumbRadius (slider) - 3);
    // Disabled sliders draw the track at 30 percent alpha.
    g.setColour (slider.findColour (ZarvoColourIds::sliderTrack).withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.3f));

    // The track is centred across the slider and runs half its thickness past each end: 100 wide
    // with t = 4 gives a 104-long bar starting 2 before x.
    if (isHorizontalStyle (style))
        g.fillRect (Rectangle<float> ((float) x - t * 0.5f, (float) y + (float) height * 0.5f - t * 0.5f,
                                      (float) width + t, t));
    else
        g.fillRect (Rectangle<float> ((float) x + (float) width * 0.5f - t * 0.5f, (float) y - t * 0.5f, t,
                                      (float) height + t));
}

void ZarvoLookAndFeel::drawLinearSliderThumb (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, Slider::SliderStyle style,
                                              Slider& slider)
{
    // Only the two plain linear styles get the flat thumb; bars and two- and three-value sliders
    // go to the base class.
    if (style != Slider::LinearHorizontal && style != Slider::LinearVertical)
    {
        LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                               style, slider);
        return;
    }

    const float r = (float) thumbRadius (slider);
    // sliderPos is the position along the track; the other coordinate is the middle of the slider.
    const auto centre = style == Slider::LinearHorizontal
                            ? Point<float> (sliderPos, (float) y + (float) height * 0.5f)
                            : Point<float> ((float) x + (float) width * 0.5f, sliderPos);

    g.setColour (slider.findColour (ZarvoColourIds::sliderThumb).withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.3f));
    // A rounded rectangle 2r wide and r high centred there, in both orientations: 14 by 7 at the
    // full radius.
    g.fillRoundedRectangle (Rectangle<float> (2.0f * r, r).withCentre (centre), 1.0f);
}

void ZarvoLookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, Slider& slider)
{
    // Half the shorter side less 2; the ring is drawn at 0.8 of it.
    const float radius = (float) jmin (width / 2, height / 2) - 2.0f;
    const float centreX = (float) x + (float) width * 0.5f;
    const float centreY = (float) y + (float) height * 0.5f;
    // Linear between the two angles: sliderPos 0.25 between -2.5 and 2.5 radians gives -1.25.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // Enabled knobs use the fill colour at full alpha while hovered or dragged and 0.7 otherwise,
    // replacing any alpha of its own; disabled knobs use a fixed colour.
    if (slider.isEnabled())
        g.setColour (slider.findColour (ZarvoColourIds::rotarySliderFill)
                         .withAlpha (slider.isMouseOverOrDragging() ? 1.0f : 0.7f));
    else
        g.setColour (Colour (0x80808080));

    // Ring and pointer are built around the origin, the pointer from the centre up to the ring, so
    // one rotation by angle and a move to the centre place both.
    Path ring;
    ring.addEllipse (-0.8f * radius, -0.8f * radius, 1.6f * radius, 1.6f * radius);
    Path shape;
    // The ellipse is turned into the outline of a 2-pixel stroke, so fillPath draws a ring rather
    // than a disc.
    PathStrokeType (2.0f).createStrokedPath (shape, ring);
    shape.addLineSegment (Line<float> (0.0f, 0.0f, 0.0f, -0.8f * radius), 2.0f);

    g.fillPath (shape, AffineTransform::rotation (angle).translated (centreX, centreY));
}

Label* ZarvoLookAndFeel::createSliderTextBox (Slider& slider)
{
    auto* label = new Label();
    label->setKeyboardType (TextInputTarget::decimalKeyboard);

    // LinearBarVertical value boxes get a font of 0.9 of the slider height, capped at 28 (a
    // 20-high bar gets 18), aligned right; every other style gets 14, centred.
    if (slider.getSliderStyle() == Slider::LinearBarVertical)
    {
        label->setFont (makeFont (jmin ((float) slider.getHeight() * 0.9f, 28.0f)));
        label->setJustificationType (Justification::centredRight);
    }
    else
    {
        label->setFont (makeFont (14.0f));
        label->setJustificationType (Justification::centred);
    }

    // A labelText colour set on the slider itself wins over the default text colour.
    const auto text = slider.isColourSpecified (ZarvoColourIds::labelText) ? slider.findColour (ZarvoColourIds::labelText)
                                                                            : sliderTextColour;
    label->setColour (ZarvoColourIds::labelText, text);
    // Background and outlines are clear for both the label and the text editor it opens.
    label->setColour (ZarvoColourIds::labelBackground, Colours::transparentBlack);
    label->setColour (ZarvoColourIds::labelOutline, Colours::transparentBlack);
    label->setColour (ZarvoColourIds::textEditorText, text);
    label->setColour (ZarvoColourIds::textEditorBackground, Colours::transparentBlack);
    label->setColour (ZarvoColourIds::textEditorOutline, Colours::transparentBlack);
    label->setColour (ZarvoColourIds::textEditorFocusedOutline, Colours::transparentBlack);
    // A value box that takes the keyboard itself (a stepper's, which can be typed into) shows it
    // as its slider does.
    label->setHasFocusOutline (slider.hasFocusOutline());
    return label;
}

//==============================================================================
void ZarvoLookAndFeel::drawDocumentWindowTitleBar (DocumentWindow& window, Graphics& g, int w, int h,
                                                   int titleSpaceX, int titleSpaceW, const Image* icon,
                                                   bool drawTitleTextOnLeft)
{
    // A title bar with no area draws nothing.
    if (w * h == 0)
        return;

    const bool isActive = window.isActiveWindow();
    g.fillAll (window.getBackgroundColour().brighter (0.5f));

    const auto font = makeFont ((float) h * 0.9f);
    g.setFont (font);

    int textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height, keeping its proportions, plus 4 pixels of gap
        // before the text.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // Icon and text together are limited to the title space, centred unless asked for the left,
    // then pulled back inside the space's right end: width 400, space 60 to 340 and 100 of text
    // give x = max (60, 150) = 150.
    textW = jmin (titleSpaceW, textW + iconW);
    int textX = drawTitleTextOnLeft ? titleSpaceX : jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        // Inactive windows show the icon at 60 percent opacity.
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A text colour set on the window or on this look-and-feel is used; otherwise one contrasting
    // with the background, stronger while the window is active.
    if (window.isColourSpecified (ZarvoColourIds::documentWindowText) || isColourSpecified (ZarvoColourIds::documentWindowText))
        g.setColour (window.findColour (ZarvoColourIds::documentWindowText));
    else
        g.setColour (window.getBackgroundColour().contrasting (isActive ? 0.7f : 0.4f));

    g.drawText (window.getName(), textX, 0, textW, h, Justification::centredLeft, true);
}

Button* ZarvoLookAndFeel::createDocumentWindowButton (int buttonType)
{
    if (buttonType == DocumentWindow::closeButton)
    {
        Path cross;
        // Two diagonals of a unit square, 0.2 thick, make the cross.
        cross.addLineSegment (Line<float> (0.0f, 0.0f, 1.0f, 1.0f), 0.2f);
        cross.addLineSegment (Line<float> (1.0f, 0.0f, 0.0f, 1.0f), 0.2f);

        const Colour c (0xff262626);
        // The same colour for normal, hover and pressed, so the close button does not change under
        // the mouse.
        auto* button = new ShapeButton ("Close", c, c, c);
        button->setShape (cross, true, true, false);
        return button;
    }

    auto makeDrawableButton = [] (const String& name, const Path& shape)
    {
        DrawablePath drawable;
        drawable.setPath (shape);
        // Minimise and maximise share a 30-percent black fill.
        drawable.setFill (Colours::black.withAlpha (0.3f));

        auto* button = new DrawableButton (name, DrawableButton::ImageFitted);
        button->setImages (&drawable);
        return button;
    };

    if (buttonType == DocumentWindow::minimiseButton)
    {
        Path line;
        line.addLineSegment (Line<float> (0.0f, 0.5f, 1.0f, 0.5f), 0.25f);
        return makeDrawableButton ("minimise", line);
    }

    if (buttonType == DocumentWindow::maximiseButton)
    {
        Path plus;
        plus.addLineSegment (Line<float> (0.5f, 0.0f, 0.5f, 1.0f), 0.25f);
        plus.addLineSegment (Line<float> (0.0f, 0.5f, 1.0f, 0.5f), 0.25f);
        return makeDrawableButton ("maximise", plus);
    }

    // Any other button type gets no button.
    return nullptr;
}

void ZarvoLookAndFeel::positionDocumentWindowButtons (DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                      int titleBarH, Button* minimiseButton, Button* maximiseButton,
                                                      Button* closeButton, bool positionTitleBarButtonsOnLeft)
{
    // The side is the title bar height less its floor half, so 25 gives 13, and the top sits a
    // quarter of the height down: 6.
    const int s = titleBarH - titleBarH / 2;
    const int y = titleBarY + titleBarH / 4;
    // On the right the first button sits 8 pixels in from the end; on the left 4.
    int x = positionTitleBarButtonsOnLeft ? titleBarX + 4 : titleBarX + titleBarW - s - 8;

    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, y, s, s);
        // After the close button comes a gap of a fifth of its side: 2 pixels at 13.
        x += positionTitleBarButtonsOnLeft ? s + s / 5 : -(s + s / 5);
    }

    // Outwards from the close button: minimise then maximise on the left, the mirror on the right.
    Button* const order[] = { positionTitleBarButtonsOnLeft ? minimiseButton : maximiseButton,
                              positionTitleBarButtonsOnLeft ? maximiseButton : minimiseButton };
    for (auto* button : order)
    {
        if (button == nullptr)
            continue;
        // The other buttons sit 2 pixels higher and edge to edge; a missing button takes no space.
        button->setBounds (x, y - 2, s, s);
        x += positionTitleBarButtonsOnLeft ? s : -s;
    }
}

//==============================================================================
void ZarvoLookAndFeel::drawCallOutBoxBackground (CallOutBox& box, Graphics& g, const Path& path, Image& cachedImage)
{
    // The shadow is rendered only while the cached image is empty; later paints reuse it.
    if (cachedImage.isNull())
    {
        cachedImage = Image (Image::ARGB, box.getWidth(), box.getHeight(), true);
        Graphics g2 (cachedImage);
        DropShadow (Colours::black.withAlpha (0.7f), 8, Point<int> (0, 2)).drawForPath (g2, path);
    }

    g.setColour (Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (Colour (0xff262626));
    // The body is filled with a fixed colour and edged with a 2-pixel grey stroke.
    g.fillPath (path);

    g.setColour (Colours::grey);
    g.strokePath (path, PathStrokeType (2.0f));
}

//==============================================================================
std::unique_ptr<FocusOutline> ZarvoLookAndFeel::createFocusOutlineForComponent (Component&)
{
    struct Frame : FocusOutline::OutlineWindowProperties
    {
        // One pixel outside the component, so that the frame covers none of its drawing.
        Rectangle<int> getOutlineBounds (Component& c) override { return c.getScreenBounds().expanded (1); }

        void drawOutline (Graphics& g, int width, int height) override
        {
            g.setColour (Colour (focusOutlineColour));
            // The half-pixel inset puts the 1-pixel line on the centres of the outline window's
            // edge pixels.
            g.drawRoundedRectangle (Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f), 2.0f, 1.0f);
        }
    };
    // The outline window takes its bounds and drawing from Frame.
    return std::make_unique<FocusOutline> (std::make_unique<Frame>());
}
