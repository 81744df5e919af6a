/*
 * Runs the overlay against an emulated device and checks how its edits reach the 191-byte settings
 * block and then the device. Each choice must write exactly its own byte and be followed by one
 * upload of the whole block. Showing items must write and send nothing, even when the bytes are
 * out of range. Edits made without a download change only the screen, while edits made after a
 * download but while disconnected wait for the next connection. A busy device delays an upload but
 * must still get the last choice. Uploads are counted as the received messages whose body has 0x63
 * and 0x16 at bytes 3 and 4.
 */
#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"
#include "SettingsTestSupport.h"
#include "ZarvoSettingsComponent.h"

#include <gtest/gtest.h>

using namespace SettingsExpect;

namespace
{
// The overlay on a device object connected to the emulated device, whose settings the test sets
// before the connection downloads them.
class SettingsOnDevice : public EmulatedDeviceTest
{
protected:
    // Puts the settings in the emulator's memory before the device object is made, so that the
    // connection downloads them. The overlay is built only after Connected, so it starts from the
    // downloaded block.
    void connectWith (const Block& settings, ZarvoTimings timings = answeringTimings())
    {
        device->withMemory ([&] (ZarvoEmulatorMemory& m) { m.ringSettings = settings; });
        makeDevice (timings);
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        overlay = std::make_unique<ZarvoSettingsComponent> (*zarvo);
    }

    // New settings on the device, downloaded again, and a fresh overlay to show them.
    void downloadAgain (const Block& settings)
    {
        // Waits until the editor is not busy so the request is not queued behind another exchange,
        // then builds a fresh overlay to show the block that was fetched again.
        device->withMemory ([&] (ZarvoEmulatorMemory& m) { m.ringSettings = settings; });
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
        ZarvoTestSeam (*zarvo).requestRingSettings();
        ASSERT_EQ (editorBlock(), settings);
        overlay = std::make_unique<ZarvoSettingsComponent> (*zarvo);
    }

    // Destroys the overlay, which was built on *zarvo, ahead of the base class's teardown.
    void TearDown() override
    {
        overlay.reset();
        EmulatedDeviceTest::TearDown();
    }

    Block deviceBlock() const
    {
        return device->withMemory ([] (const ZarvoEmulatorMemory& m) { return m.ringSettings; });
    }

    // Gives an all-zero block while the editor holds none.
    Block editorBlock() { return zarvo->settingsBlock().value_or (Block {}); }

    // The copy's block with one byte changed, as though the device had sent it so.
    void setEditorByte (int offset, uint8_t value)
    {
        // Changes the editor's copy only; the emulator's memory keeps the old byte.
        auto block = editorBlock();
        block[(size_t) offset] = value;
        ZarvoTestSeam (*zarvo).loadSettingsFromDevice (block);
    }

    int settingsUploads() const
    {
        int n = 0;
        for (const auto& m : device->received())
        {
            const auto body = ZarvoMessage::bodyOf (m);
            n += body.size() > 4 && body[3] == 0x63 && body[4] == 0x16 ? 1 : 0;
        }
        return n;
    }

    // The user's choice: the list notifies the overlay at once, as a click in its menu does.
    void choose (Control control, int id) { overlay->listFor (control).setSelectedId (id, juce::sendNotificationSync); }

    // Stays empty until connectWith builds the overlay.
    std::unique_ptr<ZarvoSettingsComponent> overlay;
};

// Item indices: knobs 0 to 3, buttons 4 to 22, pads 23 to 54, so pad 5 is 22 + 5 = 27.
const int knob3 = 2, selectKnob = 3, kit = 19, mixer = 22, pad5 = 27, pad32 = 54;
} // namespace

// For each case, id = byte + 1 and offset = table offset + number. For example, KIT is button 17
// in block order, so its channel is byte 116 + 17 = 133 and choosing id 16 stores 15; pad 32's
// value is byte 64 + 31 = 95.
TEST_F (SettingsOnDevice, EachKindOfEditWritesItsByteAndSendsTheWholeBlock)
{
    struct Case
    {
        const char* what;
        int item;
        Control control;
        int id;
        int offset;  // -1: the list has no byte for this item
        int expected;
    };
    const Case cases[] = {
        { "knob channel 5", 1, Control::itemChannel, 5, 113, 4 },
        { "knob channel Off", 0, Control::itemChannel, 17, 112, 16 },
        { "select knob Relative", selectKnob, Control::messageType, 3, 103, 2 },
        { "knob right value 100", knob3, Control::rightValue, 101, 110, 100 },
        { "knob middle value 50", knob3, Control::middleValue, 51, 106, 50 },
        { "knob left value 0", knob3, Control::leftValue, 1, 98, 0 },
        { "KIT channel 16", kit, Control::itemChannel, 16, 133, 15 },
        { "KIT Prg Ch", kit, Control::messageType, 4, 152, 3 },
        { "KIT value 127", kit, Control::rightValue, 128, 171, 127 },
        { "MIXER channel Off", mixer, Control::itemChannel, 17, 117, 16 },
        { "pad 5 channel 3", pad5, Control::itemChannel, 3, 4, 2 },
        { "pad 5 Poly Press", pad5, Control::messageType, 6, 36, 5 },
        { "pad 5 value 64", pad5, Control::rightValue, 65, 68, 64 },
        { "pad 32 value 1", pad32, Control::rightValue, 2, 95, 1 },
        { "X channel 16", kit, Control::xChannel, 16, 175, 15 },
        { "Y channel 1", pad5, Control::yChannel, 1, 176, 0 },
        { "X controller Off", 0, Control::xController, 1, 177, 0 },
        { "X controller 0", 0, Control::xController, 2, 177, 1 },
        { "Y controller 127", 0, Control::yController, 129, 178, 128 },
        { "X minimum 10", 0, Control::xMinimum, 11, 179, 10 },
        { "Y minimum 127", 0, Control::yMinimum, 128, 180, 127 },
        { "aftertouch minimum 127", 0, Control::aftertouchMinimum, 128, 183, 127 },
        { "aftertouch sensitivity High", 0, Control::aftertouchSensitivity, 3, 187, 2 },
        { "middle value of a button", kit, Control::middleValue, 10, -1, 0 },
        { "left value of a pad", pad5, Control::leftValue, 10, -1, 0 },
    };

    connectWith (randomBlock (42));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The list must show another value first, or choosing would change nothing.
        if (c.offset >= 0)
            setEditorByte (c.offset, c.expected == 0 ? 1 : 0);
        // Shown after setEditorByte, so the list picks up the other value that was just placed
        // there.
        overlay->showItem (c.item);
        pumpFor (5);   // the type list's own notification after showing comes and goes
        ASSERT_TRUE (atRest());

        // The expected block is the one before the choice, with only the case's byte replaced.
        auto before = editorBlock();
        const int uploadsBefore = settingsUploads();
        choose (c.control, c.id);

        if (c.offset < 0)
        {
            // A list with no byte for this item must neither upload nor change the block, even
            // after 20 of pumping.
            pumpFor (20);
            EXPECT_EQ (settingsUploads(), uploadsBefore);
            EXPECT_EQ (editorBlock(), before);
            continue;
        }

        before[(size_t) c.offset] = (uint8_t) c.expected;
        EXPECT_EQ (editorBlock(), before) << "only byte " << c.offset << " changes";
        // The upload is complete once the device's bytes equal the editor's and the editor is no
        // longer busy.
        EXPECT_TRUE (pumpUntil ([&] { return deviceBlock() == editorBlock() && ! zarvo->isBusy(); }))
            << "the device holds the editor's 191 bytes";
        // Exactly one new upload for each choice.
        EXPECT_EQ (settingsUploads(), uploadsBefore + 1);
    }
}

// randomBlock keeps every owned byte in its range, so each byte maps to a list entry shown as id
// byte + 1, and clicking never sends anything.
TEST_F (SettingsOnDevice, ClickingAnItemShowsThatControlsSettingsFromTheDevice)
{
    const auto settings = randomBlock (55);
    connectWith (settings);
    for (const auto& c : clickCases())
    {
        SCOPED_TRACE (item (c.item).name);
        overlay->mouseUp (mouseAt (*overlay, c.where));
        ASSERT_EQ (overlay->getSelectedItem(), c.item);
        for (const auto& b : bytesOf (c.item))
            EXPECT_EQ (overlay->listFor (b.control).getSelectedId(), settings[(size_t) b.offset] + 1) << "byte " << b.offset;
    }
    pumpFor (20);
    EXPECT_EQ (settingsUploads(), 0);
}

// Id 1 is Off and disables the matching minimum list; id 2 (controller 0) and id 129 (controller
// 127) enable it.
TEST_F (SettingsOnDevice, TheControllerChoiceEnablesItsMinimumList)
{
    connectWith (randomBlock (8));
    const struct
    {
        Control controller;
        int id;
        juce::ComboBox* minimum;
        bool enabled;
    } cases[] = {
        { Control::xController, 1, &overlay->xMinimumCombo, false },
        { Control::xController, 2, &overlay->xMinimumCombo, true },
        { Control::yController, 1, &overlay->yMinimumCombo, false },
        { Control::yController, 129, &overlay->yMinimumCombo, true },
    };
    for (const auto& c : cases)
    {
        // Each choice uploads, so the test waits for the previous exchange to end first.
        ASSERT_TRUE (pumpUntil ([&] { return ! zarvo->isBusy(); }));
        choose (c.controller, c.id);
        EXPECT_EQ (c.minimum->isEnabled(), c.enabled) << c.id;
    }
}

TEST_F (SettingsOnDevice, ShowingItemsLoadsThemButWritesAndSendsNothing)
{
    struct Case
    {
        const char* what;
        std::function<Block()> block;
    };
    const Case cases[] = {
        { "settings in range", [] { return randomBlock (77); } },
        { "every byte one above its range",
          [] {
              auto b = randomBlock (78);
              for (const auto& owned : allBytes())
                  b[(size_t) owned.offset] = (uint8_t) (owned.highest + 1);
              return b;
          } },
    };
    connectWith (randomBlock (76));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto settings = c.block();
        downloadAgain (settings);
        const int uploadsBefore = settingsUploads();
        // Shows all 55 items, pumping briefly after each so that any notification fired by showing
        // has its chance to run.
        for (int i = 0; i < 55; ++i)
        {
            overlay->showItem (i);
            pumpFor (2);
        }
        pumpFor (50);

        EXPECT_EQ (settingsUploads(), uploadsBefore);
        EXPECT_EQ (editorBlock(), settings);
        EXPECT_EQ (deviceBlock(), settings);
    }
}

TEST_F (SettingsOnDevice, AnEditAfterLoadingOutOfRangeBytesChangesOnlyItsOwnByte)
{
    auto settings = randomBlock (90);
    // Every owned byte is 0xFF, outside every list's range.
    for (const auto& owned : allBytes())
        settings[(size_t) owned.offset] = 0xFF;
    connectWith (settings);

    overlay->showItem (pad5);
    choose (Control::rightValue, 11);

    // Id 11 on pad 5's value list stores 10 at byte 68; every 0xFF byte must reach the device
    // unchanged.
    settings[68] = 10;
    EXPECT_TRUE (pumpUntil ([&] { return deviceBlock() == settings; }));
    EXPECT_EQ (editorBlock(), settings);
}

//==============================================================================
namespace
{
// Without a connection: before the block came from the device the lists change on screen only;
// once it came, a choice is an edit of the block that waits for the next connection.
class SettingsWithoutDownload : public EmulatedDeviceTest
{
protected:
    // Returns the block as the choices leave it, from the device's bytes.
    Block editEveryList (ZarvoSettingsComponent& overlay, Block block = {})
    {
        // Knob 1, KIT and pad 5 cover all three kinds. A Control gets a byte in the expected block
        // only where bytesOf lists it for that item, so KIT's middle and left values, for example,
        // record nothing.
        for (int item : { 0, kit, pad5 })
        {
            overlay.showItem (item);
            const struct
            {
                Control control;
                int id;
            } edits[] = { { Control::itemChannel, 9 },  { Control::messageType, 2 },  { Control::rightValue, 33 },
                          { Control::middleValue, 44 }, { Control::leftValue, 55 },   { Control::xChannel, 4 },
                          { Control::yChannel, 5 },     { Control::xController, 66 }, { Control::yController, 77 },
                          { Control::xMinimum, 88 },    { Control::yMinimum, 99 },    { Control::aftertouchSensitivity, 2 },
                          { Control::aftertouchMinimum, 100 } };
            for (const auto& e : edits)
            {
                auto& list = overlay.listFor (e.control);
                list.setSelectedId (e.id, juce::sendNotificationSync);
                // The list shows the choice whether or not it has anywhere to go.
                EXPECT_EQ (list.getSelectedId(), e.id) << "the choice shows";
                for (const auto& b : bytesOf (item))
                    if (b.control == e.control)
                        block[(size_t) b.offset] = (uint8_t) (e.id - 1);
            }
        }
        // Gives any upload the choices might start time to be sent before the counts are read.
        pumpFor (50);
        return block;
    }

    int settingsUploads() const
    {
        int n = 0;
        for (const auto& m : device->received())
        {
            const auto body = ZarvoMessage::bodyOf (m);
            n += body.size() > 4 && body[3] == 0x63 && body[4] == 0x16 ? 1 : 0;
        }
        return n;
    }

    Block deviceBlock() const
    {
        return device->withMemory ([] (const ZarvoEmulatorMemory& m) { return m.ringSettings; });
    }
};
} // namespace

TEST_F (SettingsWithoutDownload, ASilentDeviceGetsNoSettingsAndTheListsEditNothing)
{
    // The emulator never answers, so the editor sees the device but never gets its settings.
    device->setSilent (true);
    makeDevice();
    // Waits until the editor has sent the emulator something, so that it has tried to reach the
    // device.
    ASSERT_TRUE (pumpUntil ([&] { return ! device->received().empty(); })) << "the editor found the device";

    ZarvoSettingsComponent overlay (*zarvo);
    EXPECT_EQ (overlay.xChannelCombo.getSelectedId(), 0) << "nothing loaded, nothing shown";
    EXPECT_FALSE (overlay.xChannelCombo.isEnabled());
    editEveryList (overlay);

    EXPECT_NE (zarvo->connectionState.load(), ConnectionState::Connected);
    EXPECT_EQ (settingsUploads(), 0);
    // With no block ever downloaded, the choices leave no block and no pending edit behind.
    EXPECT_FALSE (zarvo->settingsBlock().has_value()) << "the user never saw the device's settings";
    EXPECT_TRUE (zarvo->describePendingEdits().empty()) << "no edit waits for a connection";
}

TEST_F (SettingsWithoutDownload, AfterTheDeviceSaysGoodbyeAChoiceIsKeptInTheBlockAndWaits)
{
    const auto settings = randomBlock (5);
    device->withMemory ([&] (ZarvoEmulatorMemory& m) { m.ringSettings = settings; });
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    // The device ends the connection itself after the block has been downloaded.
    device->reportDisconnect();
    ASSERT_TRUE (connectionReaches (ConnectionState::DisconnectedByDevice));

    ZarvoSettingsComponent overlay (*zarvo);
    // Starting from the downloaded settings, the choices build the expected block, which is held
    // as one pending edit.
    const auto chosen = editEveryList (overlay, settings);

    EXPECT_EQ (settingsUploads(), 0);
    EXPECT_EQ (zarvo->settingsBlock(), std::optional<Block> (chosen));
    EXPECT_NE (chosen, settings);
    ASSERT_EQ (zarvo->describePendingEdits().size(), 1u) << "named for the quit";
    EXPECT_NE (zarvo->describePendingEdits()[0].find ("settings"), std::string::npos) << zarvo->describePendingEdits()[0];
}

TEST_F (SettingsWithoutDownload, AChoiceMadeWhileUnpluggedReachesTheDeviceOnTheNextConnection)
{
    const auto settings = randomBlock (6);
    device->withMemory ([&] (ZarvoEmulatorMemory& m) { m.ringSettings = settings; });
    makeDevice();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    ASSERT_TRUE (atRest());
    // Waits until the connection is down and the output port is closed, so that no choice can go
    // out.
    device->unplug();
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->connectionState != ConnectionState::Connected && ! zarvo->isOutputOpen(); }));

    ZarvoSettingsComponent overlay (*zarvo);
    // Loads the overlay's lists from the editor's copy of the block before choosing.
    overlay.loadFromDevice();
    const auto chosen = editEveryList (overlay, settings);
    ASSERT_NE (chosen, settings);
    EXPECT_EQ (zarvo->settingsBlock(), std::optional<Block> (chosen));

    // Reconnecting must upload every choice, after which nothing is left pending.
    device->plugIn();
    ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
    EXPECT_TRUE (pumpUntil ([&] { return deviceBlock() == chosen; })) << "the device holds every choice";
    ASSERT_TRUE (atRest());
    EXPECT_EQ (zarvo->settingsBlock(), std::optional<Block> (chosen));
    EXPECT_TRUE (zarvo->describePendingEdits().empty());
}

//==============================================================================
TEST_F (SettingsOnDevice, AChoiceMadeWhileTheDeviceIsBusyIsSentOnceItIsFree)
{
    connectWith (randomBlock (31));
    overlay->showItem (pad5);
    // Sets byte 68 to 0 and shows pad 5 again so that its value list picks up that 0, making ids
    // 21 and 31 both real changes.
    setEditorByte (68, 0);
    overlay->showItem (pad5);

    // With replies held, the first upload stays unanswered and the editor stays busy.
    device->holdReplies (true);   // the first upload stays unanswered: the device is busy
    choose (Control::rightValue, 21);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->isBusy(); }));
    choose (Control::rightValue, 31);
    pumpFor (10);
    // The second choice must not start another upload while the first is still waiting.
    EXPECT_EQ (settingsUploads(), 1) << "nothing goes out while the device is busy";

    device->holdReplies (false);
    // Once replies flow again, the device must end with the second choice: id 31, stored as 30.
    EXPECT_TRUE (pumpUntil ([&] { return deviceBlock()[68] == 30 && ! zarvo->isBusy(); }));
    EXPECT_EQ (deviceBlock(), editorBlock());
    // The second choice joined the upload still waiting, or followed the one on the wire.
    EXPECT_LE (settingsUploads(), 2);
}

TEST_F (SettingsOnDevice, AChoiceIsSentHoweverLongTheDeviceStaysBusy)
{
    // The first upload's exchange outlasts anything the overlay could have waited for.
    auto timings = fastTimings();
    // Sets the reply timeout high enough that the held exchange cannot time out during the wait
    // below.
    timings.replyTimeoutMs = 20000;
    connectWith (randomBlock (32), timings);
    overlay->showItem (pad5);
    setEditorByte (68, 0);
    overlay->showItem (pad5);

    device->holdReplies (true);
    choose (Control::rightValue, 21);
    ASSERT_TRUE (pumpUntil ([&] { return zarvo->isBusy(); }));
    choose (Control::rightValue, 31);
    const auto& t = zarvo->getTimings();
    // Waits ten times the busy-poll budget (busyPollMs * busyPollCount), longer than any polling
    // could last, before releasing the replies.
    pumpFor (t.busyPollMs * t.busyPollCount * 10);

    device->holdReplies (false);
    ASSERT_TRUE (pumpUntil ([&] { return deviceBlock()[68] == 30 && ! zarvo->isBusy(); }));
    EXPECT_EQ (editorBlock()[68], 30);
    EXPECT_EQ (deviceBlock(), editorBlock()) << "the last choice is on the device";
}
