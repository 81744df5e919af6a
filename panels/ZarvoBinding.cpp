#include "ZarvoBinding.h"

#include <cmath>

ZarvoBinding ZarvoBinding::instrumentWord (size_t offset, double bias, double scale)
{
    return { Record::instrument, offset, 2, bias, scale };
}

ZarvoBinding ZarvoBinding::instrumentByte (size_t offset, double bias) { return { Record::instrument, offset, 1, bias }; }

ZarvoBinding ZarvoBinding::patternByte (size_t offset, double bias) { return { Record::pattern, offset, 1, bias }; }

ZarvoBinding ZarvoBinding::perInstrumentByte (size_t offset, size_t stride, int instruments, double bias)
{
    return { Record::perInstrument, offset, 1, bias, 1, stride, instruments };
}

ZarvoBinding ZarvoBinding::insertEffectWord (size_t offset, double bias) { return { Record::insertEffect, offset, 2, bias }; }

ZarvoBinding ZarvoBinding::rhythmByte (size_t offset, double bias) { return { Record::rhythm, offset, 1, bias }; }

ZarvoBinding ZarvoBinding::rhythmSignedByte (size_t offset)
{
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
    if (width == 1)
        return isSigned ? (int) (int8_t) field[0] : (int) field[0];
    return isSigned ? (int) (int16_t) getU16 (field) : (int) getU16 (field);
}

double ZarvoBinding::toValue (int stored) const { return stored / scale - bias; }

uint8_t* ZarvoBinding::locate (Zarvo& device) const
{
    auto* current = device.currentPatternRecord();
    if (current == nullptr)
        return nullptr;
    auto& data = current->data;
    const int selected = device.selectedInstrument();
    auto& entry = data.instruments[selected];
    switch (record)
    {
        case Record::instrument: return bytesOf (entry) + offset;
        case Record::pattern: return bytesOf (data) + offset;
        case Record::perInstrument:
            // The arrays stop short of some instruments; the byte after one belongs to other data.
            return selected < instruments ? bytesOf (data) + offset + stride * (size_t) selected : nullptr;
        case Record::insertEffect:
            if (entry.insertEffectSlot >= PatternLimits::insertEffectSlots)
                return nullptr;
            return bytesOf (data.insertEffects[entry.insertEffectSlot]) + offset;
        case Record::rhythm: return bytesOf (current->rhythm) + offset;
    }
    return nullptr;
}

std::optional<int> ZarvoBinding::read (Zarvo& device) const
{
    auto lock = device.lockStore();
    const auto* field = locate (device);
    if (field == nullptr)
        return std::nullopt;
    return load (field);
}

bool ZarvoBinding::write (Zarvo& device, int stored, bool onlyWhenChanged) const
{
    auto lock = device.lockStore();
    auto* field = locate (device);
    if (field == nullptr)
        return false;
    if (onlyWhenChanged && load (field) == stored)
        return false;
    if (width == 1)
        field[0] = (uint8_t) stored;
    else
        setU16 (field, (uint16_t) stored);
    device.noteEdit (field, width);
    return true;
}
