/*
 * Checks the lookup tables the device header provides. It verifies their sizes and sample entries,
 * that each table exists as a single instance even when threads race to its first use, and that
 * palette indices and stored LED bytes convert both ways.
 */
#include "ZarvoConstants.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

TEST (Constants, WaveformNamesHoldEveryBuiltInSoundAndOff)
{
    const auto& names = waveformNames();
    // The table holds 539 entries, and its last entry, index 538, is "Off".
    ASSERT_EQ (names.size(), 539u);

    const struct { int index; const char* name; } cases[] = {
        { 0, "Saw" }, { 2, "Pulse" }, { 9, "Sine + Triangle" }, { 36, "Ring Dual Square" },
        { 70, "Building Clap" }, { 195, "Pulse" }, { 269, "Kit909 Kick" }, { 296, "IDM Prec." },
        { 412, "TribalHouseSnare" }, { 488, "80's Tom" }, { 537, "Male Whoo" }, { 538, "Off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (names[(size_t) c.index], c.name) << "sound " << c.index;

    int longest = 0;
    for (const auto& name : names)
    {
        EXPECT_GE (name.length(), 3) << name;
        EXPECT_LE (name.length(), 16) << name;
        // Counts the names at the 16-character upper bound; exactly 9 such names are expected.
        longest += name.length() == 16 ? 1 : 0;
    }
    EXPECT_EQ (longest, 9);
}

TEST (Constants, EachTableExistsOnceAlsoWhenItsFirstUsesRace)
{
    // Each test runs in a process of its own, so these are the tables' first uses.
    using Tables = std::array<const void*, 6>;
    // Addresses are taken rather than contents, so the comparison checks that each table is one
    // object.
    auto tables = [] {
        return Tables { &waveformNames(), &instrumentCategoryNames(), &insertEffectParamLabels1(), &insertEffectParamLabels2(),
                        &insertEffectParamLabels3(), &deviceControlNames() };
    };
    std::atomic<bool> go { false };
    std::vector<Tables> seen (8);
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back ([&go, &s, &tables] {
            // Every thread spins until the flag is set, so they all reach the tables at nearly the
            // same moment.
            while (! go)
                std::this_thread::yield();
            s = tables();
        });
    go = true;
    for (auto& t : threads)
        t.join();

    for (auto& s : seen)
        EXPECT_EQ (s, tables());
    EXPECT_EQ (waveformNames()[538], "Off");
}

TEST (Constants, CategoryNamesRepeatBasicAndHit)
{
    const auto& names = instrumentCategoryNames();
    // The 15 categories include "Basic" at 8 and 12 and "Hit" at 11 and 13.
    ASSERT_EQ (names.size(), 15u);
    EXPECT_EQ (names[0], "Kick");
    EXPECT_EQ (names[8], "Basic");
    EXPECT_EQ (names[12], "Basic");
    EXPECT_EQ (names[11], "Hit");
    EXPECT_EQ (names[13], "Hit");
    EXPECT_EQ (names[14], "PCM");
}

TEST (Constants, InsertEffectCaptionsAreEmptyWhereAnEffectHasNoSuchParameter)
{
    const struct { int effectId; const char* p1; const char* p2; const char* p3; } cases[] = {
        { 1, "BIT", "SMPL", "BALANCE" },
        { 7, "LOW", "MID", "HI" },
        { 9, "FREQ", "MIX", "" },
        { 10, "DEPTH", "RATE", "" },
        { 11, "SENSE", "ATTACK", "TONE" },
        { 12, "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.effectId);
        // Effect ids start at 1, so id 12 reads slot 11, which is empty in all three tables.
        const auto i = (size_t) c.effectId - 1;
        EXPECT_EQ (insertEffectParamLabels1()[i], c.p1);
        EXPECT_EQ (insertEffectParamLabels2()[i], c.p2);
        EXPECT_EQ (insertEffectParamLabels3()[i], c.p3);
    }
}

TEST (Constants, DeviceControlNamesRunFromTheKnobsToEdit)
{
    const auto& names = deviceControlNames();
    ASSERT_EQ (names.size(), 23u);
    EXPECT_EQ (names[0], "KNOB 1");
    EXPECT_EQ (names[4], "SELECT (Push)");
    EXPECT_EQ (names[7], ">");
    EXPECT_EQ (names[16], "MASTER FX");
    EXPECT_EQ (names[22], "EDIT");
}

TEST (Constants, PaletteIndicesAndStoredLedBytesConvertBothWays)
{
    // Stored bytes are the index plus 96, so index 5 stores 101. Indices of 32 or more, and
    // negative ones, store 0.
    const struct { int index; uint8_t stored; } writes[] = {
        { 0, 96 }, { 5, 101 }, { 31, 127 }, { 32, 0 }, { 40, 0 }, { -1, 0 },
    };
    for (const auto& w : writes)
        EXPECT_EQ (ledByteForPaletteIndex (w.index), w.stored) << "index " << w.index;

    // Bytes 96 to 127 read back as the byte minus 96. Bytes below 96 read as 32, and bytes above
    // 127 read as 0.
    const struct { uint8_t stored; int index; } reads[] = {
        { 0, 32 }, { 1, 32 }, { 95, 32 }, { 96, 0 }, { 100, 4 }, { 127, 31 }, { 128, 0 }, { 200, 0 }, { 255, 0 },
    };
    for (const auto& r : reads)
        EXPECT_EQ (paletteIndexForLedByte (r.stored), r.index) << "byte " << (int) r.stored;

    // The round trip also holds for 32, which stores 0 and reads 0 back as 32.
    for (int index = 0; index <= 32; ++index)
        EXPECT_EQ (paletteIndexForLedByte (ledByteForPaletteIndex (index)), index);

    // No byte value, stored or not, maps outside the palette range.
    for (int b = 0; b < 256; ++b)
    {
        const int index = paletteIndexForLedByte ((uint8_t) b);
        EXPECT_TRUE (index >= 0 && index < ZarvoConstants::ledPaletteSize) << "byte " << b;
    }
}
