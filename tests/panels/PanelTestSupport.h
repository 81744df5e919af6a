#pragma once

#include "DeviceSent.h"
#include "DeviceTestSupport.h"
#include "PatternRecord.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// The byte offsets at which two data parts differ.
inline std::vector<size_t> changedOffsets (const _DATA_PATTERN_BODY& before, const _DATA_PATTERN_BODY& after)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < sizeof (_DATA_PATTERN_BODY); ++i)
        if (bytesOf (before)[i] != bytesOf (after)[i])
            out.push_back (i);
    return out;
}

// Selects an item as the user would, so the panel hears of it even when it was selected already.
inline void choose (juce::ComboBox& box, int id)
{
    box.setSelectedId (0, juce::dontSendNotification);
    box.setSelectedId (id, juce::sendNotificationSync);
}

// True when the emulated device holds the editor's data part of pattern 0, byte for byte.
inline bool deviceHoldsDataPart (ZarvoEmulator& emulated, Zarvo& zarvo)
{
    const auto copy = zarvo.patternRecord (0).data;
    return emulated.withMemory ([&] (ZarvoEmulatorMemory& m) {
        return std::memcmp (m.dataPart (0), bytesOf (copy), sizeof (_DATA_PATTERN_BODY)) == 0;
    });
}

// Runs the message loop until the device object's link has nothing queued or on the wire and every
// message posted so far, with those they post in turn, has run (for fixtures that are not an
// EmulatedDeviceTest).
inline bool linkAtRest (Zarvo& zarvo, int timeoutMs = 3000)
{
    for (int round = 0; round < 2; ++round)
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        if (! pumpUntil ([&] { return reached->load() && zarvo.waitUntilIdle (0) && ! zarvo.isBusy(); }, timeoutMs))
            return false;
    }
    return true;
}

//==============================================================================
// An instrument entry's bytes, for comparing the editor's with the emulated device's.
using EntryBytes = std::array<uint8_t, sizeof (_INSTRUMENT_ENTRY)>;

inline EntryBytes bytesOfEntry (const _INSTRUMENT_ENTRY& entry)
{
    EntryBytes out;
    std::memcpy (out.data(), &entry, out.size());
    return out;
}

// Panels on a device object without a device, whose pattern 0 came from the device as zeros
// (and as each test sends it): a control's edit goes into the copy and waits there, due to go
// out with the next connection.
struct PanelsOffline : ::testing::Test
{
    PanelsOffline() { deviceSends ([] (_DATA_PATTERN_BODY&) {}); }

    _DATA_PATTERN_BODY data() const { return device.patternRecord (0).data; }
    _INSTRUMENT_ENTRY entry() const { return data().instruments[device.selectedInstrument()]; }

    // Pattern 0's data part as the device sends it, changed by `change`.
    template <typename Change>
    void deviceSends (Change&& change)
    {
        deviceSent (device, 0, [&] (PatternRecord& r) { change (r.data); });
    }
    template <typename Change>
    void deviceSendsEntry (Change&& change)
    {
        deviceSends ([&] (_DATA_PATTERN_BODY& d) { change (d.instruments[device.selectedInstrument()]); });
    }

    // The fields of the data part's edits that wait to go out, in the order of their offsets.
    std::vector<EditedPart::Field> pending()
    {
        auto fields = pendingFields (device, PartRef::data (0));
        std::sort (fields.begin(), fields.end(), [] (const auto& a, const auto& b) { return a.offset < b.offset; });
        return fields;
    }
    // An edit of exactly the field waits to go out, and the next upload announces the block.
    ::testing::AssertionResult edited (size_t offset, size_t width, DataPart block)
    {
        if (! editPending (device, PartRef::data (0), offset, width))
            return ::testing::AssertionFailure() << "no edit of bytes " << offset << "+" << width << " waits";
        const auto announce = dueAnnounce (device, PartRef::data (0));
        if (announce != std::optional<int> ((int) block))
            return ::testing::AssertionFailure() << "the upload due announces " << announce.value_or (-1) << ", not " << (int) block;
        return ::testing::AssertionSuccess();
    }

    Zarvo device { std::make_shared<VirtualMidiBus>(), ZarvoTimings {} };
};

// Panels on a device object connected to the emulated device, which holds varied content;
// makePanels builds what the test operates once connected.
struct PanelsOnDevice : EmulatedDeviceTest
{
    void SetUp() override
    {
        device->withMemory ([] (ZarvoEmulatorMemory& m) { m = ZarvoEmulatorMemory::withTestContent(); });
        makeDevice (answeringTimings());
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ASSERT_TRUE (atRest());
        makePanels();
    }
    void TearDown() override
    {
        dropPanels();
        EmulatedDeviceTest::TearDown();
    }

    virtual void makePanels() = 0;
    virtual void dropPanels() = 0;

    _DATA_PATTERN_BODY data() const { return zarvo->patternRecord (0).data; }
    _INSTRUMENT_ENTRY entry() const { return data().instruments[zarvo->selectedInstrument()]; }
    // Pattern 0's data part as though the device had sent it changed by `change`, without waiting
    // for a download.
    template <typename Change>
    void deviceSends (Change&& change)
    {
        deviceSent (*zarvo, 0, [&] (PatternRecord& r) { change (r.data); });
    }
    template <typename Change>
    void deviceSendsEntry (Change&& change)
    {
        const auto selected = zarvo->selectedInstrument();
        deviceSends ([&] (_DATA_PATTERN_BODY& d) { change (d.instruments[selected]); });
    }

    EntryBytes deviceEntry()
    {
        const auto selected = zarvo->selectedInstrument();
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return bytesOfEntry (m.patterns[0].data.instruments[selected]); });
    }
    int uploads() const { return device->observations().uploadsCompleted; }
};
