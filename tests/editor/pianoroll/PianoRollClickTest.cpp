#include "PianoRollTestSupport.h"
#include "ZarvoPianoRollView.h"
#include "ZarvoSysex.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
constexpr int selected = 3;

// Notes of the selected instrument and of another one, in device ticks.
const TestEvent quarterOnBeat2 { selected, 60, 90, 1, 120, 120 };    // x 128-255, row 60 at y 389
const TestEvent eighthAtStart { selected, 64, 70, 1, 0, 60 };        // x 0-63, row 64 at y 357
const TestEvent inDisabledStep { selected, 62, 80, 1, 390, 30 };     // x 416-447, step 13
const TestEvent otherInstrument { 5, 66, 100, 1, 0, 480 };

// The view, 512 x 877 with one bar of 16 steps and steps 12-15 disabled, on a device object
// connected to the emulated device, whose current pattern holds the notes above.
struct PianoRollClicks : EmulatedDeviceTest
{
    void SetUp() override
    {
        device->withMemory ([] (ZarvoEmulatorMemory& m) {
            m.patterns[0] = ZarvoEmulatorMemory::blankPattern();
            m.patterns[0].data.selectedInstrument = selected;
            writeEvents (m.patterns[0].rhythm, { quarterOnBeat2, eighthAtStart, inDisabledStep, otherInstrument });
            m.currentPattern = 0;
            return 0;
        });
        makeDevice();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));

        view = std::make_unique<ZarvoPianoRollView> (*zarvo);
        view->setSize (512, 877);
        view->setDisabledSteps (12, 4);
        view->setVelocity (111);
        view->setNoteLength (480);   // never sent: the command has no length
        view->rebuildNotes();
        ASSERT_EQ (view->getNotes(), baseNotes());
    }

    void TearDown() override
    {
        view.reset();
        EmulatedDeviceTest::TearDown();
    }

    static std::vector<MusicalNote> baseNotes()
    {
        return { viewNoteOf (quarterOnBeat2), viewNoteOf (eighthAtStart), viewNoteOf (inDisabledStep) };
    }

    void click (float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        view->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, view.get(), view.get(), now, { x, y }, now, 1, false));
    }

    int stepNotesReceived() const
    {
        int n = 0;
        for (const auto& m : device->received())
        {
            const auto* d = m.getSysExData();
            if (m.isSysEx() && m.getSysExDataSize() > 4 && d[0] == manufacturerId && d[3] == 0x63
                && d[4] == ZarvoSysex::stepNote)
                ++n;
        }
        return n;
    }

    // The first free event slot of the device's current pattern, where it puts a step note.
    _SEQ_EVENT deviceEvent (size_t slot) const
    {
        return device->withMemory ([slot] (const ZarvoEmulatorMemory& m) { return m.patterns[0].rhythm.events[slot]; });
    }

    std::unique_ptr<ZarvoPianoRollView> view;
};

// A step note as the device records it.
struct Sent
{
    int note, velocity, start;   // start in device ticks
};
} // namespace

TEST_F (PianoRollClicks, AClickSendsTheStepNoteUnderItAndTheDevicesAnswerReachesTheView)
{
    struct Case
    {
        const char* what;
        float x, y;
        std::optional<Sent> sent;
    };
    const Case cases[] = {
        { "the top pixel row of a note sends that note", 130, 389, Sent { 60, 90, 120 } },
        { "the last pixel of a note sends that note", 255, 396.9f, Sent { 60, 90, 120 } },
        { "an existing note sends its own start and velocity, not the step's", 40, 360, Sent { 64, 70, 0 } },
        { "the pixel row above a note belongs to the row above", 130, 388, Sent { 61, 111, 120 } },
        { "right of a note is an empty cell of its row", 256, 392, Sent { 60, 111, 240 } },
        { "an empty cell sends the start of its step", 350, 100, Sent { 97, 111, 300 } },
        { "the bottom row at the left edge", 0, 876, Sent { 0, 111, 0 } },
        { "the last step before the disabled ones", 383.9f, 380, Sent { 62, 111, 330 } },
        { "a note of another instrument is not there", 10, 342, Sent { 66, 111, 0 } },
        { "a disabled step ignores the click, even on a note", 420, 380, std::nullopt },
        { "the disabled steps reach the right edge", 511.9f, 100, std::nullopt },
        { "above the top row", 100, 2, std::nullopt },
        { "outside the view", 100, 877, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the same pattern, on the device and in the editor's copy.
        device->withMemory ([] (ZarvoEmulatorMemory& m) {
            writeEvents (m.patterns[0].rhythm, { quarterOnBeat2, eighthAtStart, inDisabledStep, otherInstrument });
            return 0;
        });
        deviceSent (*zarvo, 0, [&] (PatternRecord& r) {
            writeEvents (r.rhythm, { quarterOnBeat2, eighthAtStart, inDisabledStep, otherInstrument });
        });
        view->rebuildNotes();
        device->clearReceived();

        click (c.x, c.y);
        // The step note's exchange runs on the device object's link thread.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));

        if (! c.sent)
        {
            EXPECT_EQ (stepNotesReceived(), 0);
            EXPECT_EQ (deviceEvent (4).inUse, 0);
            EXPECT_EQ (view->getNotes(), baseNotes());
            continue;
        }

        EXPECT_EQ (stepNotesReceived(), 1);
        const auto e = deviceEvent (4);
        EXPECT_EQ (e.inUse, 1);
        EXPECT_EQ (e.instrument, selected);
        EXPECT_EQ (e.note, c.sent->note);
        EXPECT_EQ (e.velocity, c.sent->velocity);
        EXPECT_EQ (e.start.get(), c.sent->start);

        // The device answers with the pattern's rhythm part; the view shows what it holds now.
        auto expected = baseNotes();
        expected.push_back ({ c.sent->note, ZarvoEmulatorCore::stepNoteLength * 8, c.sent->start * 8, c.sent->velocity });
        EXPECT_TRUE (pumpUntil ([&] { return view->getNotes() == expected && ! zarvo->isBusy(); }));
        EXPECT_EQ (view->getNotes(), expected);
    }
}

TEST_F (PianoRollClicks, WithoutAConnectionAClickSendsNothingAndChangesNothing)
{
    for (auto state : { ConnectionState::Idle, ConnectionState::Connecting, ConnectionState::ConnectFailed,
                        ConnectionState::DisconnectedByDevice })
    {
        device->clearReceived();
        zarvo->connectionState = state;
        click (350, 100);   // an empty cell
        click (130, 392);   // a note
        zarvo->connectionState = ConnectionState::Connected;
        EXPECT_EQ (stepNotesReceived(), 0) << (int) state;
        EXPECT_EQ (view->getNotes(), baseNotes()) << (int) state;
    }
}

TEST_F (PianoRollClicks, TheStepGridOfTheClickFollowsBarsAndStepsPerBar)
{
    struct Case
    {
        int bars, stepsPerBar, width;
        float x;
        int start;   // device ticks
    };
    const Case cases[] = {
        { 2, 16, 1024, 1023.0f, 930 },  // the last sixteenth of bar 2
        { 2, 12, 512, 300.0f, 560 },    // triplet sixteenths: step 14 of 24
        { 8, 32, 4096, 2049.0f, 1920 }, // the first step of bar 5
        { 1, 24, 512, 21.3f, 0 },       // still the first step
        { 1, 24, 512, 21.4f, 20 },      // the second
    };
    view->setDisabledSteps (0, 0);
    int slot = 4;
    for (const auto& c : cases)
    {
        view->setBars (c.bars);
        view->setStepsPerBar (c.stepsPerBar);
        view->setSize (c.width, 877);
        click (c.x, (float) (8 * slot));   // a row of its own, clear of the notes made before
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy() && view->getNotes().size() == (size_t) slot; })) << c.x;
        EXPECT_EQ (deviceEvent ((size_t) slot).start.get(), c.start) << c.bars << " bars of " << c.stepsPerBar << " at " << c.x;
        ++slot;
    }
}
