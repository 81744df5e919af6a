/*
 * Exercises the settings overlay on a Zarvo built over a virtual MIDI bus that no device answers,
 * so every check covers the overlay alone: hit-testing and hover, which lists each item shows,
 * which areas get repainted, painting against the background picture, where the children sit and
 * in what order, the close button, and how the lists behave before and after a settings block is
 * loaded. Expected names, list sizes, hit points and byte offsets come from the separate
 * SettingsExpect tables, not from the overlay's own tables. Each test builds a fresh fixture, so
 * every one starts with knob 1 hovered and selected.
 */
#include "DeviceTestSupport.h"
#include "PaintProbe.h"
#include "RepaintRecorder.h"
#include "SettingsLayout.h"
#include "SettingsTestSupport.h"
#include "ZarvoTestSeam.h"
#include "ZarvoSettingsComponent.h"
#include "zarvo_pictures.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace SettingsExpect;
using juce::Point;

namespace
{
// Members are built in declaration order: the bus first, then the Zarvo that takes it, then the
// overlay that takes the Zarvo. Reordering them would hand a constructor an object that is not
// built yet, and they are destroyed in reverse, overlay first.
struct SettingsOverlay : ::testing::Test
{
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    Zarvo zarvo { bus, fastTimings() };
    ZarvoSettingsComponent overlay { zarvo };

    // Builds a mouse event on the overlay at p through mouseAt, so the overlay's handlers can be
    // called directly without a display or peer.
    juce::MouseEvent at (Point<float> p) { return mouseAt (overlay, p); }
};
} // namespace

// Runs all 58 click cases: 26 named knob and button points plus one point in each of the 32 pads.
// Each case checks the chosen item, its label, its count of message types, and which lists and
// backgrounds a knob shows compared with a button or pad.
TEST_F (SettingsOverlay, ClickingAnAreaSelectsItsControlAndShowsItsLists)
{
    for (const auto& c : clickCases())
    {
        const auto expected = item (c.item);
        SCOPED_TRACE (std::string (c.what) + ": " + expected.name);
        // Shows a different item first so that the click has to change the selection; without
        // this, clicking knob 1 on a fresh overlay (already on item 0) would prove nothing.
        overlay.showItem (c.item == 0 ? 1 : 0);   // something else first

        // Checks the hit test on its own first, so that a wrong area fails here and not as a
        // selection failure below.
        ASSERT_EQ (overlay.itemAt (c.where), c.item);
        overlay.mouseUp (at (c.where));

        EXPECT_EQ (overlay.getSelectedItem(), c.item);
        EXPECT_EQ (overlay.itemLabel.getText().toStdString(), expected.name);
        EXPECT_EQ (overlay.messageTypeCombo.getNumItems(), expected.typeCount);
        // A knob shows all three value lists over the min/max background; a button or pad shows
        // only the first list over the MIDI value background.
        const bool knob = expected.kind == Kind::knob;
        EXPECT_TRUE (overlay.itemChannelCombo.isVisible());
        EXPECT_TRUE (overlay.messageTypeCombo.isVisible());
        EXPECT_TRUE (overlay.valueCombos[0].isVisible());
        EXPECT_EQ (overlay.valueCombos[1].isVisible(), knob);
        EXPECT_EQ (overlay.valueCombos[2].isVisible(), knob);
        EXPECT_EQ (overlay.minMaxBackground.isVisible(), knob);
        EXPECT_EQ (overlay.midiValueBackground.isVisible(), ! knob);
    }
}

TEST_F (SettingsOverlay, AClickThatHitsNoAreaChangesNothing)
{
    // Pad 5 is item 27 (22 + 5); the points that follow are the top-left corner, the centre of the
    // pad ring used by nearPad, an empty spot, and the last pixel of the 1149 by 700 overlay.
    overlay.mouseUp (at (padPoint (5)));
    for (auto where : { Point<float> (10, 10), Point<float> (289, 354.5f), Point<float> (900, 650), Point<float> (1148, 699) })
    {
        overlay.mouseUp (at (where));
        EXPECT_EQ (overlay.getSelectedItem(), 27) << where.toString();
        EXPECT_EQ (overlay.itemLabel.getText(), "PAD 5");
        // Pads have 6 message types, per item().
        EXPECT_EQ (overlay.messageTypeCombo.getNumItems(), 6);
    }
}

TEST_F (SettingsOverlay, HoverFollowsTheMouseAndStartsOnTheFirstKnob)
{
    // A fresh overlay starts with item 0 hovered and selected.
    EXPECT_EQ (overlay.getHoveredItem(), 0);
    EXPECT_EQ (overlay.getSelectedItem(), 0);
    EXPECT_EQ (overlay.itemLabel.getText(), "KNOB 1");

    overlay.mouseMove (at (padPoint (32)));
    // Pad 32 is item 54, the last of the 55 items.
    EXPECT_EQ (overlay.getHoveredItem(), 54);
    overlay.mouseMove (at ({ 900, 650 }));
    // Hover takes 55, one past the last item, when no area is under the mouse.
    EXPECT_EQ (overlay.getHoveredItem(), 55) << "nothing under the mouse";
    EXPECT_EQ (overlay.getSelectedItem(), 0) << "moving selects nothing";
}

// Checks that hover and selection changes ask for small repaints rather than redrawing the whole
// overlay.
TEST_F (SettingsOverlay, HoverAndSelectionRepaintOnlyTheAreasTheyLeaveAndEnter)
{
    overlay.setBounds (0, 0, 1149, 700);
    auto& repaints = RepaintRecorder::attach (overlay);
    // A hit counts only if some recorded rectangle holds the point and covers under a twentieth of
    // the overlay: 1149 * 700 / 20 = 40215 square pixels in integer division.
    const auto area = [&] (Point<float> p) {
        // The repainted rectangle holds the area under the point and stays small.
        for (const auto& r : repaints.areas)
            if (r.toFloat().contains (p))
                return r.getWidth() * r.getHeight() < 1149 * 700 / 20;
        return false;
    };

    overlay.mouseMove (at (padPoint (32)));
    // Two areas: knob 1, which was hovered at the start and is now left, and pad 32, which is
    // entered.
    EXPECT_EQ (repaints.areas.size(), 2u);
    EXPECT_TRUE (area (padPoint (32)));
    repaints.clear();
    // Half a pixel away the mouse is still on pad 32, so there is nothing to repaint.
    overlay.mouseMove (at (padPoint (32).translated (0.5f, 0.5f)));
    EXPECT_TRUE (repaints.areas.empty()) << "the same area";
    overlay.mouseMove (at ({ 900, 650 }));
    EXPECT_EQ (repaints.areas.size(), 1u) << "only the area left: nothing is entered";
    EXPECT_TRUE (area (padPoint (32)));

    repaints.clear();
    // Selecting pad 5 must repaint pad 5's area, and the recorder must count no whole-overlay
    // repaint.
    overlay.mouseUp (at (padPoint (5)));
    EXPECT_TRUE (area (padPoint (5)));
    EXPECT_EQ (repaints.whole, 0);
}

// Item 19 is KIT (itemButtons[19 - 4]). The valid items run from 0 to 54, so -1, 55, 1000 and the
// lowest int must all leave KIT selected.
TEST_F (SettingsOverlay, ShowItemIgnoresNumbersOutsideTheItems)
{
    overlay.showItem (19);
    for (int bad : { -1, 55, 1000, std::numeric_limits<int>::min() })
    {
        overlay.showItem (bad);
        EXPECT_EQ (overlay.getSelectedItem(), 19);
        EXPECT_EQ (overlay.itemLabel.getText(), "KIT");
    }
}

TEST_F (SettingsOverlay, PaintCoversTheWholeOverlayWithTheBackgroundAndTintsTheItems)
{
    // The background picture is 2298 pixels wide, twice the overlay's width, so the reference
    // draws it at half scale to match what paint should produce.
    ASSERT_EQ (overlay.getWidth(), 1149);
    ASSERT_EQ (overlay.getHeight(), 700);
    const auto background = juce::ImageCache::getFromMemory (BinaryData::SettingsBackground_png, BinaryData::SettingsBackground_pngSize);
    ASSERT_EQ (background.getWidth(), 2298);
    const auto reference = PaintProbe::paint (1149, 700, [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (0.5f));
        g.drawImageAt (background, 0, 0);
    });
    const auto paintOverlay = [&] { return PaintProbe::paint (1149, 700, [&] (juce::Graphics& g) { overlay.paint (g); }); };
    // Builds the expected pixel by laying each tint at 50% alpha over the reference in order, and
    // allows a difference of 3 per channel.
    const auto expectBlend = [&] (const juce::Image& painted, Point<float> where, std::vector<juce::Colour> layers) {
        const int x = juce::roundToInt (where.x), y = juce::roundToInt (where.y);
        auto colour = reference.getPixelAt (x, y);
        for (auto layer : layers)
            colour = colour.overlaidWith (layer.withAlpha (0.5f));
        EXPECT_TRUE (PaintProbe::near (painted.getPixelAt (x, y), colour, 3))
            << where.toString() << ": " << painted.getPixelAt (x, y).toDisplayString (true) << " for "
            << colour.toDisplayString (true);
    };
    const juce::Colour red (0xffff0000), yellow (0xffffff00);

    // At first knob 1 is both selected and hovered.
    const auto first = paintOverlay();
    // Red over the background and then yellow: knob 1 carries both tints at the start. The pad 5
    // case below shows that red alone marks the selection.
    expectBlend (first, ringPoint (229.5f, 376.0f, 34.0f, 0.0f, 0.83f), { red, yellow });

    // Moves the hover onto empty space before selecting pad 5, so that pad 5 carries only the
    // selection tint.
    overlay.mouseMove (at ({ 900, 650 }));
    overlay.mouseUp (at (padPoint (5)));
    const auto painted = paintOverlay();
    expectBlend (painted, padPoint (5), { red });

    // Everywhere but on pad 5 the overlay is the background itself, and it is opaque throughout.
    int differentOutsidePad5 = 0, translucent = 0;
    // Scans all 1149 * 700 pixels: none may be translucent, and the only pixels that may differ
    // from the plain background are those within a pixel of pad 5's segment.
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1149; ++x)
        {
            const auto p = painted.getPixelAt (x, y);
            translucent += p.getAlpha() != 255 ? 1 : 0;
            if (! PaintProbe::near (p, reference.getPixelAt (x, y), 3) && ! nearPad (5, x, y))
                ++differentOutsidePad5;
        }
    EXPECT_EQ (translucent, 0);
    EXPECT_EQ (differentOutsidePad5, 0);

    // With its children the overlay still fills its bounds.
    const auto whole = PaintProbe::snapshot (overlay);
    // A snapshot that includes the children must still be fully opaque over the overlay's whole
    // bounds.
    EXPECT_EQ (PaintProbe::opaqueBounds (whole, 255), juce::Rectangle<int> (0, 0, 1149, 700));
}

TEST_F (SettingsOverlay, EachValueListShownHasTheFrameTheOtherListsHaveAndAHiddenOneLeavesNone)
{
    // Where a frame runs, left of a list and above it: the picture draws the others' there.
    const auto frameAt = [] (const juce::Component& list) {
        // Samples two points 3 pixels outside a list: one left of its vertical centre and one
        // above its horizontal centre.
        return std::array<juce::Point<int>, 2> { juce::Point<int> (list.getX() - 3, list.getBounds().getCentreY()),
                                                 juce::Point<int> (list.getBounds().getCentreX(), list.getY() - 3) };
    };
    auto& framedByThePicture = overlay.xControllerCombo;   // CC NUMBER of the X axis
    // A paint of the overlay alone, without its children, gives what a hidden list's frame points
    // must look like.
    const auto backgroundOnly = PaintProbe::paint (1149, 700, [&] (juce::Graphics& g) { overlay.paint (g); });

    // The shown flags follow valueCombos indices 0, 1 and 2.
    struct Case
    {
        int item;
        bool shown[3];   // right, middle, left
    } cases[] = {
        { 0, { true, true, true } },     // KNOB 1: MAX, MIN and CC NUMBER
        { 27, { true, false, false } },  // PAD 5: VALUE
        { 3, { true, true, true } },     // SELECT KNOB
        { 19, { true, false, false } },  // KIT
    };
    for (const auto& c : cases)
    {
        // The recorder is attached before showItem so that the repaint a list asks for when it
        // hides is captured.
        auto& repaints = RepaintRecorder::attach (overlay);
        overlay.showItem (c.item);
        const auto shot = PaintProbe::snapshot (overlay);
        for (auto p : frameAt (framedByThePicture))
            ASSERT_FALSE (PaintProbe::near (shot.getPixelAt (p.x, p.y), shot.getPixelAt (p.x - 4, p.y - 4), 8)) << "a frame to compare with";

        for (size_t i = 0; i < 3; ++i)
        {
            const auto& list = overlay.valueCombos[i];
            ASSERT_EQ (list.isVisible(), c.shown[i]);
            const auto framed = frameAt (framedByThePicture);
            const auto here = frameAt (list);
            for (size_t k = 0; k < here.size(); ++k)
            {
                const auto pixel = shot.getPixelAt (here[k].x, here[k].y);
                if (c.shown[i])
                    EXPECT_TRUE (PaintProbe::near (pixel, shot.getPixelAt (framed[k].x, framed[k].y), 8))
                        << "item " << c.item << ", list " << i << " at " << here[k].toString() << ": " << pixel.toDisplayString (true);
                else
                    EXPECT_TRUE (PaintProbe::near (pixel, backgroundOnly.getPixelAt (here[k].x, here[k].y), 3))
                        << "item " << c.item << ", list " << i << " hidden, yet framed at " << here[k].toString();
            }
            // The frame lies outside the list: a list that goes asks for it to be drawn away too.
            if (! c.shown[i])
            {
                // The frame lies within 3 pixels outside the list, so a hidden list needs a whole
                // repaint or a recorded area that covers its bounds grown by 3.
                const auto frame = list.getBounds().expanded (3);
                EXPECT_TRUE (repaints.whole > 0
                             || std::any_of (repaints.areas.begin(), repaints.areas.end(), [&] (auto a) { return a.contains (frame); }))
                    << "item " << c.item << ", list " << i;
            }
        }
    }
}

// Checks bounds, child index and visibility for every child against settingsLayout, as they stand
// for a knob (item 0).
TEST_F (SettingsOverlay, ChildrenSitWhereTheLayoutPutsThemInTheirStackingOrder)
{
    // Shown as for the first item, a knob.
    overlay.setBounds (0, 0, 1149, 700);
    // The size is already 1149 by 700, and JUCE calls resized only when the size changes, so the
    // layout is run explicitly here.
    overlay.resized();
    const struct
    {
        const char* name;
        juce::Component* child;
        bool visible;
    } children[] = {
        { "xAxisImage", &overlay.xAxisImage, true },
        { "yAxisImage", &overlay.yAxisImage, true },
        { "midiValueBackground", &overlay.midiValueBackground, false },
        { "minMaxBackground", &overlay.minMaxBackground, true },
        { "closeButton", &overlay.closeButton, true },
        { "itemLabel", &overlay.itemLabel, true },
        { "itemChannelCombo", &overlay.itemChannelCombo, true },
        { "messageTypeCombo", &overlay.messageTypeCombo, true },
        { "valueCombos0", &overlay.valueCombos[0], true },
        { "valueCombos1", &overlay.valueCombos[1], true },
        { "valueCombos2", &overlay.valueCombos[2], true },
        { "xChannelCombo", &overlay.xChannelCombo, true },
        { "yChannelCombo", &overlay.yChannelCombo, true },
        { "xControllerCombo", &overlay.xControllerCombo, true },
        { "yControllerCombo", &overlay.yControllerCombo, true },
        { "xMinimumCombo", &overlay.xMinimumCombo, true },
        { "yMinimumCombo", &overlay.yMinimumCombo, true },
        { "aftertouchSensitivityCombo", &overlay.aftertouchSensitivityCombo, true },
        { "aftertouchMinimumCombo", &overlay.aftertouchMinimumCombo, true },
    };
    // An equal count means the overlay has no child beyond these 19.
    ASSERT_EQ (overlay.getNumChildComponents(), (int) std::size (children));
    for (int i = 0; i < (int) std::size (children); ++i)
    {
        const auto& place = zarvo::layout::find (zarvo::layout::settingsLayout, children[i].name);
        EXPECT_EQ (children[i].child->getBounds(), juce::Rectangle<int> (place.x, place.y, place.w, place.h)) << children[i].name;
        // The child index is the stacking order: later children are drawn over earlier ones.
        EXPECT_EQ (overlay.getIndexOfChildComponent (children[i].child), i) << children[i].name;
        EXPECT_EQ (children[i].child->isVisible(), children[i].visible) << children[i].name;
    }

    // What the overlay edits through a list is the list at that list's place.
    const struct
    {
        Control control;
        const char* name;
    } lists[] = {
        { Control::itemChannel, "itemChannelCombo" }, { Control::messageType, "messageTypeCombo" },
        { Control::rightValue, "valueCombos0" },      { Control::middleValue, "valueCombos1" },
        { Control::leftValue, "valueCombos2" },       { Control::xChannel, "xChannelCombo" },
        { Control::yChannel, "yChannelCombo" },       { Control::xController, "xControllerCombo" },
        { Control::yController, "yControllerCombo" }, { Control::xMinimum, "xMinimumCombo" },
        { Control::yMinimum, "yMinimumCombo" },       { Control::aftertouchSensitivity, "aftertouchSensitivityCombo" },
        { Control::aftertouchMinimum, "aftertouchMinimumCombo" },
    };
    // listFor must return, for each Control, the combo placed at that list's layout entry.
    for (const auto& l : lists)
    {
        const auto& place = zarvo::layout::find (zarvo::layout::settingsLayout, l.name);
        EXPECT_EQ (overlay.listFor (l.control).getBounds(), juce::Rectangle<int> (place.x, place.y, place.w, place.h)) << l.name;
    }
}

// The overlay is a fixture member, so it must outlive its removal from the parent.
TEST_F (SettingsOverlay, TheCloseButtonTakesTheOverlayOffItsParentWithoutDeletingIt)
{
    juce::Component parent;
    parent.setSize (1149, 700);
    parent.addAndMakeVisible (overlay);

    overlay.closeButton.triggerClick();
    // Removal may happen on a later message loop turn, so the test pumps for up to 1000 until the
    // parent link is gone.
    ASSERT_TRUE (pumpUntil ([&] { return overlay.getParentComponent() == nullptr; }, 1000));
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_EQ (overlay.getSelectedItem(), 0) << "the overlay lives on";

    // A second click with no parent may do nothing; the pump lets any posted callback run.
    overlay.closeButton.triggerClick();   // already off: nothing to do
    pumpFor (10);
}

// Before any block arrives, every list holds its full set of entries but nothing is selected and
// the list is disabled. Item id = stored byte + 1.
TEST_F (SettingsOverlay, UntilTheDeviceSentItsSettingsTheListsOfferTheirItemsShowNoneAndTakeNoChoice)
{
    const struct
    {
        juce::ComboBox* list;
        int items;
        const char* firstText;
    } cases[] = {
        { &overlay.itemChannelCombo, 17, "Off" },     { &overlay.valueCombos[0], 128, "0" },
        { &overlay.xChannelCombo, 16, "1" },          { &overlay.yChannelCombo, 16, "1" },
        { &overlay.xControllerCombo, 129, "Off" },    { &overlay.yControllerCombo, 129, "Off" },
        { &overlay.xMinimumCombo, 128, "0" },         { &overlay.yMinimumCombo, 128, "0" },
        { &overlay.aftertouchSensitivityCombo, 3, "Low" }, { &overlay.aftertouchMinimumCombo, 128, "0" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.list->getNumItems(), c.items);
        EXPECT_EQ (c.list->getItemText (0), c.firstText);
        EXPECT_EQ (c.list->getSelectedId(), 0) << c.list->getItemText (0) << ": nobody has seen the value";
        EXPECT_FALSE (c.list->isEnabled());
    }
    // "Off" has id 17 because its stored byte is 16 (17 = 16 + 1).
    EXPECT_EQ (overlay.itemChannelCombo.getItemId (0), 17) << "\"Off\" is no channel, stored as 16";
    // The controller list has 129 entries: "Off" (byte 0, id 1), then controllers 0 to 127 as
    // bytes 1 to 128.
    EXPECT_EQ (overlay.xControllerCombo.getItemId (1), 2) << "controller 0 is stored as 1";
    // Pad 5's message type list also stays unselected and disabled.
    overlay.showItem (27);
    EXPECT_EQ (overlay.messageTypeCombo.getSelectedId(), 0);
    EXPECT_FALSE (overlay.messageTypeCombo.isEnabled());

    // The block came: the next item shown shows it, and its lists take choices.
    auto block = randomBlock (11);
    // Byte 177 is the X controller. Setting it to 0 means Off, so the X minimum list must stay
    // disabled.
    block[177] = 0;   // the X axis controller off: its minimum means nothing
    // Loads the block as though the device had sent it; the next showItem reads from it.
    ZarvoTestSeam (zarvo).loadSettingsFromDevice (block);
    overlay.showItem (0);
    EXPECT_EQ (overlay.xChannelCombo.getSelectedId(), block[175] + 1);
    EXPECT_EQ (overlay.aftertouchSensitivityCombo.getSelectedId(), block[187] + 1);
    EXPECT_TRUE (overlay.xChannelCombo.isEnabled());
    EXPECT_FALSE (overlay.xMinimumCombo.isEnabled());
    // The Y minimum list is enabled exactly when byte 178, the Y controller, is not Off.
    EXPECT_TRUE (overlay.yMinimumCombo.isEnabled() == (block[178] != 0));
    overlay.xChannelCombo.setSelectedId (block[175] == 3 ? 5 : 4, juce::sendNotificationSync);
    EXPECT_EQ (zarvo.settingsBlock().value_or (Block {})[175], overlay.xChannelCombo.getSelectedId() - 1);
}
