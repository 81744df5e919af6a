/*
 * Implements ZarvoBinding: factories fill in the record kind, offset, width, bias, scale and sign,
 * and the conversions turn a control value into a stored number and back. locate finds the field's
 * part and offset for the record's selected instrument, load decodes the one or two bytes found
 * there, and read and write reach the device's current pattern through resolvePatternIndex and
 * readRecord. write encodes the number into a little buffer and hands it to device.edit in a
 * single call.
 */
#include "ZarvoBinding.h"

#include <cmath>

ZarvoBinding ZarvoBinding::instrumentWord (size_t offset, double bias, double scale)
{
    // Two bytes wide; scale turns a fractional value into whole stored units.
    return { Record::instrument, offset, 2, bias, scale };
}

ZarvoBinding ZarvoBinding::instrumentByte (size_t offset, double bias) { return { Record::instrument, offset, 1, bias }; }

ZarvoBinding ZarvoBinding::patternByte (size_t offset, double bias) { return { Record::pattern, offset, 1, bias }; }

ZarvoBinding ZarvoBinding::perInstrumentByte (size_t offset, size_t stride, int instruments, double bias)
{
    // The field for instrument i lies at offset + stride x i, and only instruments below
    // instruments have one.
    return { Record::perInstrument, offset, 1, bias, 1, stride, instruments };
}

ZarvoBinding ZarvoBinding::insertEffectWord (size_t offset, double bias) { return { Record::insertEffect, offset, 2, bias }; }

ZarvoBinding ZarvoBinding::rhythmByte (size_t offset, double bias) { return { Record::rhythm, offset, 1, bias }; }

ZarvoBinding ZarvoBinding::rhythmSignedByte (size_t offset)
{
    // Signed fields start with bias 0 and scale 1; the sign only changes the range toStored limits
    // to and how load reads the bytes.
    ZarvoBinding binding { Record::rhythm, offset, 1 };
    binding.isSigned = true;
    return binding;
}

ZarvoBinding ZarvoBinding::rhythmSignedWord (size_t offset, double scale)
{
    ZarvoBinding binding { Record::rhythm, offset, 2, 0, scale };
    binding.isSigned = true;
    return binding;
}

// Examples: value 3 with bias -1 gives 2; 0.5 x 100 gives 50.000001, truncated to 50; 300 in an
// unsigned byte is limited to 255 and -5 to 0; a signed byte runs from -128 to 127, so -200 gives
// -128, and truncation toward zero makes -3.7 give -3.
int ZarvoBinding::toStored (double value) const
{
    double stored = (value + bias) * scale;
    // A scaled value has decimal steps (0.1 x 100) that are not exact in binary: the small lift
    // keeps them from truncating one unit low.
    if (scale != 1.0)
        stored += 1.0e-6;
    const double span = width == 1 ? 0x100 : 0x10000;
    const double smallest = isSigned ? -span / 2 : 0.0;
    const double largest = smallest + span - 1;
    if (! (stored > smallest))
        return (int) smallest;   // also a value that is not a number
    return (int) std::trunc (std::min (stored, largest));
}

int ZarvoBinding::load (const uint8_t* field) const
{
    // A signed byte 0xFF reads as -1, unsigned as 255.
    if (width == 1)
        return isSigned ? (int) (int8_t) field[0] : (int) field[0];
    return isSigned ? (int) (int16_t) getU16 (field) : (int) getU16 (field);
}

// The reverse of toStored without the lift or limits: stored 50 with scale 100 shows 0.5; stored 2
// with bias -1 shows 3.
double ZarvoBinding::toValue (int stored) const { return stored / scale - bias; }

std::optional<ZarvoBinding::Place> ZarvoBinding::locate (const PatternRecord& current) const
{
    const auto& data = current.data;
    // The byte comes from the device: one that names no instrument reads as the first.
    const int selected = data.selectedInstrument < PatternLimits::instrumentCount ? data.selectedInstrument : 0;
    const auto& entry = data.instruments[selected];
    // The selected entry's distance in bytes from the start of the data part, to which the field's
    // own offset is added.
    const auto entryOffset = (size_t) (bytesOf (entry) - bytesOf (data));
    switch (record)
    {
        case Record::instrument: return Place { CopyPart::data, entryOffset + offset };
        case Record::pattern: return Place { CopyPart::data, offset };
        case Record::perInstrument:
            // The arrays stop short of some instruments; the byte after one belongs to other data.
            if (selected >= instruments)
                return std::nullopt;
            // Instrument 2 with stride 3 lies at offset + 6.
            return Place { CopyPart::data, offset + stride * (size_t) selected };
        case Record::insertEffect:
            // A slot byte past the last slot means the instrument has no insert effect, so there
            // is no field.
            if (entry.insertEffectSlot >= PatternLimits::insertEffectSlots)
                return std::nullopt;
            return Place { CopyPart::data, (size_t) (bytesOf (data.insertEffects[entry.insertEffectSlot]) - bytesOf (data)) + offset };
        case Record::rhythm: return Place { CopyPart::rhythm, offset };
    }
    // Reached only for a Record value outside the enum.
    return std::nullopt;
}

std::optional<int> ZarvoBinding::load (const PatternRecord& current) const
{
    const auto place = locate (current);
    if (! place)
        return std::nullopt;
    // The offset counts from the start of the part named by locate, the data or the rhythm copy.
    return load ((place->part == CopyPart::data ? bytesOf (current.data) : bytesOf (current.rhythm)) + place->offset);
}

std::optional<int> ZarvoBinding::read (Zarvo& device) const
{
    const int pattern = device.resolvePatternIndex (-1);
    // With no current pattern, resolvePatternIndex's negative result makes read give nothing.
    if (pattern < 0)
        return std::nullopt;
    return device.readRecord (pattern, [this] (const PatternRecord& r) { return load (r); });
}

bool ZarvoBinding::write (Zarvo& device, int stored, DataPart announce) const
{
    const int pattern = device.resolvePatternIndex (-1);
    if (pattern < 0)
        return false;
    // The place is found from the record as it is now, so a different selected instrument or slot
    // gives a different field.
    const auto place = device.readRecord (pattern, [this] (const PatternRecord& r) { return locate (r); });
    if (! place)
        return false;
    uint8_t bytes[2];
    // Only the low 8 or 16 bits are kept, so the caller passes toStored's result; a signed -1 is
    // written as 0xFF or 0xFFFF.
    if (width == 1)
        bytes[0] = (uint8_t) stored;
    else
        setU16 (bytes, (uint16_t) stored);
    const auto result = device.edit ({ place->part, pattern }, place->offset, bytes, (size_t) width, announce);
    // An unchanged number counts as success, so the control keeps its value.
    return result == EditResult::edited || result == EditResult::unchanged;
}
