#pragma once

#include "DeviceTestSupport.h"
#include "PatternRecord.h"
#include "ZarvoModuleComponent.h"
#include "ZarvoTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <cstring>
#include <vector>

// A panel that counts its sends and uploads only when told to.
template <typename Panel>
struct SendCounting : Panel
{
    using Panel::Panel;
    void sendPart() override
    {
        ++sends;
        if (upload)
            Panel::sendPart();
    }
    int sends = 0;
    bool upload = false;
};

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
    return emulated.withMemory ([&] (ZarvoEmulatorMemory& m) {
        return std::memcmp (m.dataPart (0), bytesOf (zarvo.patternStore[0].data), sizeof (_DATA_PATTERN_BODY)) == 0;
    });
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

// Panels on a device object connected to the emulated device, which holds varied content. The
// panel clock is fixed at `now`; makePanels builds what the test operates once connected.
struct PanelsOnDevice : EmulatedDeviceTest
{
    void SetUp() override
    {
        device->withMemory ([] (ZarvoEmulatorMemory& m) { m = ZarvoEmulatorMemory::withTestContent(); });
        makeDevice (answeringTimings());
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        ZarvoModuleComponent::setClockForTests ([this] { return now; });
        lastSendTime = 0;
        makePanels();
    }
    void TearDown() override
    {
        dropPanels();
        ZarvoModuleComponent::setClockForTests ({});
        EmulatedDeviceTest::TearDown();
    }

    virtual void makePanels() = 0;
    virtual void dropPanels() = 0;

    _INSTRUMENT_ENTRY& entry() { return *zarvo->selectedInstrumentEntry(); }
    EntryBytes deviceEntry()
    {
        const auto selected = zarvo->selectedInstrument();
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return bytesOfEntry (m.patterns[0].data.instruments[selected]); });
    }
    int uploads() const { return device->observations().uploadsCompleted; }

    int64_t now = 1'000'000'000;
};
