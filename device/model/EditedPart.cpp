/*
 * Keeps one memory block's pending user edits and the device's last confirmed image, and writes
 * downloads and upload outcomes into a copy the caller owns. Each edit gets a rising order number;
 * startUpload records the highest, and uploadTaken or uploadRefused end only edits at or below it,
 * so edits made while an upload is out outlive its end.
 */
#include "EditedPart.h"

#include <algorithm>
#include <cstring>

EditedPart::EditedPart (size_t size, std::vector<Field> wholeFields)
    : bytes (size), whole (std::move (wholeFields))
{
    // The image is made when the device first tells: 768 of them for records never loaded would
    // cost the program megabytes of memory it never reads.
}

// Grows f over each whole field it overlaps, in list order: an edit at offset 5, width 1 inside a
// whole field {4, 3} becomes {4, 3}.
EditedPart::Field EditedPart::widen (Field f) const
{
    for (const auto& w : whole)
        if (f.offset < w.offset + w.width && w.offset < f.offset + f.width)
        {
            const auto from = std::min (f.offset, w.offset);
            const auto to = std::max (f.offset + f.width, w.offset + w.width);
            f = { from, to - from };
        }
    return f;
}

bool EditedPart::edit (const uint8_t* copy, size_t offset, size_t width)
{
    // offset < bytes is tested first so that bytes - offset cannot wrap, and the width test never
    // forms offset + width, which could overflow.
    if (width == 0 || offset >= bytes || width > bytes - offset)
        return false;
    auto field = widen ({ offset, width });
    // Pending edits it overlaps become part of it: one field, one value, the latest order.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (auto e = pending.begin(); e != pending.end(); ++e)
        {
            const auto& f = e->field;
            if (f.offset < field.offset + field.width && field.offset < f.offset + f.width)
            {
                const auto from = std::min (f.offset, field.offset);
                const auto to = std::max (f.offset + f.width, field.offset + field.width);
                field = { from, to - from };
                pending.erase (e);
                joined = true;
                // The scan starts over after each erase: the iterator is no longer valid, and the
                // grown field may now reach edits already passed.
                break;
            }
        }
    }
    pending.push_back ({ field, std::vector<uint8_t> (copy + field.offset, copy + field.offset + field.width), nextOrder++ });
    return true;
}

void EditedPart::fromDevice (const uint8_t* deviceBytes, uint8_t* copy)
{
    image.assign (deviceBytes, deviceBytes + bytes);
    known = true;
    std::memcpy (copy, deviceBytes, bytes);
    for (const auto& e : pending)
        std::memcpy (copy + e.field.offset, e.value.data(), e.field.width);
}

void EditedPart::deviceWrote (size_t offset, const uint8_t* value, size_t width)
{
    if (known && offset < bytes && width <= bytes - offset)
        std::memcpy (image.data() + offset, value, width);
}

EditedPart::Upload EditedPart::startUpload (const uint8_t* copy) const
{
    Upload upload { std::vector<uint8_t> (copy, copy + bytes), 0 };
    for (const auto& e : pending)
        upload.upTo = std::max (upload.upTo, e.order);
    return upload;
}

void EditedPart::uploadTaken (const Upload& upload)
{
    image = upload.bytes;
    known = true;
    pending.erase (std::remove_if (pending.begin(), pending.end(), [&] (const Edit& e) { return e.order <= upload.upTo; }),
                   pending.end());
}

std::vector<EditedPart::Field> EditedPart::uploadRefused (const Upload& upload, uint8_t* copy)
{
    std::vector<Field> ended;
    for (const auto& e : pending)
        if (e.order <= upload.upTo)
            ended.push_back (e.field);
    pending.erase (std::remove_if (pending.begin(), pending.end(), [&] (const Edit& e) { return e.order <= upload.upTo; }),
                   pending.end());
    if (! known)
        return ended;   // fetched before it is shown or sent again
    // Each ended byte goes back to the image unless an edit still pending, one made after the
    // upload started, covers it.
    for (const auto& f : ended)
        for (size_t i = f.offset; i < f.offset + f.width; ++i)
        {
            const bool coveredLater = std::any_of (pending.begin(), pending.end(), [i] (const Edit& e) {
                return i >= e.field.offset && i < e.field.offset + e.field.width;
            });
            if (! coveredLater)
                copy[i] = image[i];
        }
    return ended;
}
