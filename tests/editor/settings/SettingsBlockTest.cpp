/*
 * Drives the settings overlay with blocks from randomBlock in both directions: loadFrom sets each
 * list's selection from block bytes, and storeControl writes a list's selection back into the
 * device object's copy of the block. The device object never connects. ZarvoTestSeam puts a block
 * in place as though the device had sent it, and copyBlock reads the copy back so a test can see
 * whether any byte changed. A test picks an item with showItem before loadFrom. The item, bytesOf
 * and allBytes helpers give each item's name, offsets and controls for items 0 to 54.
 */
#include "DeviceTestSupport.h"
#include "SettingsTestSupport.h"
#include "ZarvoTestSeam.h"
#include "ZarvoSettingsComponent.h"

#include <gtest/gtest.h>

using namespace SettingsExpect;

namespace
{
// The overlay on a device object that never connects: the lists are driven by loadFrom on
// blocks of the test's own, and storeControl edits the copy's block, which the test puts there
// as though the device had sent it.
struct SettingsBlock : ::testing::Test
{
    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    Zarvo zarvo { bus, fastTimings() };
    ZarvoSettingsComponent overlay { zarvo };

    void showWithBlock (int item, const Block& block)
    {
        overlay.showItem (item);
        overlay.loadFrom (block.data());
    }
    void deviceSent (const Block& block) { ZarvoTestSeam (zarvo).loadSettingsFromDevice (block); }
    // Returns a default Block when the device object holds none.
    Block copyBlock() const { return zarvo.settingsBlock().value_or (Block {}); }
};

// storeControl is tried with each of these controls, whichever item is shown, so lists the item
// does not use are reached too.
const Control allControls[] = { Control::itemChannel, Control::messageType, Control::rightValue, Control::middleValue,
                                Control::leftValue, Control::xChannel, Control::yChannel, Control::xController,
                                Control::yController, Control::xMinimum, Control::yMinimum,
                                Control::aftertouchSensitivity, Control::aftertouchMinimum };
} // namespace

TEST_F (SettingsBlock, EveryItemShowsItsOwnBytesAndTheDeviceWideOnes)
{
    const auto block = randomBlock (7);
    for (int i = 0; i < 55; ++i)
    {
        const auto expected = item (i);
        showWithBlock (i, block);
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (overlay.itemLabel.getText().toStdString(), expected.name);
        EXPECT_EQ (overlay.messageTypeCombo.getNumItems(), expected.typeCount);
        for (const auto& b : bytesOf (i))
        {
            auto& list = overlay.listFor (b.control);
            // Combo ids are one above the byte because a juce ComboBox id of 0 means nothing is
            // selected, so byte 0 shows as id 1.
            EXPECT_EQ (list.getSelectedId(), block[(size_t) b.offset] + 1) << "byte " << b.offset;
            EXPECT_TRUE (list.isVisible()) << "byte " << b.offset;
        }
    }
}

TEST_F (SettingsBlock, ARandomisedBlockRoundTripsThroughTheLists)
{
    for (uint32_t seed : { 1u, 2u, 3u, 99u, 12345u })
    {
        const auto original = randomBlock (seed);

        // Every byte the overlay owns starts out of range, so each one must be written back.
        auto stored = original;
        for (const auto& b : allBytes())
            stored[(size_t) b.offset] = 0xEE;
        // A device object of its own per block: no edit of an earlier one stays over this one.
        Zarvo fresh { bus, fastTimings() };
        // The lists read original but store into a copy that starts from stored. Equality at the
        // end therefore shows that every overlay byte was written with its original value and that
        // no other byte moved.
        ZarvoTestSeam (fresh).loadSettingsFromDevice (stored);
        ZarvoSettingsComponent lists { fresh };

        for (int i = 0; i < 55; ++i)
        {
            lists.showItem (i);
            lists.loadFrom (original.data());
            for (auto control : allControls)
                lists.storeControl (control);
        }
        EXPECT_EQ (fresh.settingsBlock().value_or (Block {}), original) << "seed " << seed;
    }
}

TEST_F (SettingsBlock, TheMinimumListsFollowWhetherTheirControllerIsOff)
{
    struct Case
    {
        uint8_t x, y;
        bool xEnabled, yEnabled;
    };
    // A controller byte of 0 disables its minimum list; any other value, including 128, 200 and
    // 255, enables it.
    const Case cases[] = { { 0, 0, false, false }, { 1, 0, true, false }, { 0, 128, false, true }, { 200, 255, true, true } };
    for (const auto& c : cases)
    {
        auto block = randomBlock (3);
        // As the cases read them, offset 177 drives the x minimum list's enabled state and offset
        // 178 the y list's.
        block[177] = c.x;
        block[178] = c.y;
        showWithBlock (0, block);
        EXPECT_EQ (overlay.xMinimumCombo.isEnabled(), c.xEnabled) << (int) c.x;
        EXPECT_EQ (overlay.yMinimumCombo.isEnabled(), c.yEnabled) << (int) c.y;
    }
}

TEST_F (SettingsBlock, OutOfRangeBytesSelectNothingAndAreNeverWrittenBack)
{
    struct Case
    {
        const char* what;
        std::function<uint8_t (const ItemByte&)> byteFor;
    };
    // Covers three ways out of range: one past each byte's own highest value, and two fixed values
    // that every byte's range excludes.
    const Case cases[] = {
        { "one above each range", [] (const ItemByte& b) { return (uint8_t) (b.highest + 1); } },
        { "0xC0", [] (const ItemByte&) { return (uint8_t) 0xC0; } },
        { "0xFF", [] (const ItemByte&) { return (uint8_t) 0xFF; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto block = randomBlock (11);
        for (const auto& b : allBytes())
            block[(size_t) b.offset] = c.byteFor (b);

        for (int i = 0; i < 55; ++i)
        {
            // Each item starts from lists that show something, so a stale selection would show.
            overlay.showItem (i);
            overlay.loadFrom (randomBlock (5).data());
            overlay.loadFrom (block.data());

            for (const auto& b : bytesOf (i))
                EXPECT_EQ (overlay.listFor (b.control).getSelectedId(), 0) << item (i).name << ", byte " << b.offset;

            // The device copy holds the same bad block, so any storeControl that wrote something
            // would change copyBlock.
            deviceSent (block);
            for (auto control : allControls)
                EXPECT_FALSE (overlay.storeControl (control)) << item (i).name;
            EXPECT_EQ (copyBlock(), block) << item (i).name;
        }
    }
}

TEST_F (SettingsBlock, ATypeThatIsValidForPadsSelectsNothingOnAButtonOrKnob)
{
    auto block = randomBlock (21);
    block[32] = 5;        // pad 1: "Poly Press"
    block[135 + 17] = 5;  // KIT
    block[100] = 3;       // knob 1: "Prg Ch" of the buttons
    const struct
    {
        int item;
        int expectedId;
    } cases[] = { { 23, 6 }, { 19, 0 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        showWithBlock (c.item, block);
        EXPECT_EQ (overlay.messageTypeCombo.getSelectedId(), c.expectedId) << item (c.item).name;
    }
}

TEST_F (SettingsBlock, ListsThatAnItemKindDoesNotShowStoreNothing)
{
    const auto block = randomBlock (4);
    for (int i : { 4, 19, 23, 54 })
    {
        showWithBlock (i, block);
        // Ids are put into the second and third value lists without notification. Even so, for
        // these items storing the middle and left values returns false and leaves the block as the
        // device sent it.
        overlay.valueCombos[1].setSelectedId (10, juce::dontSendNotification);
        overlay.valueCombos[2].setSelectedId (20, juce::dontSendNotification);
        deviceSent (block);
        EXPECT_FALSE (overlay.storeControl (Control::middleValue)) << item (i).name;
        EXPECT_FALSE (overlay.storeControl (Control::leftValue)) << item (i).name;
        EXPECT_EQ (copyBlock(), block);
    }
}
