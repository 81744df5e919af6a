/*
 * Checks the sysex bodies the list command builders produce and the send functions that deliver
 * them. Indices travel as a low and a high 7-bit byte, an index the device lacks gives an empty
 * body and no send, and names are cut to 16 bytes, each below 0x80. The first three tests call the
 * builders directly. The last runs the senders against the emulated device and reads its memory
 * back.
 */
#include "ListTestSupport.h"
#include "ZarvoListCommands.h"

namespace
{
using Body = std::vector<uint8_t>;

Body command (uint8_t commandByte, std::initializer_list<uint8_t> rest) { return ZarvoSysex::command (commandByte, rest); }

// The expected rename body: command 0x0A, the index as low then high 7 bits, then the name bytes
// with zeros up to 16.
Body renameBody (uint8_t lo, uint8_t hi, const std::string& nameBytes)
{
    Body body = command (0x0A, { lo, hi });
    body.insert (body.end(), nameBytes.begin(), nameBytes.end());
    body.resize (body.size() + 16 - nameBytes.size(), 0);
    return body;
}
} // namespace

TEST (ListCommandBodies, CarryTheNumbersAsTheDeviceReadsThem)
{
    struct Case
    {
        const char* what;
        Body built, expected;
    };
    // Pattern indices take two 7-bit bytes, low first: 130 = 0x82 gives 0x02, 0x01; 383 = 0x17F
    // gives 0x7F, 0x02; 200 = 0xC8 gives 0x48, 0x01. Copy pattern carries source then target.
    // Erase pattern pads to the same four bytes, and erase instrument pads to two.
    const Case cases[] = {
        { "copy pattern index 130 to index 5", buildCopyPatternBody (130, 5), command (0x08, { 0x02, 0x01, 0x05, 0x00 }) },
        { "copy the last pattern to the first", buildCopyPatternBody (383, 0), command (0x08, { 0x7F, 0x02, 0x00, 0x00 }) },
        { "erase pattern index 11", buildErasePatternBody (11), command (0x09, { 0x0B, 0x00, 0x00, 0x00 }) },
        { "erase pattern index 128", buildErasePatternBody (128), command (0x09, { 0x00, 0x01, 0x00, 0x00 }) },
        { "rename pattern index 200", buildRenamePatternBody (200, "HELLO"), renameBody (0x48, 0x01, "HELLO") },
        { "rename to an empty name", buildRenamePatternBody (0, ""), renameBody (0x00, 0x00, "") },
        { "copy instrument index 4 onto 6", buildCopyInstrumentBody (4, 6), command (0x05, { 0x04, 0x06 }) },
        { "copy the 33rd instrument", buildCopyInstrumentBody (32, 0), command (0x05, { 0x20, 0x00 }) },
        { "swap instrument indices 8 and 2", buildSwapInstrumentBody (8, 2), command (0x06, { 0x08, 0x02 }) },
        { "erase instrument index 3", buildEraseInstrumentBody (3), command (0x07, { 0x03, 0x00 }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.built, c.expected) << c.what;
}

TEST (ListCommandBodies, AreNotBuiltForNumbersTheDeviceDoesNotHave)
{
    // 14 and 7 bits would wrap these onto other patterns and instruments.
    const Body built[] = {
        buildCopyPatternBody (-1, 3), buildCopyPatternBody (3, 384), buildErasePatternBody (384),
        buildErasePatternBody (16384 + 5), buildRenamePatternBody (-2, "X"), buildCopyInstrumentBody (33, 1),
        buildSwapInstrumentBody (1, -1), buildEraseInstrumentBody (128 + 3),
    };
    // An empty body is how a builder refuses a number; kept to 14 bits, 16384 + 5 would read as
    // pattern 5, and 131 in 7 bits as instrument 3.
    for (size_t i = 0; i < std::size (built); ++i)
        EXPECT_TRUE (built[i].empty()) << "case " << i;
}

TEST (ListCommandBodies, RenameSendsAtMostSixteenLatin1BytesOfSevenBits)
{
    struct Case
    {
        const char* what;
        std::string name;     // UTF-8, as the text editor gives it
        std::string sent;     // the name bytes of the command
    };
    const Case cases[] = {
        { "sixteen characters", "SIXTEEN CHARS OK", "SIXTEEN CHARS OK" },
        { "the 17th and later characters are dropped", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOP" },
        { "lower case stays", "dub 7", "dub 7" },
        { "a letter beyond ASCII cannot travel in 7 bits", "CAF\xC3\x89", "CAF?" },
        { "a character above U+00FF becomes ?", "5 \xE2\x82\xAC", "5 ?" },
        { "a four-byte character is one ?", "A\xF0\x9F\x8E\xB5" "B", "A?B" },
        { "malformed UTF-8 reads as ? per byte", "A\xC3", "A?" },
        { "a byte the mask would make zero becomes ?", "X\xC2\x80Y", "X?Y" },
        { "a long name of wide characters counts characters", std::string (20, 'a') + "\xC3\xA9", std::string (16, 'a') },
    };
    for (const auto& c : cases)
    {
        const auto body = buildRenamePatternBody (7, c.name);
        // 23 bytes whatever the name's length: a 5-byte command prefix, 2 index bytes and 16 name
        // bytes.
        ASSERT_EQ (body.size(), 23u) << c.what;
        EXPECT_EQ (body, renameBody (0x07, 0x00, c.sent)) << c.what;
        // Every byte, the prefix included, must fit in 7 bits to travel in sysex.
        for (auto b : body)
            EXPECT_LT (b, 0x80) << c.what;
    }
}

// The send functions against the emulated device: the bytes arrive, the device applies them,
// and an index outside the device's range sends nothing.
class ListCommandSends : public ConnectedListTest
{
};

// The first six sends each name an index the device lacks (patterns run 0 to 383, instruments 0 to
// 32), so nothing arrives and no name changes.
TEST_F (ListCommandSends, ReachTheDeviceOnlyForNumbersItHas)
{
    const auto before = deviceMemory();
    sendErasePattern (*zarvo, 384);
    sendCopyPattern (*zarvo, 1, -1);
    sendRenamePattern (*zarvo, 400, "NOPE");
    sendSwapInstrument (*zarvo, 0, 33);
    sendEraseInstrument (*zarvo, -1);
    sendCopyInstrument (*zarvo, 40, 2);
    // A fixed pump, since there is no event to wait for when nothing should be sent.
    pumpFor (100);
    EXPECT_TRUE (ListTest::listCommandsReceived (*device).empty());
    EXPECT_EQ (deviceMemory().patternNames, before.patternNames);

    // A valid send for contrast: 300 = 0x12C goes as 0x2C, 0x02, and the 18-character name is cut
    // to its first 16.
    sendRenamePattern (*zarvo, 300, "Over sixteen chars");
    ASSERT_TRUE (pumpUntil ([&] { return deviceName (300) == "Over sixteen cha"; }));
    EXPECT_EQ (ListTest::listCommandsReceived (*device), std::vector<SysexBody> { renameBody (0x2C, 0x02, "Over sixteen cha") });
}
