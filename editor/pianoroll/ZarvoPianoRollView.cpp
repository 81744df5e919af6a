/*
 * Draws the selected instrument's notes as a piano roll over the rows rangeStart to rangeEnd. It
 * adds a step grid, shaded disabled-step blocks, a shaded column at the play position and
 * per-pointer row hover, and turns a click into a step-note command. Calls from other threads
 * (setPosition, patternDataChanged) only set atomic flags and trigger the async updater.
 * handleAsyncUpdate then, on the message thread, either rebuilds the note list from the device
 * object or repaints the two position columns. All geometry derives from bars, stepsPerBar and the
 * width: a step is width / (stepsPerBar * bars) pixels wide.
 */
#include "ZarvoPianoRollView.h"
#include "ZarvoTypeface.h"

#include "Zarvo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

namespace
{
const juce::Colour noteOutline (0xff000000);
const juce::Colour disabledShade (0x7f000000);
const juce::Colour positionShade (0x40a0a0a0);
const juce::Colour unhoveredWhiteRow (0x00ffffff);

// Counting C as 0, pitch classes 1, 3, 6, 8 and 10 are black keys: note 61 gives 61 % 12 = 1.
bool isBlackKey (int note)
{
    switch (note % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

ZarvoPianoRollView::ZarvoPianoRollView (Zarvo& device) : zarvo (device)
{
    hoveredRows.fill (-1);
    // The view is opaque only when its background colour is; colourChanged keeps this in step.
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    setWantsKeyboardFocus (true);
    repaint();
    // Listener calls may arrive from here on, which is why patternDataChanged only sets a flag.
    zarvo.addListener (this);
}

ZarvoPianoRollView::~ZarvoPianoRollView()
{
    // Once this returns no listener call of the device is running or will come.
    zarvo.removeListener (this);
    // Drops any queued handleAsyncUpdate, which would otherwise run on a destroyed view.
    cancelPendingUpdate();
}

//==============================================================================
void ZarvoPianoRollView::setPosition (int ticks)
{
    const int old = position.exchange (ticks);
    // Positions are compared by step, not by tick: at 16 steps per bar a step is 240 ticks, so 0
    // and 239 need no repaint while 240 does.
    if (stepAt (old) == stepAt (ticks))
        return;
    if (onMessageThread())
    {
        repaintPositionColumns();
        return;
    }
    // Off the message thread only a flag is set, and handleAsyncUpdate does the column repaint.
    repaintPending = true;
    triggerAsyncUpdate();
}

void ZarvoPianoRollView::setBars (int newBars)
{
    // Kept at 1 or more, because step width and tick scaling both divide by bars.
    bars = juce::jmax (1, newBars);
    repaintAll();
}

void ZarvoPianoRollView::setStepsPerBar (int steps)
{
    // Kept at 1 or more, because stepAt and getStepWidth divide by it.
    stepsPerBar = juce::jmax (1, steps);
    repaintAll();
}

void ZarvoPianoRollView::setDisabledSteps (int newLastStep, int count)
{
    // Stored unchecked: disabledBlockStarts treats a negative lastStep as 0 and a count of 0 or
    // less as no blocks.
    lastStep = newLastStep;
    disabledSteps = count;
    repaintAll();
}

void ZarvoPianoRollView::repaintAll()
{
    // Resyncs shownStep with the full repaint, so the next column repaint starts from what was
    // drawn.
    shownStep = stepAt (position);
    repaint();
}

void ZarvoPianoRollView::repaintPositionColumns()
{
    // While playing this is what repaints most often: only the column the shade leaves and the
    // one it enters, not the whole view.
    const int now = stepAt (position);
    if (now == shownStep)
        return;
    repaint (getStepColumn (shownStep));
    repaint (getStepColumn (now));
    shownStep = now;
}

void ZarvoPianoRollView::rebuildNotes()
{
    // notes is only read and written on the message thread, so calls from other threads are
    // deferred.
    if (! onMessageThread())
    {
        rebuildPending = true;
        triggerAsyncUpdate();
        return;
    }
    // Cleared before the walk, so a request arriving during the walk schedules another rebuild
    // instead of being lost.
    rebuildPending = false;
    notes.clear();
    // The callback returns true, so every note of the instrument is collected.
    forEachNoteOfCurrentInstrument (zarvo, [this] (const MusicalNote& n) {
        notes.push_back (n);
        return true;
    });
    repaintAll();
}

void ZarvoPianoRollView::patternDataChanged()
{
    // Never the message-manager lock here: the message thread may be waiting for this thread.
    rebuildPending = true;
    triggerAsyncUpdate();
}

void ZarvoPianoRollView::handleAsyncUpdate()
{
    // A burst of calls ends in one rebuild, which repaints everything anyway.
    if (rebuildPending.exchange (false))
    {
        // The rebuild's full repaint also covers the position columns, so the pending column
        // repaint is dropped.
        repaintPending = false;
        rebuildNotes();
    }
    else if (repaintPending.exchange (false))
    {
        repaintPositionColumns();
    }
}

juce::String ZarvoPianoRollView::getRowLabel (int note) const
{
    // Only C rows get a label: 60 has one, 61 to 71 none.
    if (note % 12 != 0)
        return {};
    return juce::MidiMessage::getMidiNoteName (note, true, true, octaveForMiddleC);
}

//==============================================================================
juce::Rectangle<int> ZarvoPianoRollView::getRowBounds (int note) const
{
    const int h = juce::roundToInt (rowHeight);
    // Rows stack up from the bottom in whole pixels: with rowHeight 8 on a 400-pixel view,
    // rangeStart is at y 392 and rangeStart + 1 at y 384.
    return { 0, getHeight() - h * (note - rangeStart + 1), getWidth(), h };
}

int ZarvoPianoRollView::getRowAt (juce::Point<float> point) const
{
    if (! getLocalBounds().toFloat().contains (point))
        return -1;
    // Rows stack upwards from the bottom edge: row n holds the points H - 8n - 8 <= y < H - 8n.
    const double h = juce::roundToInt (rowHeight);
    // With H 400 and 8-pixel rows, y 392 gives ceil(8 / 8) = 1, which is row rangeStart, while y
    // 391.5 gives ceil(8.5 / 8) = 2, which is rangeStart + 1.
    const int row = rangeStart + (int) std::ceil ((getHeight() - (double) point.y) / h) - 1;
    // When the view is taller than the range, points above the top row return -1.
    if (row > rangeEnd)
        return -1;
    return row;
}

juce::Rectangle<int> ZarvoPianoRollView::getNoteBounds (const MusicalNote& note) const
{
    // Pixels per view tick: 2 bars on 768 pixels give 0.1, so a note at tick 960 of length 480
    // spans x 96 to 144.
    const double k = getWidth() / ((double) bars * ViewTicks::perBar);
    return getRowBounds (note.note).withX ((int) (note.start * k)).withWidth ((int) (note.length * k));
}

float ZarvoPianoRollView::getStepWidth() const
{
    return (float) getWidth() / (float) (stepsPerBar * bars);
}

juce::Rectangle<int> ZarvoPianoRollView::getStepColumn (int step) const
{
    const float s = getStepWidth();
    // Floor and ceil widen the column to whole pixels, so the repaint covers the shade's
    // fractional edges.
    const int left = (int) std::floor ((float) step * s), right = (int) std::ceil ((float) (step + 1) * s);
    return { left, 0, right - left, getHeight() };
}

int ZarvoPianoRollView::stepAt (int ticks) const
{
    // At 16 steps per bar a step is 240 ticks, so tick 500 falls in step 2.
    return (int) std::floor (ticks / ((double) ViewTicks::perBar / stepsPerBar));
}

std::vector<int> ZarvoPianoRollView::disabledBlockStarts() const
{
    std::vector<int> starts;
    if (disabledSteps <= 0)
        return starts;
    const float s = getStepWidth();
    const int w = getWidth();
    // Blocks repeat every lastStep + disabledSteps steps, starting at lastStep: with lastStep 12,
    // a count of 4 and 10-pixel steps they start at x 120, 280 and 440.
    int x0 = (int) ((float) juce::jmax (0, lastStep) * s);
    while (x0 < w)
    {
        starts.push_back (x0);
        // Under a pixel per period the blocks would never reach the edge: move on regardless.
        x0 = juce::jmax (x0 + 1, (int) ((float) (lastStep + disabledSteps) * s + (float) x0));
    }
    return starts;
}

//==============================================================================
void ZarvoPianoRollView::paint (juce::Graphics& g)
{
    // Each layer paints over the one before it, so the disabled and position shades lie on top of
    // the notes.
    g.fillAll (findColour (whiteNoteColourId));
    paintRows (g);
    paintGrid (g);
    paintNotes (g);
    paintDisabledSteps (g);
    paintPosition (g);
}

void ZarvoPianoRollView::paintRows (juce::Graphics& g)
{
    const auto blackRow = findColour (blackNoteColourId);
    const auto hoverOverlay = findColour (mouseOverKeyOverlayColourId);
    const auto separator = findColour (keySeparatorLineColourId);
    const auto labelColour = findColour (textLabelColourId);
    // Label height follows the row height, capped at 12 pixels.
    const auto labelFont = juce::Font (defaultTypeface()).withHeight (juce::jmin (0.9f * rowHeight, 12.0f)).withHorizontalScale (0.8f);
    const int w = getWidth();

    for (int n = rangeStart; n <= rangeEnd; ++n)
    {
        const auto r = getRowBounds (n);
        const bool hovered = std::find (hoveredRows.begin(), hoveredRows.end(), n) != hoveredRows.end();
        // White rows use a transparent colour, so the background fill shows through; the hover
        // overlay applies to both kinds of row.
        const auto base = isBlackKey (n) ? blackRow : unhoveredWhiteRow;
        g.setColour (hovered ? base.overlaidWith (hoverOverlay) : base);
        g.fillRect (r);

        if (isBlackKey (n))
            continue;

        if (const auto label = getRowLabel (n); label.isNotEmpty())
        {
            g.setColour (labelColour);
            g.setFont (labelFont);
            g.drawText (label, r.reduced (2), juce::Justification::centredRight, false);
        }
        if (! separator.isTransparent())
        {
            g.setColour (separator);
            // When the separator colour is visible, every white row gets a line along its bottom,
            // and rangeEnd, if white, also one along its top.
            g.fillRect (r.getX(), r.getBottom() - 1, w, 1);
            if (n == rangeEnd)
                g.fillRect (r.getX(), r.getY() - 1, w, 1);
        }
    }

    if (! separator.isTransparent())
    {
        g.setColour (separator);
        // Draws a line on the right edge, down the full height of the rows.
        g.fillRect (w - 1, 0, 1, (rangeEnd - rangeStart + 1) * juce::roundToInt (rowHeight));
    }
}

void ZarvoPianoRollView::paintGrid (juce::Graphics& g)
{
    const auto lineColour = findColour (upDownButtonBackgroundColourId);
    // A transparent grid colour or zero height leaves nothing to draw.
    if (lineColour.isTransparent() || getHeight() == 0)
        return;
    g.setColour (lineColour);
    const float s = getStepWidth();
    // Draws a line at the left edge of each step, with step 0 at x 0; the right edge gets none.
    for (int j = 0; j < stepsPerBar * bars; ++j)
        g.fillRect ((int) ((float) j * s), 0, 1, getHeight());
}

void ZarvoPianoRollView::paintNotes (juce::Graphics& g)
{
    const auto fill = findColour (upDownButtonArrowColourId);
    for (const auto& n : notes)
    {
        // A note without a row of the view has nowhere to go.
        if (n.note < rangeStart || n.note > rangeEnd)
            continue;
        const auto r = getNoteBounds (n).toFloat();
        // The outline is drawn even when the fill colour is transparent.
        if (! fill.isTransparent())
        {
            g.setColour (fill);
            g.fillRect (r);
        }
        g.setColour (noteOutline);
        g.drawRect (r, 1.0f);
    }
}

void ZarvoPianoRollView::paintDisabledSteps (juce::Graphics& g)
{
    // Each block is disabledSteps steps wide, starting at the positions disabledBlockStarts
    // returns.
    const float blockWidth = (float) disabledSteps * getStepWidth();
    g.setColour (disabledShade);
    for (int x0 : disabledBlockStarts())
        g.fillRect (juce::Rectangle<float> ((float) x0, 0.0f, blockWidth, (float) getHeight()));
}

void ZarvoPianoRollView::paintPosition (juce::Graphics& g)
{
    const float s = getStepWidth();
    g.setColour (positionShade);
    // The shade covers the whole step holding the position, not a line at the exact tick.
    g.fillRect (juce::Rectangle<float> ((float) stepAt (position) * s, 0.0f, s, (float) getHeight()));
}

void ZarvoPianoRollView::resized()
{
    repaintAll();
}

void ZarvoPianoRollView::colourChanged()
{
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    repaintAll();
}

//==============================================================================
void ZarvoPianoRollView::mouseMove (const juce::MouseEvent& e) { updateHoveredRow (e, false); }
void ZarvoPianoRollView::mouseEnter (const juce::MouseEvent& e) { updateHoveredRow (e, false); }
void ZarvoPianoRollView::mouseDrag (const juce::MouseEvent& e) { updateHoveredRow (e, false); }
// The exit's position may still lie inside, when something covers the view: it leaves all the same.
void ZarvoPianoRollView::mouseExit (const juce::MouseEvent& e) { updateHoveredRow (e, true); }

void ZarvoPianoRollView::updateHoveredRow (const juce::MouseEvent& e, bool leaving)
{
    const int source = e.source.getIndex();
    // Only source indices below maxMouseSources have a slot in hoveredRows; other pointers are
    // ignored.
    if (source < 0 || source >= maxMouseSources)
        return;
    const int row = leaving ? -1 : getRowAt (e.getEventRelativeTo (this).position);
    auto& stored = hoveredRows[(size_t) source];
    // This pointer's row is unchanged, so there is nothing to repaint.
    if (row == stored)
        return;
    // Only the row left and the row entered change.
    if (stored >= rangeStart && stored <= rangeEnd)
        repaint (getRowBounds (stored));
    if (row >= rangeStart && row <= rangeEnd)
        repaint (getRowBounds (row));
    stored = row;
}

void ZarvoPianoRollView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The viewport scrolls; the view itself does not.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void ZarvoPianoRollView::mouseUp (const juce::MouseEvent& e)
{
    // A click acts on release, at the pointer's position in this view.
    click (e.getEventRelativeTo (this).position);
}

void ZarvoPianoRollView::click (juce::Point<float> p)
{
    const int row = getRowAt (p);
    const int w = getWidth(), h = getHeight();

    // Clicks inside a shaded disabled block are ignored.
    const int blockWidth = (int) ((float) disabledSteps * getStepWidth());
    for (int x0 : disabledBlockStarts())
        if (p.x >= (float) x0 && p.x < (float) (x0 + blockWidth) && p.y >= 0.0f && p.y < (float) h)
            return;

    // A click on a drawn note passes that note to stepNote unchanged, with its own start, length
    // and velocity.
    for (const auto& n : notes)
        if (n.note == row && getNoteBounds (n).toFloat().contains (p))
        {
            stepNote (n);
            return;
        }

    // Outside every row, or with no width to scale by, nothing is sent.
    if (row < 0 || w <= 0)
        return;

    // The start of the step under the pointer.
    const double stepTicks = (double) ViewTicks::perBar / stepsPerBar;
    const double ticksPerPixel = (double) bars * ViewTicks::perBar / w;
    // Snaps to the step start: with 1 bar, 16 steps and width 640, x 100 gives 6 ticks per pixel
    // and so 600 ticks, floor(600 / 240) = 2, and a start of 480.
    const auto start = (int) (std::floor (ticksPerPixel * p.x / stepTicks) * stepTicks);
    stepNote ({ row, noteLength, start, velocity });
}

void ZarvoPianoRollView::stepNote (const MusicalNote& n)
{
    // Nothing is sent unless the device object reports Connected.
    if (zarvo.connectionState != ConnectionState::Connected)
        return;
    // Converts view ticks back to device ticks in 64 bits, clamped to 16 bits: view start 480
    // becomes device tick 60.
    const auto deviceStart = (uint16_t) juce::jlimit (0, 0xffff, (int) ((int64_t) n.start * 120 / ViewTicks::perQuarterNote));
    zarvo.sendStepNote ((uint8_t) n.note, zarvo.selectedInstrument(), (uint8_t) n.velocity, deviceStart);
}
