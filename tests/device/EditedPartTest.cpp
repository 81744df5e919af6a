// The copy's rules for one block, as tables of events and the state they leave.
#include "EditedPart.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A block of eight bytes in which bytes 4 to 7 count as one field (like the event list).
struct Block
{
    EditedPart model { 8, { { 4, 4 } } };
    Bytes copy = Bytes (8, 0);
    EditedPart::Upload upload;

    void write (size_t at, Bytes value)
    {
        std::copy (value.begin(), value.end(), copy.begin() + (long) at);
        model.edit (copy.data(), at, value.size());
    }
    void load (Bytes device) { model.fromDevice (device.data(), copy.data()); }
    Bytes confirmed() const { return model.isKnown() ? Bytes (model.confirmed(), model.confirmed() + 8) : Bytes(); }
};

struct Step
{
    std::string what;
    std::function<void (Block&)> event;
    Bytes copy, confirmed;   // confirmed empty: not known
    size_t pending;
};

void runTable (const std::vector<Step>& steps)
{
    Block b;
    for (const auto& s : steps)
    {
        s.event (b);
        EXPECT_EQ (b.copy, s.copy) << s.what;
        EXPECT_EQ (b.confirmed(), s.confirmed) << s.what;
        EXPECT_EQ (b.model.edits().size(), s.pending) << s.what;
    }
}
} // namespace

TEST (EditedPart, ALoadAppliesThePendingEditsFieldByFieldSoNoValueIsTorn)
{
    runTable ({
        { "nothing known yet", [] (Block&) {}, Bytes (8, 0), {}, 0 },
        // A 16-bit value 1024 (00 04) whose low byte equals what the copy held before.
        { "edit a word", [] (Block& b) { b.write (0, { 0x00, 0x04 }); }, { 0x00, 0x04, 0, 0, 0, 0, 0, 0 }, {}, 1 },
        { "the device's bytes arrive", [] (Block& b) { b.load ({ 0x4A, 0x01, 9, 9, 1, 2, 3, 4 }); },
          { 0x00, 0x04, 9, 9, 1, 2, 3, 4 }, { 0x4A, 0x01, 9, 9, 1, 2, 3, 4 }, 1 },
        // One event of the list changed: the list goes whole, never mixed with the device's.
        { "edit one byte of the list", [] (Block& b) { b.write (5, { 7 }); }, { 0x00, 0x04, 9, 9, 1, 7, 3, 4 },
          { 0x4A, 0x01, 9, 9, 1, 2, 3, 4 }, 2 },
        { "the device's list changed meanwhile", [] (Block& b) { b.load ({ 0x4A, 0x01, 9, 9, 5, 5, 5, 5 }); },
          { 0x00, 0x04, 9, 9, 1, 7, 3, 4 }, { 0x4A, 0x01, 9, 9, 5, 5, 5, 5 }, 2 },
        { "the connection ends", [] (Block& b) { b.model.forget(); }, { 0x00, 0x04, 9, 9, 1, 7, 3, 4 }, {}, 2 },
        { "the next connection's load", [] (Block& b) { b.load ({ 1, 1, 1, 1, 1, 1, 1, 1 }); },
          { 0x00, 0x04, 1, 1, 1, 7, 3, 4 }, { 1, 1, 1, 1, 1, 1, 1, 1 }, 2 },
    });
}

TEST (EditedPart, AnUploadEndsOnlyTheEditsItCarried)
{
    const Bytes device { 1, 1, 1, 1, 1, 1, 1, 1 };
    runTable ({
        { "loaded", [&] (Block& b) { b.load (device); }, device, device, 0 },
        { "edit byte 0", [] (Block& b) { b.write (0, { 5 }); }, { 5, 1, 1, 1, 1, 1, 1, 1 }, device, 1 },
        { "upload starts", [] (Block& b) { b.upload = b.model.startUpload (b.copy.data()); }, { 5, 1, 1, 1, 1, 1, 1, 1 }, device, 1 },
        { "edit byte 1 meanwhile", [] (Block& b) { b.write (1, { 6 }); }, { 5, 6, 1, 1, 1, 1, 1, 1 }, device, 2 },
        // Taken: what it carried is the device's; the later edit still waits.
        { "taken", [] (Block& b) { b.model.uploadTaken (b.upload); }, { 5, 6, 1, 1, 1, 1, 1, 1 }, { 5, 1, 1, 1, 1, 1, 1, 1 }, 1 },
        { "next upload starts", [] (Block& b) { b.upload = b.model.startUpload (b.copy.data()); }, { 5, 6, 1, 1, 1, 1, 1, 1 },
          { 5, 1, 1, 1, 1, 1, 1, 1 }, 1 },
        { "edit byte 2 meanwhile", [] (Block& b) { b.write (2, { 7 }); }, { 5, 6, 7, 1, 1, 1, 1, 1 }, { 5, 1, 1, 1, 1, 1, 1, 1 }, 2 },
        // Refused: byte 1 goes back to the device's, which the first upload set; byte 2 stays.
        { "refused", [] (Block& b) { b.model.uploadRefused (b.upload, b.copy.data()); }, { 5, 1, 7, 1, 1, 1, 1, 1 },
          { 5, 1, 1, 1, 1, 1, 1, 1 }, 1 },
        { "the next upload carries only what stays", [] (Block& b) { b.upload = b.model.startUpload (b.copy.data()); },
          { 5, 1, 7, 1, 1, 1, 1, 1 }, { 5, 1, 1, 1, 1, 1, 1, 1 }, 1 },
        // Unanswered: the device may hold it or not; the edit stays for the next fetch.
        { "unanswered", [] (Block& b) { b.model.uploadUnanswered(); }, { 5, 1, 7, 1, 1, 1, 1, 1 }, {}, 1 },
        { "fetched again", [] (Block& b) { b.load ({ 5, 1, 1, 1, 1, 1, 1, 1 }); }, { 5, 1, 7, 1, 1, 1, 1, 1 },
          { 5, 1, 1, 1, 1, 1, 1, 1 }, 1 },
    });
}

TEST (EditedPart, AnEditOfAFieldAlreadyPendingReplacesItAndOutlivesAnUploadOfTheOldValue)
{
    const Bytes device (8, 0);
    runTable ({
        { "loaded", [&] (Block& b) { b.load (device); }, device, device, 0 },
        { "edit", [] (Block& b) { b.write (0, { 1, 2 }); }, { 1, 2, 0, 0, 0, 0, 0, 0 }, device, 1 },
        { "upload starts", [] (Block& b) { b.upload = b.model.startUpload (b.copy.data()); }, { 1, 2, 0, 0, 0, 0, 0, 0 }, device, 1 },
        // Overlapping the pending word: one field from 0 to 2, newer than the upload.
        { "edit again", [] (Block& b) { b.write (1, { 3, 4 }); }, { 1, 3, 4, 0, 0, 0, 0, 0 }, device, 1 },
        { "taken", [] (Block& b) { b.model.uploadTaken (b.upload); }, { 1, 3, 4, 0, 0, 0, 0, 0 }, { 1, 2, 0, 0, 0, 0, 0, 0 }, 1 },
        { "a load keeps it", [] (Block& b) { b.load ({ 1, 2, 0, 0, 0, 0, 0, 0 }); }, { 1, 3, 4, 0, 0, 0, 0, 0 },
          { 1, 2, 0, 0, 0, 0, 0, 0 }, 1 },
    });
}

TEST (EditedPart, EditsOutsideTheBlockAreIgnored)
{
    Block b;
    EXPECT_FALSE (b.model.edit (b.copy.data(), 8, 1));
    EXPECT_FALSE (b.model.edit (b.copy.data(), 7, 2));
    EXPECT_FALSE (b.model.edit (b.copy.data(), 0, 0));
    EXPECT_FALSE (b.model.hasEdits());
}
