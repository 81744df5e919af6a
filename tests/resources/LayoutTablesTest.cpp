/*
 * Checks the constant layout tables of the main window and the settings overlay. Controls must fit
 * the content area, scrolled contents must line up with their viewports and panels must not
 * overlap. Ids must be unique and captions must agree with their sides. The settings item areas
 * must also sit where the drawing needs them: pads on a ring, the select push button inside the
 * knob's hole, and the moved five-sided buttons.
 */
#include "MainLayout.h"
#include "SettingsItemAreas.h"
#include "SettingsLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace zarvo::layout;

namespace
{

bool insideContent (const LayoutEntry& e)
{
    // Edges may touch the border: a right() equal to contentWidth still counts as inside.
    return e.x >= 0 && e.y >= 0 && e.right() <= contentWidth && e.bottom() <= contentHeight;
}

bool overlap (const LayoutEntry& a, const LayoutEntry& b)
{
    // The comparisons are strict, so two entries that only share an edge, with a.right() equal to
    // b.x, do not overlap.
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

template <std::size_t N>
std::set<std::string> duplicateIds (const LayoutEntry (&table)[N])
{
    std::set<std::string> seen, duplicates;
    // insert reports false for an id already seen; that id is collected once, however often it
    // repeats.
    for (const auto& e : table)
        if (! seen.insert (std::string (e.id)).second)
            duplicates.insert (std::string (e.id));
    return duplicates;
}

// Entries whose caption and placement disagree: a caption nobody draws, or a place for none.
template <std::size_t N>
std::set<std::string> captionsWithoutSide (const LayoutEntry (&table)[N])
{
    std::set<std::string> wrong;
    // A caption needs a side and a side needs a caption; a mismatch either way flags the entry.
    for (const auto& e : table)
        if (e.caption.empty() != (e.side == CaptionSide::none))
            wrong.insert (std::string (e.id));
    return wrong;
}

} // namespace

// Looking a member up by a name the table lacks would not compile; these must.
static_assert (find (mainLayout, "settingsButton").x == contentWidth - 49);
// Each find here is evaluated while compiling, so a mismatch fails the build rather than a test.
static_assert (find (settingsLayout, "closeButton").w == 25);

TEST (MainLayoutTable, EveryControlLiesInsideTheContent)
{
    for (const auto& e : mainLayout)
    {
        if (e.kind == EntryKind::scrolled)
            continue;  // sized for scrolling; the viewport decides what shows
        SCOPED_TRACE (std::string (e.id));
        if (e.id == "patternNameButton")
        {
            // The name button reaches 2 pixels above the top edge, where the window clips it.
            EXPECT_EQ (e.y, -2);
            EXPECT_TRUE (e.x >= 0 && e.right() <= contentWidth && e.bottom() <= contentHeight);
            continue;
        }
        EXPECT_TRUE (insideContent (e)) << e.x << ", " << e.y << ", " << e.w << ", " << e.h;
    }
    // The piano roll viewport, at its tall height, must still end inside the content.
    EXPECT_LE (find (mainLayout, "pianoRollViewport").y + pianoRollViewportTallHeight, contentHeight);
}

TEST (MainLayoutTable, EachScrolledContentStartsWhereItsViewportStarts)
{
    const std::pair<const char*, const char*> pairs[] = {
        { "keyboard", "keyboardViewport" }, { "pianoRoll", "pianoRollViewport" }, { "ruler", "rulerViewport" }
    };
    for (const auto& [content, viewport] : pairs)
    {
        SCOPED_TRACE (content);
        const auto& c = find (mainLayout, content);
        const auto& v = find (mainLayout, viewport);
        EXPECT_EQ (c.kind, EntryKind::scrolled);
        EXPECT_EQ (v.kind, EntryKind::viewport);
        // The same top-left corner means a scroll offset of 0 shows the start of the content.
        EXPECT_EQ (c.x, v.x);
        EXPECT_EQ (c.y, v.y);
    }
    // The keyboard scrolls only vertically and the ruler only horizontally.
    EXPECT_EQ (find (mainLayout, "keyboard").w, find (mainLayout, "keyboardViewport").w);
    EXPECT_EQ (find (mainLayout, "ruler").h, find (mainLayout, "rulerViewport").h);
}

TEST (MainLayoutTable, NoTwoPanelsOverlap)
{
    // Each unordered pair is checked once; entries of other kinds may overlap panels.
    for (std::size_t i = 0; i < std::size (mainLayout); ++i)
        for (std::size_t j = i + 1; j < std::size (mainLayout); ++j)
        {
            if (mainLayout[i].kind == EntryKind::panel && mainLayout[j].kind == EntryKind::panel)
            {
                EXPECT_FALSE (overlap (mainLayout[i], mainLayout[j])) << mainLayout[i].id << " and " << mainLayout[j].id;
            }
        }
}

TEST (LayoutTables, EveryNameAppearsOnceAndEveryCaptionHasASide)
{
    EXPECT_TRUE (duplicateIds (mainLayout).empty());
    EXPECT_TRUE (duplicateIds (settingsLayout).empty());
    EXPECT_TRUE (captionsWithoutSide (mainLayout).empty());
    EXPECT_TRUE (captionsWithoutSide (settingsLayout).empty());
}

TEST (SettingsLayoutTable, EveryControlLiesInsideTheOverlayBesideTheDeviceDrawing)
{
    // Every control must start strictly to the right of the ring drawing's right edge.
    const float drawingRight = padRingX + padRingSize;
    for (const auto& e : settingsLayout)
    {
        SCOPED_TRACE (std::string (e.id));
        EXPECT_TRUE (insideContent (e));
        EXPECT_GT ((float) e.x, drawingRight);
    }
}

TEST (SettingsLayoutTable, EverySectionHasControls)
{
    for (const auto& section : settingsSections)
    {
        // Counts the entries whose group equals the section's id.
        int members = 0;
        for (const auto& e : settingsLayout)
            members += e.group == section.id ? 1 : 0;
        EXPECT_GT (members, 0) << section.id;
    }
}

TEST (SettingsItemAreas, ThePadsRunClockwiseWithoutOverlapWithinOneTurn)
{
    // 55 items in all; pad n is item firstPadItem + n - 1.
    ASSERT_EQ (settingsItemAreas.size(), 55u);
    float previousEnd = 0.0f;
    for (int pad = 1; pad <= numPads; ++pad)
    {
        const auto& a = settingsItemAreas[firstPadItem + (std::size_t) pad - 1];
        SCOPED_TRACE (pad);
        EXPECT_EQ (a.shape, AreaShape::ring);
        // Each pad starts no earlier than the previous one ends and spans padWidthRadians, so no
        // two pads overlap.
        EXPECT_GE (a.fromRadians, previousEnd);
        EXPECT_NEAR (a.toRadians - a.fromRadians, padWidthRadians, 1e-6f);
        previousEnd = a.toRadians;
    }
    // The last pad ends before the first begins again.
    EXPECT_LT (previousEnd, fullTurn + padOneStart);
    // The three wider gaps come before pads 9, 17 and 25 only.
    EXPECT_NEAR (settingsItemAreas[firstPadItem + 16].fromRadians - settingsItemAreas[firstPadItem + 15].toRadians,
                 0.296706f, 1e-5f);
    // Pads 1 and 2 touch, so the ordinary gap between pads is zero.
    EXPECT_NEAR (settingsItemAreas[firstPadItem + 1].fromRadians, settingsItemAreas[firstPadItem].toRadians, 1e-6f);
}

TEST (SettingsItemAreas, TheSelectPushButtonSitsInsideTheHoleOfTheSelectKnob)
{
    const auto& knob = settingsItemAreas[3];
    const auto& push = settingsItemAreas[4];
    ASSERT_EQ (knob.shape, AreaShape::ring);
    ASSERT_EQ (push.shape, AreaShape::circle);
    const float knobCx = knob.x + knob.w / 2.0f, knobCy = knob.y + knob.h / 2.0f;
    const float pushCx = push.x + push.w / 2.0f, pushCy = push.y + push.h / 2.0f;
    // The hole radius is the knob width times hole, halved. The push button's farthest edge from
    // the knob centre must lie within it.
    const float holeRadius = knob.w * knob.hole / 2.0f;
    const float reach = std::hypot (pushCx - knobCx, pushCy - knobCy) + push.w / 2.0f;
    EXPECT_LE (reach, holeRadius);
}

TEST (SettingsItemAreas, TheFiveSidedButtonsLandWhereTheyAreMoved)
{
    // Item: the corner points' bounds after the move.
    const struct { std::size_t item; float left, top, right, bottom; } expected[] = {
        { 19, 108.5f, 320.5f, 142.5f, 355.5f },
        { 20, 438.0f, 356.5f, 472.0f, 391.5f },
        { 21, 108.5f, 356.5f, 142.5f, 391.5f },
        { 22, 438.0f, 320.0f, 472.0f, 355.0f },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.item);
        // t is an affine transform in row order: x' = t0 x + t1 y + t2 and y' = t3 x + t4 y + t5.
        // The ±1e9 starting bounds give way to the first corner.
        const auto& t = settingsItemAreas[e.item].transform;
        float l = 1e9f, tp = 1e9f, r = -1e9f, b = -1e9f;
        for (const auto& c : pentagonCorners)
        {
            const float x = t[0] * c[0] + t[1] * c[1] + t[2];
            const float y = t[3] * c[0] + t[4] * c[1] + t[5];
            l = std::min (l, x); r = std::max (r, x); tp = std::min (tp, y); b = std::max (b, y);
        }
        EXPECT_FLOAT_EQ (l, e.left);
        EXPECT_FLOAT_EQ (tp, e.top);
        EXPECT_FLOAT_EQ (r, e.right);
        EXPECT_FLOAT_EQ (b, e.bottom);
    }
}
