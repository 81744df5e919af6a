/*
 * Checks how notes are picked from a rhythm part and how the piano roll view takes them up. The
 * free functions forEachNoteOf and collectNotes filter one instrument's events into notes in view
 * ticks. The view copies those notes only when rebuildNotes runs, or when patternDataChanged
 * reports, sent from another thread, lead to a rebuild on the message thread. The fixture's device
 * object has no device on its bus, so each test fills the pattern copy itself through deviceSent
 * and nothing ever answers.
 */
#include "PianoRollTestSupport.h"
#include "RepaintRecorder.h"
#include "ZarvoPianoRollView.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// A device object with no device on its bus: what its copy holds is the tests' to send.
struct PianoRollNotesFromTheStore : ::testing::Test
{
    void selectInstrument (int pattern, uint8_t instrument)
    {
        deviceSent (zarvo, pattern, [instrument] (PatternRecord& r) { r.data.selectedInstrument = instrument; });
    }
    // Shadows the global writeEvents, which the lambda reaches through the :: prefix; it replaces
    // the pattern's whole event list, not just the first slots.
    void writeEvents (int pattern, std::initializer_list<TestEvent> events)
    {
        deviceSent (zarvo, pattern, [events] (PatternRecord& r) { ::writeEvents (r.rhythm, events); });
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    Zarvo zarvo { bus, fastTimings() };
};
} // namespace

TEST (PatternNotes, OnlyNotesInUseOfTheInstrumentAppearInViewTicks)
{
    struct Case
    {
        const char* what;
        TestEvent event;
        bool shown;
    };
    // A TestEvent lists instrument, note, velocity, inUse, start, length and type, so each case
    // changes one field against the first case; type 2 is not a note, and the in-use byte counts
    // as in use whenever it is not 0.
    const Case cases[] = {
        { "a note of the instrument", { 3, 60, 100, 1, 120, 60, 1 }, true },
        { "another instrument", { 4, 60, 100, 1, 120, 60, 1 }, false },
        { "a free slot", { 3, 60, 100, 0, 120, 60, 1 }, false },
        { "in use with any nonzero byte", { 3, 60, 100, 0x80, 120, 60, 1 }, true },
        { "not a note", { 3, 60, 100, 1, 120, 60, 2 }, false },
        { "velocity 0", { 3, 60, 0, 1, 120, 60, 1 }, false },
        { "the lowest and highest values", { 3, 0, 1, 1, 0, 0, 1 }, true },
        { "the latest start the part can hold", { 3, 127, 127, 1, 32767, 32767, 1 }, true },
        { "a note number beyond MIDI", { 3, 128, 100, 1, 120, 60, 1 }, false },
        { "a velocity beyond MIDI", { 3, 60, 128, 1, 120, 60, 1 }, false },
        { "a negative start", { 3, 60, 100, 1, -8, 60, 1 }, false },
        { "a negative length", { 3, 60, 100, 1, 120, -1, 1 }, false },
    };
    for (const auto& c : cases)
    {
        _RHYTHM_PATTERN_VER2 part {};
        writeEvents (part, { c.event });
        std::vector<MusicalNote> seen;
        forEachNoteOf (part, 3, [&] (const MusicalNote& n) {
            seen.push_back (n);
            return true;
        });
        if (c.shown)
            EXPECT_EQ (seen, std::vector<MusicalNote> { viewNoteOf (c.event) }) << c.what;
        else
            EXPECT_TRUE (seen.empty()) << c.what;
    }
}

TEST (PatternNotes, NotesComeInEventOrderFromEverySlotUntilTheCallbackStops)
{
    _RHYTHM_PATTERN_VER2 part {};
    // Slot 1 belongs to instrument 1, and slot 767 lies past a long run of free slots, so the walk
    // must skip other instruments and go on past free slots rather than stop at the first one.
    writeEvents (part, { { 0, 64, 90, 1, 480 }, { 1, 10 }, { 0, 62, 80, 1, 0 } });
    part.events[767] = TestEvent { 0, 65, 70, 1, 960 }.toRecord();

    std::vector<int> order;
    forEachNoteOf (part, 0, [&] (const MusicalNote& n) {
        order.push_back (n.note);
        return true;
    });
    // The order is that of the slots, not of the starts: note 62 starts at tick 0, yet it comes
    // after 64.
    EXPECT_EQ (order, (std::vector<int> { 64, 62, 65 }));

    order.clear();
    forEachNoteOf (part, 0, [&] (const MusicalNote& n) {
        order.push_back (n.note);
        // Returns false on the second note, so the walk stops there and note 65 is never reached.
        return order.size() < 2;
    });
    EXPECT_EQ (order, (std::vector<int> { 64, 62 }));
}

TEST_F (PianoRollNotesFromTheStore, TheCurrentPatternsSelectedInstrumentChoosesTheNotes)
{
    writeEvents (5, { { 0, 36 }, { 7, 38 }, { 7, 40 } });
    writeEvents (0, { { 7, 50 } });

    struct Case
    {
        const char* what;
        int currentPattern, selected;
        std::vector<int> notes;
    };
    // Pattern 5 holds note 36 of instrument 0 and notes 38 and 40 of instrument 7; pattern 0 holds
    // note 50 of instrument 7.
    const Case cases[] = {
        { "instrument 7 of pattern 5", 5, 7, { 38, 40 } },
        { "instrument 0 of pattern 5", 5, 0, { 36 } },
        { "a selection byte beyond the instruments reads as instrument 0", 5, 200, { 36 } },
        { "another pattern", 0, 7, { 50 } },
        { "no pattern of the store", 384, 7, {} },
    };
    for (const auto& c : cases)
    {
        zarvo.currentPattern = (uint16_t) c.currentPattern;
        // The index 384 fails this guard, so no selection is written for it, and the case expects
        // no notes at all.
        if (c.currentPattern < Zarvo::patternCount)
            selectInstrument (c.currentPattern, (uint8_t) c.selected);
        std::vector<int> notes;
        for (const auto& n : collectNotes (zarvo))
            notes.push_back (n.note);
        EXPECT_EQ (notes, c.notes) << c.what;
    }
}

TEST_F (PianoRollNotesFromTheStore, TheViewShowsNothingUntilItRebuildsAndThenTheWholeNewSet)
{
    zarvo.currentPattern = 2;
    selectInstrument (2, 1);
    writeEvents (2, { { 1, 60, 100, 1, 0, 30 }, { 1, 67, 90, 1, 240, 120 } });

    ZarvoPianoRollView view (zarvo);
    EXPECT_TRUE (view.getNotes().empty());

    view.rebuildNotes();
    // Times in view ticks are device ticks times 8: start 240 and length 120 become 1920 and 960.
    EXPECT_EQ (view.getNotes(), (std::vector<MusicalNote> { { 60, 240, 0, 100 }, { 67, 960, 1920, 90 } }));

    // A rebuild replaces the notes as a whole.
    writeEvents (2, { { 1, 72, 50, 1, 480, 60 } });
    view.rebuildNotes();
    EXPECT_EQ (view.getNotes(), (std::vector<MusicalNote> { { 72, 480, 3840, 50 } }));
}

TEST_F (PianoRollNotesFromTheStore, NewRhythmDataFromTheInputThreadRebuildsOnTheMessageThreadOnce)
{
    ZarvoPianoRollView view (zarvo);
    view.setSize (512, 877);
    auto& repaints = RepaintRecorder::attach (view);
    writeEvents (0, { { 0, 48 } });
    selectInstrument (0, 0);

    // A burst of reports through the device's listeners, from another thread as its input
    // thread sends them.
    std::thread input ([&] {
        // Five reports in a row from one thread; the view is expected to fold them into a single
        // rebuild.
        for (int i = 0; i < 5; ++i)
            zarvo.callEach ([] (ZarvoListener*& l) { l->patternDataChanged(); return true; });
    });
    input.join();
    EXPECT_TRUE (view.getNotes().empty()) << "the notes belong to the message thread";
    EXPECT_EQ (repaints.whole, 0);

    ASSERT_TRUE (pumpUntil ([&] { return ! view.getNotes().empty(); }, 2000));
    // Pumping 20 ms more after the first rebuild gives any further queued rebuild the time to show
    // up as a second whole repaint.
    pumpFor (20);
    EXPECT_EQ (view.getNotes(), (std::vector<MusicalNote> { { 48, 960, 0, 100 } }));
    EXPECT_EQ (repaints.whole, 1) << "the burst ends in one rebuild";
}

TEST_F (PianoRollNotesFromTheStore, TheViewListensToTheDeviceForItsWholeLifeAndNotAfter)
{
    const auto before = zarvo.numListeners();
    writeEvents (0, { { 0, 48 } });
    {
        ZarvoPianoRollView view (zarvo);
        EXPECT_EQ (zarvo.numListeners(), before + 1);
        std::thread input ([&] { zarvo.callEach ([] (ZarvoListener*& l) { l->patternDataChanged(); return true; }); });
        input.join();
    }
    // The count is back to its earlier value, so the view removed itself as a listener when it was
    // destroyed.
    EXPECT_EQ (zarvo.numListeners(), before);
    // The rebuild still queued for the destroyed view must not run.
    pumpFor (50);
}
