#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One block of the device's memory as the copy sees it: what the device last confirmed in this
// connection (or nothing: not known), and the user's edits that the device does not have yet,
// each by field. The copy itself lives elsewhere (the pattern store, the settings block); this
// type says what to do with it when the device's bytes arrive or an upload ends, so that every
// exchange follows one rule:
// - a whole download makes the device's bytes known and the copy becomes them with every pending
//   edit applied over them, field by field;
// - an upload carries the copy as it is and the edits made so far; taken, those edits are done
//   and the bytes it carried are what the device holds; refused, those edits end and their
//   fields go back to the device's bytes; unanswered, they stay, and the device's side is no
//   longer known;
// - nothing else ends an edit.
// Not thread-safe: the owner guards it together with the copy.
class EditedPart
{
public:
    struct Field
    {
        size_t offset = 0, width = 0;
        bool operator== (const Field& o) const { return offset == o.offset && width == o.width; }
    };

    struct Edit
    {
        Field field;
        std::vector<uint8_t> value;   // the field's bytes as the user left them
        uint64_t order = 0;           // later edits have higher numbers
    };

    // What an upload takes: the bytes it carries, and the order of the last edit among them.
    struct Upload
    {
        std::vector<uint8_t> bytes;
        uint64_t upTo = 0;
    };

    // wholeFields: spans that count as one field (an edit anywhere in one is an edit of all of it).
    explicit EditedPart (size_t size, std::vector<Field> wholeFields = {});

    size_t size() const noexcept { return bytes; }

    // The user wrote [offset, offset + width) of copy; its bytes there now are the edit. An edit
    // that overlaps a pending one joins it. Outside the block: ignored (false).
    bool edit (const uint8_t* copy, size_t offset, size_t width);
    bool hasEdits() const noexcept { return ! pending.empty(); }
    const std::vector<Edit>& edits() const noexcept { return pending; }

    bool isKnown() const noexcept { return known; }
    // The device's bytes as last confirmed; null when not known.
    const uint8_t* confirmed() const noexcept { return known ? image.data() : nullptr; }
    // What the device holds is no longer known (its connection ended, or an exchange may have
    // changed it unseen). The pending edits stay.
    void forget() noexcept { known = false; }

    // A whole download: the device holds deviceBytes. The copy becomes them, then every pending
    // edit goes back over them.
    void fromDevice (const uint8_t* deviceBytes, uint8_t* copy);
    // The device told of a change of its own (its user chose something): where known, its bytes
    // there are these now.
    void deviceWrote (size_t offset, const uint8_t* value, size_t width);

    Upload startUpload (const uint8_t* copy) const;
    // The device took the upload.
    void uploadTaken (const Upload& upload);
    // The device refused it: the edits it carried end, and where no later edit covers them the
    // copy's bytes go back to the device's. Returns the fields that ended.
    std::vector<Field> uploadRefused (const Upload& upload, uint8_t* copy);
    // No answer: the device may hold it or not. The edits stay, to go out again over a fresh
    // download.
    void uploadUnanswered() noexcept { known = false; }

private:
    Field widen (Field f) const;

    size_t bytes;
    std::vector<Field> whole;
    std::vector<uint8_t> image;
    bool known = false;
    std::vector<Edit> pending;
    uint64_t nextOrder = 1;
};
