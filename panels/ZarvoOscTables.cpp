/*
 * Holds the embedded pictures of the oscillator panel and the lookups over its tables. They turn a
 * category, a wave shape id or an oscillator number into a picture, and a sound number into its
 * category or whether it can play reversed. Each picture lookup checks its index against its table
 * and returns a null image outside it, so noCategory or a dismissed menu's 0 gives no picture.
 */
#include "ZarvoOscTables.h"
#include "ZarvoPicture.h"
#include "zarvo_pictures.h"

#include <algorithm>

namespace ZarvoOscTables
{
namespace
{
// One embedded image, named by its data and the address of its size; a null data pointer marks a
// slot with no picture, and load then never reads size.
struct Picture
{
    const char* data;
    const int* size;

    juce::Image load() const
    {
        if (data == nullptr)
            return {};
        return ZarvoPicture::load (data, *size);
    }
};

#define ZARVO_PICTURE(name) Picture { BinaryData::name##_png, &BinaryData::name##_pngSize }

const std::array<Picture, categoryCount> categoryPictures { {
    ZARVO_PICTURE (OscKickIcon),
    ZARVO_PICTURE (OscSnareIcon),
    ZARVO_PICTURE (OscClapIcon),
    ZARVO_PICTURE (OscHiHatIcon),
    ZARVO_PICTURE (OscCymbalIcon),
    ZARVO_PICTURE (OscTomIcon),
    ZARVO_PICTURE (OscPercussionIcon),
    ZARVO_PICTURE (OscVoiceIcon),
    Picture { nullptr, nullptr },   // basic synth: the oscillator tabs take its place
    ZARVO_PICTURE (OscSynthBassIcon),
    ZARVO_PICTURE (OscSynthFXIcon),
    ZARVO_PICTURE (OscSynthHitIcon),
    ZARVO_PICTURE (OscInstrtmentBasicIcon),
    ZARVO_PICTURE (OscInstrumentHitIcon),
    ZARVO_PICTURE (OscUserPCM),
} };

// By wave shape id - 1.
const std::array<Picture, waveShapeCount> waveShapePictures { {
    ZARVO_PICTURE (BsicSynthSaw),
    ZARVO_PICTURE (BsicSynthSquare),
    ZARVO_PICTURE (BsicSynthPulse),
    ZARVO_PICTURE (BsicSynthSine),
    ZARVO_PICTURE (BsicSynthTriangle),
    ZARVO_PICTURE (BsicSynthOffIcon),
    ZARVO_PICTURE (BsicSynthRingIcon),
    ZARVO_PICTURE (BsicSynthFMIcon),
    ZARVO_PICTURE (BsicSynthSyncIcon),
} };

const std::array<Picture, 3> tabPictures { {
    ZARVO_PICTURE (BsicSynthOscOne),
    ZARVO_PICTURE (BsicSynthOscTwo),
    ZARVO_PICTURE (BsicSynthOscThree),
} };

#undef ZARVO_PICTURE
} // namespace

// Scans the categories in order and returns the first whose half-open range holds the sound: 80
// falls in Clap (70 to 93), while 538, "Off", is in none and gives noCategory.
int soundCategoryOf (int sound) noexcept
{
    for (int c = 0; c < categoryCount; ++c)
    {
        const auto& range = soundCategoryRanges[(size_t) c];
        if (sound >= range.first && sound < range.first + range.count)
            return c;
    }
    return noCategory;
}

bool isReversible (int sound) noexcept
{
    // binary_search relies on nonReversibleSounds being ascending; any unlisted sound, audio files
    // included, counts as reversible.
    return ! std::binary_search (nonReversibleSounds.begin(), nonReversibleSounds.end(), sound);
}

juce::Image categoryPicture (int category)
{
    if (category < 0 || category >= categoryCount)
        return {};
    return categoryPictures[(size_t) category].load();
}

juce::Image waveShapePicture (int id)
{
    if (id < 1 || id > waveShapeCount)
        return {};
    // Ids start at 1, so id 4 (Sine) reads slot 3.
    return waveShapePictures[(size_t) (id - 1)].load();
}

juce::Image oscillatorTabPicture (int oscillator)
{
    if (oscillator < 0 || oscillator >= (int) tabPictures.size())
        return {};
    return tabPictures[(size_t) oscillator].load();
}
} // namespace ZarvoOscTables
