/*
 * Checks the LED palette: 33 opaque colours with a grey at the no-colour slot. Eight threads that
 * call ledPalette() for the first time at the same moment must all get the same palette.
 */
#include "ZarvoLedPalette.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

TEST (LedPalette, IsOpaqueHuesAndAGreyForNoColour)
{
    const auto& palette = ledPalette();
    // 33 entries; the grey checked at the ledNoColour index is also the value read at index 32 in
    // the next test.
    ASSERT_EQ (palette.size(), 33u);
    EXPECT_EQ (palette[0].getARGB(), 0xffff1000u);
    EXPECT_EQ (palette[11].getARGB(), 0xff0000ffu);
    EXPECT_EQ (palette[31].getARGB(), 0xffff4000u);
    EXPECT_EQ (palette[(size_t) ZarvoConstants::ledNoColour].getARGB(), 0xff66696du);
    for (const auto& colour : palette)
        EXPECT_TRUE (colour.isOpaque());
}

TEST (LedPalette, ExistsOnceAlsoWhenItsFirstUsesRace)
{
    // Each test runs in a process of its own, so this is the palette's first use.
    std::atomic<bool> go { false };
    // One slot per thread, each to receive the address of the palette that thread saw.
    std::vector<const void*> seen (8);
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back ([&go, &s] {
            // Every thread spins until go is set, so all eight make their first call at about the
            // same time.
            while (! go)
                std::this_thread::yield();
            s = &ledPalette();
        });
    go = true;
    for (auto& t : threads)
        t.join();

    // Each thread's address must equal that of a later call, so only one palette was built.
    for (auto* s : seen)
        EXPECT_EQ (s, &ledPalette());
    EXPECT_EQ (ledPalette()[32].getARGB(), 0xff66696du);
}
