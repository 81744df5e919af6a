/*
 * Checks the embedded PNG pictures against a table of names, byte pointers, byte counts and the
 * pixel sizes the windows expect. One test decodes each picture through JUCE and checks its size,
 * its alpha channel and that something is painted. Another reads each picture's colour type
 * straight from its PNG header bytes. A third compares raw bytes pair by pair so that only the
 * listed twins match, and the last checks that both backgrounds are fully opaque and twice the
 * layout's content size. All the helpers read the one table, and pictureNamed throws for a name
 * the table lacks.
 */
#include "MainLayout.h"
#include "zarvo_pictures.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

// One table entry: the picture's identifier as text, its embedded bytes, their count, and the
// width and height the layout expects.
struct Picture
{
    // Matches the identifier's spelling exactly, since pictureNamed and the twins set look
    // pictures up by this text.
    const char* name;
    const char* data;
    // Byte count, compared before any memcmp so no comparison reads past the shorter buffer.
    int size;
    int width, height;
};

// Stringizes the identifier for the name and pastes Size onto it for the count, so ZARVO_PICTURE
// (Note_png, 16, 36) becomes { "Note_png", BinaryData::Note_png, BinaryData::Note_pngSize, 16, 36
// }.
#define ZARVO_PICTURE(name, w, h) { #name, BinaryData::name, BinaryData::name##Size, w, h }

// Every picture the program carries, with the pixel size the windows are laid out for.
const Picture pictures[] = {
    ZARVO_PICTURE (ArpBtnOff_Hover_png, 44, 44),
    ZARVO_PICTURE (ArpBtnOff_Off_png, 44, 44),
    ZARVO_PICTURE (ArpBtnOff_On_png, 44, 44),
    ZARVO_PICTURE (ArpBtnOn_Hover_png, 44, 48),
    ZARVO_PICTURE (ArpBtnOn_Off_png, 44, 48),
    ZARVO_PICTURE (ArpBtnOn_On_png, 44, 48),
    ZARVO_PICTURE (ArpLatchOn_Hover_png, 44, 48),
    ZARVO_PICTURE (ArpLatchOn_Off_png, 44, 48),
    ZARVO_PICTURE (ArpLatchOn_On_png, 44, 48),
    ZARVO_PICTURE (Background_png, 2298, 1400),
    ZARVO_PICTURE (BsicSynthFMIcon_png, 54, 54),
    ZARVO_PICTURE (BsicSynthOffIcon_png, 54, 54),
    ZARVO_PICTURE (BsicSynthOscOne_png, 54, 34),
    ZARVO_PICTURE (BsicSynthOscThree_png, 54, 34),
    ZARVO_PICTURE (BsicSynthOscTwo_png, 54, 34),
    ZARVO_PICTURE (BsicSynthPulse_png, 54, 54),
    ZARVO_PICTURE (BsicSynthRingIcon_png, 54, 54),
    ZARVO_PICTURE (BsicSynthSaw_png, 54, 54),
    ZARVO_PICTURE (BsicSynthSine_png, 54, 54),
    ZARVO_PICTURE (BsicSynthSquare_png, 54, 54),
    ZARVO_PICTURE (BsicSynthSyncIcon_png, 54, 54),
    ZARVO_PICTURE (BsicSynthTriangle_png, 54, 54),
    ZARVO_PICTURE (BottomSideLabel_png, 166, 42),
    ZARVO_PICTURE (MIDILabel_png, 74, 42),
    ZARVO_PICTURE (ModEditBtn_Hover_png, 26, 24),
    ZARVO_PICTURE (ModEditBtn_Off_png, 26, 24),
    ZARVO_PICTURE (ModEditBtn_On_png, 26, 24),
    ZARVO_PICTURE (Note_png, 16, 36),
    ZARVO_PICTURE (PlayBtn_Hover_png, 94, 94),
    ZARVO_PICTURE (PlayBtn_Off_png, 94, 94),
    ZARVO_PICTURE (PlayBtn_On_png, 94, 94),
    ZARVO_PICTURE (SettingsBtn_Hover_png, 62, 62),
    ZARVO_PICTURE (SettingsBtn_png, 62, 62),
    ZARVO_PICTURE (SettingsBtnCon_Hover_png, 62, 62),
    ZARVO_PICTURE (SettingsBtnCon_png, 62, 62),
    ZARVO_PICTURE (SettingsBtnFail_Hover_png, 62, 62),
    ZARVO_PICTURE (SettingsBtnFail_png, 62, 62),
    ZARVO_PICTURE (SettingsBtnLoading_Hover_png, 62, 62),
    ZARVO_PICTURE (SettingsBtnLoading_png, 62, 62),
    ZARVO_PICTURE (SettingsBackground_png, 2298, 1400),
    ZARVO_PICTURE (SettingsClose_Hover_png, 50, 50),
    ZARVO_PICTURE (SettingsClose_On_png, 50, 50),
    ZARVO_PICTURE (SettingsClose_png, 50, 50),
    ZARVO_PICTURE (SettingsMidiValueBg_png, 78, 74),
    ZARVO_PICTURE (SettingsMinMaxBg_png, 818, 74),
    ZARVO_PICTURE (SettingsXAxis_png, 250, 136),
    ZARVO_PICTURE (SettingsYAxis_png, 250, 136),
    ZARVO_PICTURE (StopBtn_Hover_png, 94, 94),
    ZARVO_PICTURE (StopBtn_Off_png, 94, 94),
    ZARVO_PICTURE (StopBtn_On_png, 94, 94),
    ZARVO_PICTURE (InsertEffectIcon_png, 80, 62),
    ZARVO_PICTURE (NoiseIcon_png, 80, 62),
    ZARVO_PICTURE (OscClapIcon_png, 170, 76),
    ZARVO_PICTURE (OscCymbalIcon_png, 170, 76),
    ZARVO_PICTURE (OscHiHatIcon_png, 174, 75),
    ZARVO_PICTURE (OscInstrtmentBasicIcon_png, 170, 76),
    ZARVO_PICTURE (OscInstrumentHitIcon_png, 170, 76),
    ZARVO_PICTURE (OscKickIcon_png, 170, 76),
    ZARVO_PICTURE (OscPercussionIcon_png, 170, 76),
    ZARVO_PICTURE (OscSnareIcon_png, 170, 76),
    ZARVO_PICTURE (OscSynthBassIcon_png, 170, 76),
    ZARVO_PICTURE (OscSynthBasicIcon_png, 170, 76),
    ZARVO_PICTURE (OscSynthBasicIcon_EditMode_png, 170, 76),
    ZARVO_PICTURE (OscSynthFXIcon_png, 170, 76),
    ZARVO_PICTURE (OscSynthHitIcon_png, 170, 76),
    ZARVO_PICTURE (OscTomIcon_png, 170, 76),
    ZARVO_PICTURE (OscUserPCM_png, 170, 76),
    ZARVO_PICTURE (OscVoiceIcon_png, 170, 76),
};

#undef ZARVO_PICTURE

// Pictures that two slots show as one: the same file twice.
const std::set<std::pair<std::string, std::string>> twins = {
    { "SettingsBtnLoading_png", "SettingsBtnLoading_Hover_png" },
    { "SettingsBtnFail_png", "SettingsBtnFail_Hover_png" },
};

// JUCE picks the decoder from the bytes themselves; bytes it cannot read give an invalid image,
// which the first test catches with isValid.
juce::Image decode (const Picture& p)
{
    return juce::ImageFileFormat::loadFrom (p.data, (size_t) p.size);
}

// The size check runs first and short-circuits, so memcmp only runs on two buffers of equal
// length.
bool sameBytes (const Picture& a, const Picture& b)
{
    return a.size == b.size && std::memcmp (a.data, b.data, (size_t) a.size) == 0;
}

// The set holds each pair in one order only, so both orders are looked up.
bool areTwins (const Picture& a, const Picture& b)
{
    return twins.count ({ a.name, b.name }) > 0 || twins.count ({ b.name, a.name }) > 0;
}

// The colour type byte of a PNG's header chunk: 4 grey with alpha, 6 colour with alpha.
int pngColourType (const Picture& p)
{
    // The fixed eight bytes that open every PNG file.
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // In a PNG the 8-byte signature is followed by a 4-byte chunk length, so the first chunk's
    // type sits at bytes 12 to 15; width, height and bit depth follow, which puts the colour type
    // at byte 25 and needs at least 26 bytes. Anything else gives -1, which matches neither 4 nor
    // 6.
    if (p.size < 26 || std::memcmp (p.data, signature, sizeof (signature)) != 0
        || std::memcmp (p.data + 12, "IHDR", 4) != 0)
        return -1;
    // Read as unsigned so a byte above 127 cannot come out negative where char is signed.
    return (unsigned char) p.data[25];
}

// Linear search over the table; the std::out_of_range it throws for an unknown name is reported by
// gtest as a failure of the calling test.
const Picture& pictureNamed (const std::string& name)
{
    for (const auto& p : pictures)
        if (name == p.name)
            return p;
    throw std::out_of_range (name);
}

// Stops at the first pixel with any alpha; an image that is transparent everywhere is scanned in
// full and gives false.
bool hasVisiblePixel (const juce::Image& image)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bits.getPixelColour (x, y).getAlpha() > 0)
                return true;
    return false;
}

// Any alpha below 255, even a partly transparent edge pixel, fails the whole image.
bool isOpaqueEverywhere (const juce::Image& image)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bits.getPixelColour (x, y).getAlpha() != 255)
                return false;
    return true;
}

} // namespace

TEST (EmbeddedPictures, EveryPictureDecodesAtItsExactSizeWithAnAlphaChannel)
{
    // Counts the table entries, so adding or dropping a picture also means updating this number.
    EXPECT_EQ (std::size (pictures), 68u);
    for (const auto& p : pictures)
    {
        // Attaches the picture's name to every failure reported inside this iteration.
        SCOPED_TRACE (p.name);
        const auto image = decode (p);
        // An assertion, so the first picture that fails to decode ends the whole test instead of
        // going on to check sizes of an invalid image.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), p.width);
        EXPECT_EQ (image.getHeight(), p.height);
        EXPECT_TRUE (image.hasAlphaChannel());
        EXPECT_TRUE (hasVisiblePixel (image)) << "nothing was painted";
    }
}

TEST (EmbeddedPictures, TheKickIconIsGreyWithAlphaAndAllOthersAreColourWithAlpha)
{
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);
        // Expects 4 for OscKickIcon_png alone and 6 for every other entry; a -1 from a non-PNG
        // fails either way.
        EXPECT_EQ (pngColourType (p), std::string (p.name) == "OscKickIcon_png" ? 4 : 6);
    }
}

TEST (EmbeddedPictures, TwinPicturesAreTheSameFileAndNoOtherTwoAre)
{
    // pictureNamed throws if either name of a twin pair is missing from the table, failing the
    // test.
    for (const auto& [first, second] : twins)
        EXPECT_TRUE (sameBytes (pictureNamed (first), pictureNamed (second))) << first << " and " << second;

    // Two different states that came out alike would hide a state change on screen.
    for (std::size_t i = 0; i < std::size (pictures); ++i)
        for (std::size_t j = i + 1; j < std::size (pictures); ++j)
        {
            // Starting j at i + 1 visits each unordered pair once: 68 pictures give 68 × 67 / 2 =
            // 2278 comparisons, minus the 2 listed twins.
            if (! areTwins (pictures[i], pictures[j]))
            {
                EXPECT_FALSE (sameBytes (pictures[i], pictures[j])) << pictures[i].name << " and " << pictures[j].name;
            }
        }
}

TEST (EmbeddedPictures, BothBackgroundsCoverTheWholeContentAtHalfScale)
{
    for (const char* name : { "Background_png", "SettingsBackground_png" })
    {
        SCOPED_TRACE (name);
        const auto image = decode (pictureNamed (name));
        // With the table's 2298 × 1400 for both backgrounds, this requires contentWidth 1149 and
        // contentHeight 700.
        EXPECT_EQ (image.getWidth(), 2 * zarvo::layout::contentWidth);
        EXPECT_EQ (image.getHeight(), 2 * zarvo::layout::contentHeight);
        EXPECT_TRUE (isOpaqueEverywhere (image)) << "what lies beneath would show through";
    }
}
