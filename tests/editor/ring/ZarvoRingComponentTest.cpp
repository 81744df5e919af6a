/*
 * Tests the instrument ring, a round control with one segment per instrument and gaps at twelve
 * and six o'clock, first on a device object that never connects and then against an emulated
 * device. The helpers recompute each segment's angles from the layout the main window uses. Hit
 * tests through instrumentAt and pixels from PaintProbe::snapshot can then be checked near a
 * segment's ends, middle and radii. Changes are watched through change messages counted by
 * ChangeCounter, and on the device through the selectInstrument commands the emulator received and
 * its pattern memory. Clicks are delivered by calling mouseUp directly with a built MouseEvent.
 */
#include "ZarvoTestSeam.h"
#include "DeviceTestSupport.h"
#include "PaintProbe.h"
#include "ZarvoLedPalette.h"
#include "ZarvoRingComponent.h"

#include <gtest/gtest.h>
#include <cmath>

using juce::Colour;
using juce::Point;

namespace
{
// The ring as the main window places it: 236 pixels square, segments from 2 pixels in, the hole
// at 0.75 of that.
constexpr int ringSize = 236;
// The mid radius lies halfway across the band: (87 + 116) / 2 = 101.5.
constexpr float centre = 118.0f, outerRadius = 116.0f, innerRadius = 87.0f, midRadius = 101.5f;
// Converts degrees to radians; every angle passed to pointAt is in radians.
constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

// Angles clockwise from twelve o'clock, as the ring's segments count them.
Point<float> pointAt (float angle, float radius) { return { centre + radius * std::sin (angle), centre - radius * std::cos (angle) }; }

// Where segment i of m begins: 9 degrees past twelve, 324 degrees shared, 18 degrees left out
// after the first half.
float segmentStart (int i, int m)
{
    // With m = 8 each segment spans 40.5 degrees. Segment 0 runs from 9 to 49.5 and segment 3 ends
    // at 171. Segment 4 starts after the gap at 9 + 162 + 18 = 189, and segment 7 ends at 351, so
    // 351 to 9 and 171 to 189 stay open.
    const float span = 5.654867f / (float) m;
    return 0.15707964f + (float) i * span + (i >= m / 2 ? 0.31415927f : 0.0f);
}
// Adds half a span, that is half of 324 degrees over m.
float segmentMiddle (int i, int m) { return segmentStart (i, m) + 2.827433f / (float) m; }

struct ChangeCounter : juce::ChangeListener
{
    // Registers in the constructor and removes itself in the destructor, so the broadcaster must
    // outlive the counter.
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int take()
    {
        // Change messages are delivered through the message loop, so it is pumped before reading.
        // The count is then reset, so each call reports only what happened since the previous one.
        pumpFor (20);
        return std::exchange (count, 0);
    }
    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

juce::MouseEvent clickAt (juce::Component& c, Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both event component and originator, with p also as the mouse-down position
    // and a click count of 1, so the ring sees a click that began and ended at p.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, p, now, 1, false);
}

// Rounds to the nearest pixel, because pointAt gives fractional coordinates.
Colour pixelAt (const juce::Image& image, Point<float> p) { return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)); }

// A device object that never finds a device: the ring before any connection.
struct RingOffline : ::testing::Test
{
    RingOffline()
    {
        // The pattern as a device sent it once, before it went away.
        ZarvoTestSeam (zarvo).loadFromDevice (0, zarvo.patternRecord (0));
        ring.setSize (ringSize, ringSize);
    }

    // Members initialise top to bottom, so the device object is built from the bus and the ring
    // from the device object.
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    Zarvo zarvo { bus, fastTimings() };
    ZarvoRingComponent ring { zarvo };
};

// These are the no-device segment grey, the circles' outline and the colour for no segment or no
// selection, as the tests below read them.
const Colour lightGrey (0xfff0f0f0), outline (0xff66696d), darkGrey (0xff555555);
} // namespace

//==============================================================================
TEST_F (RingOffline, EachInstrumentCountSharesTheArcWithGapsAtTwelveAndSix)
{
    for (int n : { 1, 2, 4, 8, 16, 32 })
    {
        ring.setCount (n);
        // The ring never has fewer than two segments.
        const int m = std::max (n, 2);
        ASSERT_EQ ((int) ring.getSegments().size(), m) << n;
        EXPECT_EQ (ring.getCount(), n);
        for (int i = 0; i < m; ++i)
        {
            // Segment i belongs to instrument i, except for the second half of a one-instrument
            // ring, which min (i, n - 1) maps back to instrument 0.
            const int instrument = std::min (i, n - 1);
            const float start = segmentStart (i, m), end = start + 5.654867f / (float) m;
            // A little inside each end and across the ring's width.
            for (float angle : { start + 0.3f * degree, segmentMiddle (i, m), end - 0.3f * degree })
                for (float radius : { innerRadius + 1.5f, midRadius, outerRadius - 1.5f })
                    EXPECT_EQ (ring.instrumentAt (pointAt (angle, radius)), instrument)
                        << n << " instruments, segment " << i << " at " << angle / degree << " degrees, radius " << radius;
        }

        // The gaps, the hole and the corners belong to no instrument.
        for (float angle : { 4.5f, 180.0f, 355.5f })
            EXPECT_EQ (ring.instrumentAt (pointAt (angle * degree, midRadius)), -1) << n << " at " << angle;
        // An angle of 1 radian lies within a segment's arc, so the two pointAt cases miss only by
        // radius: 2 pixels into the hole or past the rim.
        for (auto p : { Point<float> (centre, centre), pointAt (1.0f, innerRadius - 2.0f), Point<float> (1.0f, 1.0f),
                        Point<float> (234.0f, 234.0f), pointAt (1.0f, outerRadius + 2.0f) })
            EXPECT_EQ (ring.instrumentAt (p), -1) << n << " at " << p.toString();
    }
}

TEST_F (RingOffline, CountsOutsideOneToSixtyFourChangeNothing)
{
    ring.setCount (8);
    // Counts of 65, 0 and -3 lie outside 1 to 64, so the count and the segments stay at 8. The
    // closing check shows that 64 itself is accepted.
    for (int n : { 65, 0, -3 })
    {
        ring.setCount (n);
        EXPECT_EQ (ring.getCount(), 8) << n;
        EXPECT_EQ (ring.getSegments().size(), 8u) << n;
    }
    ring.setCount (64);
    EXPECT_EQ (ring.getSegments().size(), 64u);
}

TEST_F (RingOffline, SegmentsFitTheRingsSizeWhetherTheCountCameBeforeOrAfterIt)
{
    // As the window builds itself: the count first, the place afterwards.
    ZarvoRingComponent unplaced { zarvo };
    unplaced.setCount (8);
    unplaced.setSize (ringSize, ringSize);
    ASSERT_EQ (unplaced.getSegments().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (unplaced.instrumentAt (pointAt (segmentMiddle (i, 8), midRadius)), i) << i;
    auto image = PaintProbe::snapshot (unplaced);
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (3, 8), midRadius)), lightGrey));

    // Each new size lays them out again: at half the size, at half the radius.
    unplaced.setSize (ringSize / 2, ringSize / 2);
    // Halving the whole point scales the centre and the radius together, which matches a ring laid
    // out at 118 pixels.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (unplaced.instrumentAt (pointAt (segmentMiddle (i, 8), midRadius) / 2.0f), i) << i;
    // Segment 0's middle at full size lies outside the smaller ring, so that point hits nothing.
    EXPECT_EQ (unplaced.instrumentAt (pointAt (segmentMiddle (0, 8), midRadius)), -1) << "nothing left where the larger ring was";
}

TEST_F (RingOffline, LevelsAndSegmentColoursStayWithinTheRingAndThePalette)
{
    ChangeCounter changes (ring);
    ring.setCount (8);
    // Before any refresh, instrument i has level 31 - i, so instrument 0 shows 31 and instrument 7
    // shows 24.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (ring.getLevel (i), 31 - i) << "a hue of its own before the first refresh";

    struct Case
    {
        int index, level;
        bool accepted;
    };
    // The index must be under the count of 8 and the level within 0 to 32. Each accepted case
    // sends exactly one change message, and each refused case sends none.
    const Case cases[] = { { 0, 0, true }, { 7, 32, true }, { 3, 17, true },  { 8, 5, false },
                           { -1, 5, false }, { 3, 33, false }, { 3, -1, false } };
    for (const auto& c : cases)
    {
        const int before = ring.getLevel (c.index);
        ring.setLevel (c.index, c.level);
        EXPECT_EQ (ring.getLevel (c.index), c.accepted ? c.level : before) << c.index << " " << c.level;
        EXPECT_EQ (changes.take(), c.accepted ? 1 : 0) << c.index << " " << c.level;
    }

    EXPECT_EQ (ring.getSegmentColour (3), ledPalette()[17]);
    EXPECT_EQ (ring.getSegmentColour (7), ledPalette()[32]);
    // Indices outside the count give dark grey rather than a palette entry.
    EXPECT_EQ (ring.getSegmentColour (-1), darkGrey);
    EXPECT_EQ (ring.getSegmentColour (8), darkGrey);

    // Past the 32nd segment nothing has a colour of its own, and nothing is written out of bounds.
    ring.setCount (64);
    // Index 40 lies within the count of 64 but past the 32 instruments that hold levels, so the
    // call is refused without a message.
    ring.setLevel (40, 3);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (ring.getSegmentColour (40), ledPalette()[32]);
    EXPECT_EQ (ring.getSegmentColour (64), darkGrey);
}

TEST_F (RingOffline, SelectionChangesSendOneChangeMessageEach)
{
    ChangeCounter changes (ring);
    ring.setCount (4);
    // Selecting 2 a second time is accepted and sends another message, so a repeated selection is
    // not filtered out. Index 4 equals the count and -1 is negative, so both are refused.
    const std::pair<int, bool> cases[] = { { 2, true }, { 2, true }, { 4, false }, { -1, false }, { 0, true } };
    for (auto [index, accepted] : cases)
    {
        const int before = ring.getSelected();
        ring.setSelected (index);
        EXPECT_EQ (ring.getSelected(), accepted ? index : before) << index;
        EXPECT_EQ (changes.take(), accepted ? 1 : 0) << index;
    }
}

TEST_F (RingOffline, WithoutADeviceAllSegmentsAreGreyUntilAClickSelectsOne)
{
    ring.setCount (32);
    auto image = PaintProbe::snapshot (ring);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (i, 32), midRadius)), lightGrey)) << i;
    // With tolerance 0, the gap must be fully transparent.
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (180.0f * degree, midRadius)), Colour (0x00000000), 0))
        << "the gap at six o'clock is left open";

    // A click still selects locally, and then the colours of the levels show.
    ring.mouseUp (clickAt (ring, pointAt (segmentMiddle (5, 32), midRadius)));
    EXPECT_EQ (ring.getSelected(), 5);
    EXPECT_EQ (zarvo.selectedInstrument(), 5) << "stored in the current pattern though nothing was sent";
    image = PaintProbe::snapshot (ring);
    // Segment 5 shows its default level 31 - 5 = 26 at full strength. Segment 6 shows level 25 at
    // alpha 204, which is 80 percent of 255.
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (5, 32), midRadius)), ledPalette()[26]));
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (6, 32), midRadius)), ledPalette()[25].withAlpha ((juce::uint8) 204), 4));

    // Not connected: a refresh clears the selection and keeps the levels.
    ChangeCounter changes (ring);
    // The refresh clears the selection without a change message and keeps the levels set earlier,
    // so segment 5 still reads 26 but is painted grey again.
    ring.updateFromDevice();
    EXPECT_EQ (ring.getSelected(), -1);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (ring.getLevel (5), 26);
    image = PaintProbe::snapshot (ring);
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (5, 32), midRadius)), lightGrey));
}

TEST_F (RingOffline, PaintingFillsTheSelectedSegmentFullyTheOthersAtEightyPercentAndOutlinesItWhite)
{
    struct Case
    {
        int count, selected;
    };
    for (auto c : { Case { 32, 0 }, Case { 32, 17 }, Case { 8, 7 }, Case { 2, 1 }, Case { 1, 0 } })
    {
        ring.setCount (c.count);
        for (int i = 0; i < std::min (c.count, 32); ++i)
            ring.setLevel (i, (i * 7 + 3) % 33);
        ring.setSelected (c.selected);
        const auto image = PaintProbe::snapshot (ring);
        const int m = std::max (c.count, 2);
        for (int i = 0; i < m; ++i)
        {
            const auto fill = pixelAt (image, pointAt (segmentMiddle (i, m), midRadius));
            // With one instrument, both halves are drawn fully in its colour.
            if (c.count == 1)
            {
                EXPECT_TRUE (PaintProbe::near (fill, ring.getSegmentColour (0))) << "one instrument, both halves, half " << i;
                continue;
            }
            const auto colour = ring.getSegmentColour (i);
            EXPECT_TRUE (PaintProbe::near (fill, i == c.selected ? colour : colour.withAlpha ((juce::uint8) 204), 4))
                << c.count << " instruments, " << i << " with " << c.selected << " selected: " << fill.toDisplayString (true);
        }

        // The outer edge of the selected segment is white, of the others grey.
        const auto edgeOf = [&] (int i) {
            float best = 0.0f;
            // Samples radii 115 to 117 in half-pixel steps and keeps the brightest, so the check
            // holds wherever the antialiased outline lands.
            for (float r = outerRadius - 1.0f; r <= outerRadius + 1.0f; r += 0.5f)
                best = std::max (best, pixelAt (image, pointAt (segmentMiddle (i, m), r)).getPerceivedBrightness());
            return best;
        };
        EXPECT_GT (edgeOf (c.selected), 0.9f) << c.count;
        // The next segment's edge must stay grey. With one instrument that is the second half of
        // the selected instrument, so only the selected half is outlined.
        EXPECT_LT (edgeOf ((c.selected + 1) % m), 0.6f) << c.count;
    }
}

TEST_F (RingOffline, ReducingTheCountBelowTheSelectionSelectsTheNewLastInstrument)
{
    ring.setCount (32);
    ring.setSelected (20);
    // Selection 20 lies past the new count of 16, so it drops to 15 in both the ring and the
    // device object's pattern.
    ring.setCount (16);
    EXPECT_EQ (ring.getSelected(), 15);
    EXPECT_EQ (zarvo.selectedInstrument(), 15);

    ring.setCount (32);
    EXPECT_EQ (ring.getSelected(), 15) << "a larger count keeps the selection";
}

//==============================================================================
namespace
{
// The device's current pattern with known LED colours and sounds, connected.
class RingOnDevice : public EmulatedDeviceTest
{
protected:
    struct Led
    {
        uint8_t stored;
        uint16_t sound;
        int level;   // the palette index the ring shows
    };
    // The eight rows repeat over the 32 instruments by index modulo 8, so instrument 10 uses the
    // third row and expects level 17.
    static constexpr Led leds[] = {
        { 0, 5, 32 },    // no colour
        { 96, 5, 0 },    // the first hue
        { 113, 5, 17 },
        { 127, 5, 31 },  // the last hue
        { 200, 5, 0 },   // top bit set
        { 50, 5, 32 },   // names no palette entry
        { 100, 538, 32 }, // "Off" sounds grey whatever its LED byte
        { 101, 539, 5 },  // a user audio file keeps its colour
    };

    void SetUp() override
    {
        // Writes into the emulator's pattern 0 before the device object is made, so the first load
        // reads these bytes. The 0 returned here is not used.
        device->withMemory ([] (ZarvoEmulatorMemory& m) {
            auto& data = m.patterns[0].data;
            for (size_t i = 0; i < 32; ++i)
            {
                const auto& led = leds[i % std::size (leds)];
                data.ledColour[i] = led.stored;
                data.instruments[i].soundNumber.set (led.sound);
            }
            // Instrument 2 is the device's selection, which the colour test applies by hand.
            data.selectedInstrument = 2;
            return 0;
        });
        makeDevice();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        // The ring is built only once connected, on the device object the base fixture made.
        ring = std::make_unique<ZarvoRingComponent> (*zarvo);
        ring->setSize (ringSize, ringSize);
        ring->setCount (32);
    }
    void TearDown() override
    {
        // The ring refers to the device object, so it is destroyed before the base teardown runs.
        ring.reset();
        EmulatedDeviceTest::TearDown();
    }

    int selectionsSent()
    {
        int n = 0;
        // Counts selectInstrument commands for every index from 0 to 127, so a selection sent with
        // any value shows up in the total.
        for (int k = 0; k < 128; ++k)
            n += device->countReceived (ZarvoSysex::command (ZarvoSysex::selectInstrument, { (uint8_t) k }));
        return n;
    }

    uint8_t deviceSelection()
    {
        return device->withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[m.currentPattern].data.selectedInstrument; });
    }

    std::unique_ptr<ZarvoRingComponent> ring;
};
} // namespace

TEST_F (RingOnDevice, ColoursComeFromTheCurrentPatternsLedBytes)
{
    // After the refresh each instrument shows its row's level. For example, instrument 6 has sound
    // 538 and level 32 even though its LED byte is 100.
    ring->updateFromDevice();
    for (int i = 0; i < 32; ++i)
    {
        const auto& led = leds[(size_t) i % std::size (leds)];
        EXPECT_EQ (ring->getLevel (i), led.level) << "instrument " << i << ", LED byte " << (int) led.stored << ", sound " << led.sound;
        EXPECT_EQ (ring->getSegmentColour (i), ledPalette()[(size_t) led.level]) << i;
    }
    EXPECT_EQ (ring->getSelected(), -1) << "the refresh leaves the selection to the main window";

    // Instrument 2 takes row 2 of the table, so the selected segment must show palette entry 17 at
    // full strength.
    ring->setSelected (zarvo->selectedInstrument());
    const auto image = PaintProbe::snapshot (*ring);
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (2, 32), midRadius)), ledPalette()[17]));
    EXPECT_TRUE (PaintProbe::near (pixelAt (image, pointAt (segmentMiddle (6, 32), midRadius)), ledPalette()[32].withAlpha ((juce::uint8) 204), 4))
        << "an instrument without sound in the palette's grey";
}

TEST_F (RingOnDevice, AClickSelectsTheInstrumentOnTheDeviceAndInThePattern)
{
    struct Case
    {
        int count, segment, instrument;
    };
    // Case { 1, 1, 0 }: with one instrument, a click on segment 1, the second half, still selects
    // instrument 0.
    const Case cases[] = { { 32, 0, 0 }, { 32, 15, 15 }, { 32, 16, 16 }, { 32, 31, 31 }, { 4, 3, 3 }, { 1, 1, 0 }, { 8, 4, 4 } };
    ChangeCounter changes (*ring);
    for (const auto& c : cases)
    {
        ring->setCount (c.count);
        // The test waits until the device object is no longer busy, then drains change messages
        // and clears received commands, so only the click's effects are counted.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
        changes.take();
        const int m = std::max (c.count, 2);
        device->clearReceived();
        ring->mouseUp (clickAt (*ring, pointAt (segmentMiddle (c.segment, m), midRadius)));

        EXPECT_EQ (ring->getSelected(), c.instrument) << c.count << "/" << c.segment;
        EXPECT_EQ (zarvo->selectedInstrument(), c.instrument) << c.count << "/" << c.segment;
        const auto selection = ZarvoSysex::command (ZarvoSysex::selectInstrument, { (uint8_t) c.instrument });
        EXPECT_TRUE (pumpUntil ([&] { return device->countReceived (selection) == 1 && ! zarvo->isBusy(); }))
            << c.count << "/" << c.segment;
        EXPECT_EQ (deviceSelection(), c.instrument) << c.count << "/" << c.segment;
        // After a further pump the command is still counted once, so the click sends no repeat.
        pumpFor (20);
        EXPECT_EQ (device->countReceived (selection), 1);
        EXPECT_EQ (changes.take(), 1) << c.count << "/" << c.segment;
    }
}

TEST_F (RingOnDevice, UntilThePatternCameItDrawsOnlyItsCirclesAndAClickSelectsNothing)
{
    const int before = zarvo->selectedInstrument();
    const auto segment = pointAt (segmentMiddle (9, 32), midRadius);
    // Until loaded, the ring is disabled, its segments are fully transparent and only the outline
    // circles are drawn.
    ring->setLoaded (false);
    EXPECT_FALSE (ring->isEnabled());
    auto image = PaintProbe::snapshot (*ring);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (pixelAt (image, pointAt (segmentMiddle (i, 32), midRadius)).getAlpha(), 0) << "segment " << i;
    EXPECT_GT (PaintProbe::countPixels (image, outline), 100) << "the circles";

    device->clearReceived();
    ring->mouseUp (clickAt (*ring, segment));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (ring->getSelected(), -1);
    EXPECT_EQ (zarvo->selectedInstrument(), before);
    EXPECT_EQ (selectionsSent(), 0);

    ring->setLoaded (true);
    image = PaintProbe::snapshot (*ring);
    // Once loaded, the segment is opaque again, and the same click selects 9 and sends one
    // command.
    EXPECT_EQ (pixelAt (image, segment).getAlpha(), 255);
    ring->mouseUp (clickAt (*ring, segment));
    EXPECT_EQ (ring->getSelected(), 9);
    EXPECT_TRUE (pumpUntil ([&] { return selectionsSent() == 1; }));
}

TEST_F (RingOnDevice, ClicksBesideTheSegmentsSendNothing)
{
    ring->mouseUp (clickAt (*ring, pointAt (segmentMiddle (9, 32), midRadius)));
    ASSERT_TRUE (pumpUntil ([&] { return deviceSelection() == 9 && ! zarvo->isBusy(); }));
    ASSERT_EQ (selectionsSent(), 1);

    // Twelve and six o'clock fall in the gaps, and the centre and a corner lie off the band. None
    // of these clicks changes the selection or sends a command.
    for (auto p : { pointAt (0.0f, midRadius), pointAt (180.0f * degree, midRadius), Point<float> (centre, centre),
                    Point<float> (2.0f, 2.0f) })
        ring->mouseUp (clickAt (*ring, p));
    pumpFor (50);
    EXPECT_EQ (ring->getSelected(), 9);
    EXPECT_EQ (deviceSelection(), 9);
    EXPECT_EQ (selectionsSent(), 1);
}

TEST_F (RingOnDevice, ReducingTheCountBelowTheSelectionSelectsTheLastInstrumentOnTheDevice)
{
    ring->mouseUp (clickAt (*ring, pointAt (segmentMiddle (20, 32), midRadius)));
    ASSERT_TRUE (pumpUntil ([&] { return deviceSelection() == 20 && ! zarvo->isBusy(); }));

    // Selection 20 lies past the new count of 8, so it moves to 7, and that selection also reaches
    // the device's memory.
    ring->setCount (8);
    EXPECT_EQ (ring->getSelected(), 7);
    EXPECT_EQ (zarvo->selectedInstrument(), 7);
    EXPECT_TRUE (pumpUntil ([&] { return deviceSelection() == 7; }));
}

TEST_F (RingOnDevice, ASelectionBeyondTheCountKeepsTheColoursAndLendsTheWindowItsOwn)
{
    ring->updateFromDevice();
    ring->setCount (8, false);
    ChangeCounter changes (*ring);
    // As the refresh shows a pattern whose selected instrument, 20, lies beyond its count.
    ring->showSelection (20);
    EXPECT_EQ (ring->getSelected(), -1) << "the ring has no segment for it";
    EXPECT_EQ (changes.take(), 1);
    // Instrument 20 uses table row 4, whose level is 0, so the selection colour is palette entry 0
    // rather than dark grey.
    EXPECT_EQ (ring->getSelectionColour(), ledPalette()[(size_t) ring->getLevel (20)]);
    EXPECT_NE (ring->getSelectionColour(), darkGrey);

    const auto image = PaintProbe::snapshot (*ring);
    // With no segment selected, every segment is drawn at 80 percent.
    for (int i = 0; i < 8; ++i)
    {
        const auto fill = pixelAt (image, pointAt (segmentMiddle (i, 8), midRadius));
        EXPECT_TRUE (PaintProbe::near (fill, ring->getSegmentColour (i).withAlpha ((juce::uint8) 204), 4))
            << i << ": " << fill.toDisplayString (true);
    }

    // Once the count reaches it, it is the ring's selection again.
    ring->setCount (32, false);
    // The selection shown earlier is kept, so at count 32 the ring selects 20 again.
    EXPECT_EQ (ring->getSelected(), 20);
    EXPECT_EQ (ring->getSelectionColour(), ledPalette()[(size_t) ring->getLevel (20)]);

    // Without a device there is no selection at all: grey, and the window dark grey.
    ring->setCount (8, false);
    // A selection of -1 makes the selection colour dark grey and the segments the no-device grey.
    ring->showSelection (-1);
    EXPECT_EQ (ring->getSelectionColour(), darkGrey);
    EXPECT_TRUE (PaintProbe::near (pixelAt (PaintProbe::snapshot (*ring), pointAt (segmentMiddle (3, 8), midRadius)), lightGrey));
}
