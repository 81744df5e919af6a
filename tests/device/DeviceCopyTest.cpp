// The copy's rules as tables of events and the state each leaves, with the copy's promise
// checked after every row: a pending edit is due, out, or out of tries (and named).
#include "DeviceCopy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Refusals name this offset back, so the refused-upload row expects the text "data part bytes
// 100".
constexpr size_t level = 100;   // a data-part byte the window edits
constexpr size_t tempo = offsetof (_RHYTHM_PATTERN_VER2, tempo);
// Everything from this offset on is the event list, which edits never reach; tempo lies before it
// and stays editable.
constexpr size_t firstEvent = offsetof (_RHYTHM_PATTERN_VER2, events);
// Announce values given with an edit; edits with different announces go out as separate uploads,
// filter's first in the row that uses both.
constexpr int filter = 4, output = 6;

// The buffer's length comes from sizeOf, so it matches what fromDevice reads for that kind of
// part.
std::vector<uint8_t> filled (CopyPart part, uint8_t value) { return std::vector<uint8_t> (DeviceCopy::sizeOf (part), value); }

// Both parts must arrive before the pattern takes edits; the default 0x11 is what a refused edit
// falls back to, and 0x22 marks a later download.
void load (DeviceCopy& copy, int pattern, uint8_t value = 0x11)
{
    copy.fromDevice (PartRef::data (pattern), filled (CopyPart::data, value).data());
    copy.fromDevice (PartRef::rhythm (pattern), filled (CopyPart::rhythm, value).data());
}

EditResult editByte (DeviceCopy& copy, PartRef part, size_t offset, uint8_t value, int announce = filter)
{
    // A one-byte edit whose result tells whether it was taken, unchanged, or refused and why.
    return copy.edit (part, offset, &value, 1, announce);
}

uint8_t byteOf (const DeviceCopy& copy, PartRef part, size_t offset)
{
    // Settings are not per pattern, so their bytes come from settings() instead of a record.
    if (part.part == CopyPart::settings)
        return copy.settings()[offset];
    const auto r = copy.record (part.pattern);
    // record() gives the pattern's whole record; the part picks which of its two bodies is
    // indexed.
    return (part.part == CopyPart::data ? bytesOf (r.data) : bytesOf (r.rhythm))[offset];
}

struct Row
{
    // what names the row in failures and in the generated test name; events may hold their own
    // EXPECTs for steps along the way.
    std::string what;
    std::function<void (DeviceCopy&)> events;
    std::function<void (const DeviceCopy&)> expect;
};

class DeviceCopyRules : public ::testing::TestWithParam<Row>
{
};
} // namespace

TEST_P (DeviceCopyRules, LeaveTheCopyAsTheRowSaysAndEveryPendingEditOnItsWay)
{
    // Each row starts from an empty copy, so no row depends on another's state.
    DeviceCopy copy;
    GetParam().events (copy);
    GetParam().expect (copy);
    // The copy's promise: after any sequence of events, each pending edit is due, out, or out of
    // tries and named.
    EXPECT_TRUE (copy.everyPendingEditIsOnItsWay());
}

namespace
{
std::vector<Row> rows()
{
    // Captured by value into each row's lambdas, so they stay valid after rows() returns.
    const auto data3 = PartRef::data (3), rhythm3 = PartRef::rhythm (3), settings = PartRef::settings();
    return {
        { "an edit of a part never loaded is refused and owes nothing",
          [=] (DeviceCopy& c) { EXPECT_EQ (editByte (c, data3, level, 7), EditResult::notLoaded); },
          [=] (const DeviceCopy& c) {
              // A part never loaded reads as zero here, and the refused edit leaves it so.
              EXPECT_EQ (byteOf (c, data3, level), 0);
              EXPECT_TRUE (c.due().empty());
          } },
        { "an edit of a loaded part is in the copy and its upload is due",
          [=] (DeviceCopy& c) {
              load (c, 3);
              EXPECT_EQ (editByte (c, data3, level, 7), EditResult::edited);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_EQ (byteOf (c, data3, level), 7);
              EXPECT_EQ (c.due(), std::vector<PartRef> { data3 });
              // The part's next upload carries the announce given with its edit.
              EXPECT_EQ (c.nextAnnounce (data3), filter);
          } },
        { "a write that changes no byte is no edit",
          [=] (DeviceCopy& c) {
              load (c, 3);
              EXPECT_EQ (editByte (c, data3, level, 0x11), EditResult::unchanged);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_TRUE (c.due().empty());
              EXPECT_FALSE (c.hasPendingEdits());
          } },
        { "the event list takes no edit, nor does a span reaching into it",
          [=] (DeviceCopy& c) {
              load (c, 3);
              EXPECT_EQ (editByte (c, rhythm3, firstEvent + 5, 1), EditResult::eventList);
              const uint8_t wide[4] = {};
              // The span starts two bytes before the list but its four bytes cover firstEvent and
              // firstEvent+1, so the whole write is refused.
              EXPECT_EQ (c.edit (rhythm3, firstEvent - 2, wide, 4, 33), EditResult::eventList);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_EQ (byteOf (c, rhythm3, firstEvent + 5), 0x11);
              EXPECT_TRUE (c.due().empty());
          } },
        { "outside the part, or no such pattern, is refused",
          [=] (DeviceCopy& c) {
              load (c, 3);
              // An offset equal to the body's size is the first byte past it.
              EXPECT_EQ (editByte (c, data3, sizeof (_DATA_PATTERN_BODY), 1), EditResult::outside);
              // The row expects pattern 384 to lie beyond the patterns the copy holds.
              EXPECT_EQ (editByte (c, PartRef::data (384), 0, 1), EditResult::outside);
          },
          [=] (const DeviceCopy& c) { EXPECT_TRUE (c.due().empty()); } },
        { "an upload out is not due again; an edit made meanwhile is due after it",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              const auto out = c.startUpload (data3);
              ASSERT_TRUE (out);
              EXPECT_TRUE (c.due().empty());
              editByte (c, data3, level + 1, 8);
              // A part has one upload out at a time, so the later edit waits instead of becoming
              // due now.
              EXPECT_TRUE (c.due().empty()) << "one upload of a part at a time";
              c.uploadTaken (*out);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_EQ (c.due(), std::vector<PartRef> { data3 });
              // The taken upload ends the edit at level; only the one at level+1, made after it
              // went out, stays pending.
              EXPECT_EQ (c.pendingFields (data3).size(), 1u) << "only the later edit waits";
          } },
        { "an upload out carries everything until the next edit: asking again then sends nothing new",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              const auto out = c.startUpload (data3);
              // True only while nothing was edited since the upload went out and the asked
              // announce matches the one it carries.
              EXPECT_TRUE (c.outCarriesEverything (data3, filter));
              EXPECT_FALSE (c.outCarriesEverything (data3, output)) << "another block's announce";
              editByte (c, data3, level + 1, 8);
              EXPECT_FALSE (c.outCarriesEverything (data3, filter));
              c.uploadTaken (*out);
              // Once the upload is taken nothing is out, so nothing can carry the edits.
              EXPECT_FALSE (c.outCarriesEverything (data3, filter)) << "nothing out";
          },
          [=] (const DeviceCopy& c) { EXPECT_EQ (c.due(), std::vector<PartRef> { data3 }); } },
        { "a taken upload ends its edits",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              c.uploadTaken (*c.startUpload (data3));
          },
          [=] (const DeviceCopy& c) {
              EXPECT_FALSE (c.hasPendingEdits());
              EXPECT_EQ (byteOf (c, data3, level), 7);
              // A taken upload makes the copy's bytes what the device is known to hold.
              EXPECT_TRUE (c.isKnown (data3));
          } },
        { "a refused upload shows the device's bytes again and names the field",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              const auto ended = c.uploadRefused (*c.startUpload (data3));
              // The text counts patterns from one: pattern index 3 reads as pattern 4.
              EXPECT_EQ (DeviceCopy::describe (data3, ended), "pattern 4, data part bytes 100");
          },
          [=] (const DeviceCopy& c) {
              EXPECT_FALSE (c.hasPendingEdits());
              // The loaded 0x11 comes back in place of the refused 7.
              EXPECT_EQ (byteOf (c, data3, level), 0x11);
          } },
        { "an unanswered upload stays due until its tries run out, then waits named",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              for (int t = 1; t <= DeviceCopy::triesPerConnection; ++t)
              {
                  const auto out = c.startUpload (data3);
                  ASSERT_TRUE (out) << "due again after try " << t - 1;
                  // Only the last allowed try reports that the tries ran out; each earlier one
                  // leaves the part due again.
                  EXPECT_EQ (c.uploadUnanswered (*out, true), t == DeviceCopy::triesPerConnection) << t;
              }
          },
          [=] (const DeviceCopy& c) {
              EXPECT_TRUE (c.due().empty());
              EXPECT_TRUE (c.hasPendingEdits());
              EXPECT_EQ (byteOf (c, data3, level), 7) << "the edit stays";
              // After unanswered tries the device may or may not hold the edit, so the part is not
              // known.
              EXPECT_FALSE (c.isKnown (data3)) << "the device may hold it or not";
          } },
        { "a new edit of the part, or a new connection, starts its tries afresh",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              for (int t = 0; t < DeviceCopy::triesPerConnection; ++t)
                  c.uploadUnanswered (*c.startUpload (data3), true);
              // The fresh edit makes the part due again even though its tries had run out.
              editByte (c, data3, level + 1, 9);
              EXPECT_EQ (c.due(), std::vector<PartRef> { data3 });
              for (int t = 0; t < DeviceCopy::triesPerConnection; ++t)
                  c.uploadUnanswered (*c.startUpload (data3), true);
              EXPECT_TRUE (c.due().empty());
              // Forgetting the device starts a new connection's tries, so the part becomes due
              // once more.
              c.forgetDevice();
          },
          [=] (const DeviceCopy& c) { EXPECT_EQ (c.due(), std::vector<PartRef> { data3 }); } },
        { "a download puts the pending edits back over the device's bytes",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7);
              c.forgetDevice();
              // The download brings 0x22, yet the still-pending edit at level is laid back over
              // it.
              load (c, 3, 0x22);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_EQ (byteOf (c, data3, level), 7);
              EXPECT_EQ (byteOf (c, data3, level + 1), 0x22);
              EXPECT_EQ (c.due(), std::vector<PartRef> { data3 });
          } },
        { "each announced block goes out in turn, the part with every edit",
          [=] (DeviceCopy& c) {
              load (c, 3);
              editByte (c, data3, level, 7, filter);
              editByte (c, data3, level + 1, 8, output);
              const auto first = c.startUpload (data3);
              EXPECT_EQ (first->announce, filter);
              // The first upload carries the output edit at level+1 too, since an upload sends the
              // whole part.
              EXPECT_EQ (first->upload.bytes[level + 1], 8);
              c.uploadTaken (*first);
              // The output announce is still owed, so the same part is due again and goes out with
              // it.
              const auto second = c.startUpload (data3);
              ASSERT_TRUE (second);
              EXPECT_EQ (second->announce, output);
              c.uploadTaken (*second);
          },
          [=] (const DeviceCopy& c) { EXPECT_TRUE (c.due().empty()); } },
        { "the rhythm part announces the pattern settings, whatever it was given",
          [=] (DeviceCopy& c) {
              load (c, 3);
              // Whatever announce the caller passes for a rhythm edit, the copy uses
              // patternSettingsAnnounce.
              editByte (c, rhythm3, tempo, 99, filter);
          },
          [=] (const DeviceCopy& c) { EXPECT_EQ (c.nextAnnounce (rhythm3), DeviceCopy::patternSettingsAnnounce); } },
        { "a settings choice made without a connection, once loaded, is due",
          [=] (DeviceCopy& c) {
              c.fromDevice (settings, filled (CopyPart::settings, 3).data());
              c.forgetDevice();
              // Settings loaded once take edits without a connection, and the edit is due for the
              // next one.
              EXPECT_EQ (editByte (c, settings, 12, 9), EditResult::edited);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_EQ (c.due(), std::vector<PartRef> { settings });
              // Settings are named by the fixed text and the edited offset, here byte 12.
              EXPECT_EQ (c.describePending(), std::vector<std::string> { "pad and MIDI settings, bytes 12" });
          } },
        { "an owed selection survives a download; the device's own selection reaches the copy",
          [=] (DeviceCopy& c) {
              load (c, 3);
              // The owed selection of instrument 5 outlasts the 0x22 download, which would
              // otherwise put 0x22 there.
              c.select (3, 5, true);
              load (c, 3, 0x22);
              EXPECT_EQ (c.record (3).data.selectedInstrument, 5);
              EXPECT_TRUE (c.selectionSettled (3, 5));
              const uint8_t theirs = 9;
              // A selection the device itself wrote replaces the owed one: both record and
              // confirmed byte show 9, and nothing is owed.
              c.deviceWrote (data3, offsetof (_DATA_PATTERN_BODY, selectedInstrument), &theirs, 1);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_EQ (c.record (3).data.selectedInstrument, 9);
              EXPECT_EQ (c.confirmedByte (data3, offsetof (_DATA_PATTERN_BODY, selectedInstrument)), 9);
              EXPECT_FALSE (c.owedSelection (3));
          } },
        { "a doubt makes the pattern not loaded but keeps what it showed",
          [=] (DeviceCopy& c) {
              load (c, 3);
              // A doubt marks the pattern for fetching again but keeps its bytes and lets it take
              // edits; doubts counts each one.
              c.doubt (3);
          },
          [=] (const DeviceCopy& c) {
              EXPECT_FALSE (c.isPatternLoaded (3));
              EXPECT_TRUE (c.hasBeenLoaded (data3)) << "still takes edits";
              EXPECT_EQ (c.doubts (3), 1u);
          } },
    };
}

// Lets gtest print a row by its description instead of its raw bytes.
void PrintTo (const Row& row, std::ostream* os) { *os << row.what; }

INSTANTIATE_TEST_SUITE_P (Events, DeviceCopyRules, ::testing::ValuesIn (rows()), [] (const auto& info) {
    std::string name;
    // Keeps only letters and digits, as gtest names require: "a write that changes no byte is no
    // edit" becomes "awritethatchangesnobyteisnoedit"; two rows differing only in spaces or
    // punctuation would share a name.
    for (char ch : info.param.what)
        if (std::isalnum ((unsigned char) ch))
            name += ch;
    return name;
});
} // namespace
