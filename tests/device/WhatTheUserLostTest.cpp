// Every refusal and give-up names what the user lost, by pattern, part and field, and the text
// stays until the user has seen it; a settings choice made while no device is connected is kept.
#include "EditingSupport.h"
#include "ZarvoTestSeam.h"

#include <algorithm>

namespace
{
using Kind = ZarvoEmulatorFault::Kind;

class WhatTheUserLost : public ConnectedDeviceTest
{
protected:
    bool listHas (const std::string& prefix)
    {
        std::vector<std::string> e;
        zarvo->getErrors (e);
        return std::any_of (e.begin(), e.end(), [&] (const std::string& t) { return t.rfind (prefix, 0) == 0; });
    }
    bool settled()
    {
        return pumpUntil ([&] { return zarvo->waitUntilIdle (0) && ! zarvo->isBusy(); }, 10000);
    }
    static size_t levelOf (int instrument)
    {
        return offsetof (_DATA_PATTERN_BODY, instruments) + (size_t) instrument * sizeof (_INSTRUMENT_ENTRY)
               + offsetof (_INSTRUMENT_ENTRY, filterLevel);
    }
    void editLevel (uint16_t value)
    {
        uint8_t bytes[2];
        setU16 (bytes, value);
        ASSERT_EQ (zarvo->edit (PartRef::data (0), levelOf (1), bytes, 2, DataPart::Filter), EditResult::edited);
    }
};
} // namespace

TEST_F (WhatTheUserLost, ARefusedEditIsNamedAndTheTextOutlivesAReplugAndAGoodbyeUntilSeen)
{
    device->injectFault ({ ZarvoSysex::patternUpload, Kind::answerStatus, 8 });
    editLevel ((uint16_t) (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get() ^ 0x21));
    ASSERT_TRUE (settled());
    const auto named = "Edit not taken by the device: pattern 1, data part bytes " + std::to_string (levelOf (1)) + "-"
                       + std::to_string (levelOf (1) + 1);
    ASSERT_TRUE (listHas (named));
    EXPECT_EQ (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get(), patternOnDevice (*device, 0).data.instruments[1].filterLevel.get())
        << "the screen shows what the device holds";
    device->clearFaults();

    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    EXPECT_TRUE (listHas (named)) << "a new connection clears only its own texts";

    device->reportDisconnect();
    ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice));
    EXPECT_TRUE (listHas (named)) << "so does the device's goodbye";

    zarvo->errorsSeen();
    EXPECT_FALSE (listHas (named));
}

TEST_F (WhatTheUserLost, ARefusedSettingsUploadNamesItsFields)
{
    device->injectFault ({ ZarvoSysex::ringSettingsData, Kind::answerStatus, 8 });
    const auto held = settingsOnDevice (*device);
    ASSERT_EQ (zarvo->editSettings (12, (uint8_t) (held[12] ^ 0x05)), EditResult::edited);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (listHas ("Edit not taken by the device: pad and MIDI settings, bytes 12"));
    EXPECT_EQ (settingsInCopy (*zarvo), held) << "the overlay shows what the device holds";
}

TEST_F (WhatTheUserLost, AnEditWhoseTriesRunOutIsNamedAndGoesOutWithTheNextConnection)
{
    // The device answers everything but the part's upload.
    device->injectFault ({ ZarvoSysex::patternUpload, Kind::staySilent, 0, -1 });
    const auto wanted = (uint16_t) (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get() ^ 0x33);
    editLevel (wanted);
    const std::string named = "Edit not answered by the device, kept for the next connection: pattern 1, data part bytes";
    // Each answered exchange sends it again, until its tries in this connection run out.
    for (int answered = 0; answered < 2 * DeviceCopy::triesPerConnection && ! listHas (named); ++answered)
    {
        ASSERT_TRUE (settled());
        ZarvoTestSeam (*zarvo).requestPatternNames (false);
    }
    ASSERT_TRUE (settled());
    EXPECT_TRUE (listHas (named));
    EXPECT_EQ (device->countReceived (ZarvoSysex::command (ZarvoSysex::patternUpload, { 1, 0, 0 })), DeviceCopy::triesPerConnection)
        << "a bounded number of tries";
    EXPECT_EQ (patternInCopy (*zarvo, 0).data.instruments[1].filterLevel.get(), wanted) << "the edit stays";

    device->clearFaults();
    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());
    EXPECT_EQ (patternOnDevice (*device, 0).data.instruments[1].filterLevel.get(), wanted);
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
}

TEST_F (WhatTheUserLost, ARefusedEditModeOrEditCommandLeavesATextAndTheCopyShowsTheDevice)
{
    const auto autosave = patternOnDevice (*device, 0).data.autosave;
    device->injectFault ({ ZarvoSysex::selectInstrument, Kind::answerStatus, 8 });
    zarvo->sendEditMode (autosave != 0 ? 0x7F : 0x7E);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (listHas (std::string ("Autosave ") + (autosave != 0 ? "off" : "on (changes saved)") + " not taken by the device: pattern 1"));
    EXPECT_EQ (patternInCopy (*zarvo, 0).data.autosave, autosave);

    device->clearFaults();
    zarvo->sendEditMode (autosave != 0 ? 0x7F : 0x7E);
    ASSERT_TRUE (settled());
    EXPECT_EQ (patternInCopy (*zarvo, 0).data.autosave, autosave != 0 ? 0 : 1) << "taken, the copy follows";

    device->injectFault ({ ZarvoSysex::eraseInstrument, Kind::answerStatus, 8 });
    zarvo->sendEditCommand (ZarvoSysex::command (ZarvoSysex::eraseInstrument, { 3, 0 }), -1);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (listHas ("Instrument command not taken by the device: pattern 1, command"));
}

TEST_F (WhatTheUserLost, ASettingsChoiceMadeWhileNotConnectedReachesTheDeviceOnTheNextConnection)
{
    const auto chosen = (uint8_t) (settingsOnDevice (*device)[30] ^ 0x11);
    device->unplug();
    ASSERT_TRUE (connectionReaches (ConnectionState::Idle));
    ASSERT_TRUE (zarvo->settingsBlock()) << "the block loaded once stays on screen";
    EXPECT_EQ (zarvo->editSettings (30, chosen), EditResult::edited);
    EXPECT_EQ (settingsInCopy (*zarvo)[30], chosen);

    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (settled());
    EXPECT_EQ (settingsOnDevice (*device)[30], chosen);
    EXPECT_EQ (settingsInCopy (*zarvo), settingsOnDevice (*device));
}
