#pragma once

#include "DeviceCopy.h"

#include <cstddef>
#include <cstdint>

// The fields the window edits, as the harness's steps pick them: the named fields of the record
// parts that the panels and the main window bind (16-bit fields written whole), never the
// event list, nor the selection and autosave bytes, which go through their own calls; and the
// bytes of the settings block that the settings overlay writes, with the values its lists hold.
struct FuzzField
{
    CopyPart part = CopyPart::data;
    size_t offset = 0;
    size_t width = 1;
    int highest = 255;   // the largest value the window writes into a byte of it
};

// The field that holds the offset, or the first one after it (around to the part's first); an
// offset beyond the part wraps.
const FuzzField& fuzzFieldAt (CopyPart part, size_t offset);

// The settings block's bytes that are the device's as a whole (not one knob's, button's or pad's).
const FuzzField& fuzzDeviceSettingAt (size_t index);
