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

int ZarvoBinding::toStored (double value) const
{
    double stored = (value + bias) * scale;
    // A scaled value has decimal steps (0.1 x 100) that are not exact in binary: the small lift
    // keeps them from truncating one unit low.
    if (scale != 1.0)
        stored += 1.0e-6;
    const double largest = width == 1 ? 0xff : 0xffff;
    if (! (stored > 0.0))
        return 0;   // also a value that is not a number
    return (int) std::trunc (std::min (stored, largest));
}

double ZarvoBinding::toValue (int stored) const { return stored / scale - bias; }

_DATA_PATTERN_BODY* ZarvoBinding::currentData (Zarvo& device)
{
    const auto index = device.currentPattern.load();
    if (index >= Zarvo::patternCount)
        return nullptr;
    return &device.patternStore[index].data;
}

uint8_t* ZarvoBinding::locate (Zarvo& device) const
{
    auto* current = currentData (device);
    if (current == nullptr)
        return nullptr;
    auto& data = *current;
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
    return true;
}
