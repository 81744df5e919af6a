#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// What the bytes of the device's 191-byte pad and MIDI settings block mean, as one table that
// the settings overlay loads its lists from and stores them back through. Every list takes the
// stored byte + 1 as its selected id; a byte outside its encoding's range selects nothing and is
// never written back, because the block comes from the device.
namespace zarvo::settings
{

constexpr std::size_t blockSize = 191;

// The overlay's lists, in the order they are added to it.
enum class SettingsControl : int
{
    itemChannel,
    messageType,
    rightValue,
    middleValue,
    leftValue,
    xChannel,
    yChannel,
    xController,
    yController,
    xMinimum,
    yMinimum,
    aftertouchSensitivity,
    aftertouchMinimum,
};
constexpr int controlCount = 13;

// Whose byte it is: one of each knob, button or pad (at offset + that control's number), or one
// byte for the whole device, shown whatever item is selected.
enum class SettingsOwner : int
{
    knob,
    button,
    pad,
    device,
};

constexpr int ownerCount (SettingsOwner owner)
{
    return owner == SettingsOwner::knob ? 4 : owner == SettingsOwner::button ? 19 : owner == SettingsOwner::pad ? 32 : 1;
}

// The list a byte selects from, and so the bytes it can hold.
enum class SettingsEncoding : int
{
    channelOrOff,     // MIDI channel 1-16 as 0-15, 16 for none
    channel,          // MIDI channel 1-16 as 0-15
    value,            // 0-127
    controllerOrOff,  // 0 for none, controller number + 1
    knobType,
    buttonType,
    padType,
    sensitivity,
};

constexpr const char* knobTypeNames[] = { "OFF", "Absolute", "Relative" };
constexpr const char* buttonTypeNames[] = { "OFF", "Note", "CC", "Prg Ch" };
constexpr const char* padTypeNames[] = { "OFF", "Note", "CC", "Prg Ch", "Ch Press", "Poly Press" };
constexpr const char* sensitivityNames[] = { "Low", "Mid", "High" };

constexpr int highestByte (SettingsEncoding encoding)
{
    switch (encoding)
    {
        case SettingsEncoding::channelOrOff: return 16;
        case SettingsEncoding::channel: return 15;
        case SettingsEncoding::value: return 127;
        case SettingsEncoding::controllerOrOff: return 128;
        case SettingsEncoding::knobType: return (int) std::size (knobTypeNames) - 1;
        case SettingsEncoding::buttonType: return (int) std::size (buttonTypeNames) - 1;
        case SettingsEncoding::padType: return (int) std::size (padTypeNames) - 1;
        case SettingsEncoding::sensitivity: return (int) std::size (sensitivityNames) - 1;
    }
    return -1;
}

// The list id a stored byte selects: 0 (nothing) when the byte is out of the encoding's range.
constexpr int idForByte (SettingsEncoding encoding, uint8_t stored)
{
    return stored <= highestByte (encoding) ? stored + 1 : 0;
}

// The byte a selected id stores, or -1 when the id names no item of the list (nothing selected).
constexpr int byteForId (SettingsEncoding encoding, int id)
{
    return id >= 1 && id <= highestByte (encoding) + 1 ? id - 1 : -1;
}

struct RingSettingsByte
{
    int offset;  // of the first of its owners; owner number n uses offset + n
    SettingsEncoding encoding;
    SettingsControl control;
    SettingsOwner owner;
};

// Bytes 173-174, 181-182, 184-186 and 188-190 are not the overlay's: they are never read and
// go back to the device as they came.
constexpr RingSettingsByte ringSettingsMap[] = {
    // offset  encoding                           control                                  owner
    {   0, SettingsEncoding::channelOrOff,    SettingsControl::itemChannel,           SettingsOwner::pad },
    {  32, SettingsEncoding::padType,         SettingsControl::messageType,           SettingsOwner::pad },
    {  64, SettingsEncoding::value,           SettingsControl::rightValue,            SettingsOwner::pad },
    {  96, SettingsEncoding::value,           SettingsControl::leftValue,             SettingsOwner::knob },
    { 100, SettingsEncoding::knobType,        SettingsControl::messageType,           SettingsOwner::knob },
    { 104, SettingsEncoding::value,           SettingsControl::middleValue,           SettingsOwner::knob },
    { 108, SettingsEncoding::value,           SettingsControl::rightValue,            SettingsOwner::knob },
    { 112, SettingsEncoding::channelOrOff,    SettingsControl::itemChannel,           SettingsOwner::knob },
    { 116, SettingsEncoding::channelOrOff,    SettingsControl::itemChannel,           SettingsOwner::button },
    { 135, SettingsEncoding::buttonType,      SettingsControl::messageType,           SettingsOwner::button },
    { 154, SettingsEncoding::value,           SettingsControl::rightValue,            SettingsOwner::button },
    { 175, SettingsEncoding::channel,         SettingsControl::xChannel,              SettingsOwner::device },
    { 176, SettingsEncoding::channel,         SettingsControl::yChannel,              SettingsOwner::device },
    { 177, SettingsEncoding::controllerOrOff, SettingsControl::xController,           SettingsOwner::device },
    { 178, SettingsEncoding::controllerOrOff, SettingsControl::yController,           SettingsOwner::device },
    { 179, SettingsEncoding::value,           SettingsControl::xMinimum,              SettingsOwner::device },
    { 180, SettingsEncoding::value,           SettingsControl::yMinimum,              SettingsOwner::device },
    { 183, SettingsEncoding::value,           SettingsControl::aftertouchMinimum,     SettingsOwner::device },
    { 187, SettingsEncoding::sensitivity,     SettingsControl::aftertouchSensitivity, SettingsOwner::device },
};

// The entry of a control for an item of the given kind; null when that kind has no such byte
// (the middle and left values of a button or pad).
constexpr const RingSettingsByte* findSettingsByte (SettingsControl control, SettingsOwner itemKind)
{
    for (const auto& entry : ringSettingsMap)
        if (entry.control == control && (entry.owner == itemKind || entry.owner == SettingsOwner::device))
            return &entry;
    return nullptr;
}

namespace detail
{
    constexpr bool runsFitAndDoNotOverlap()
    {
        for (const auto& a : ringSettingsMap)
        {
            const int aEnd = a.offset + ownerCount (a.owner);
            if (a.offset < 0 || aEnd > (int) blockSize)
                return false;
            for (const auto& b : ringSettingsMap)
                if (&a != &b && a.offset < b.offset + ownerCount (b.owner) && b.offset < aEnd)
                    return false;
        }
        return true;
    }
} // namespace detail

static_assert (detail::runsFitAndDoNotOverlap(), "every byte of the block has at most one meaning");

} // namespace zarvo::settings
