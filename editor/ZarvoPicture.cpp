/*
 * Loads embedded PNG pictures lazily: load checks the signature and the IHDR chunk, reads width
 * and height from it, and caches an Image whose pixel data is a DecodedOnFirstUse. That pixel data
 * decodes the PNG the first time a bitmap, a copy or a drawing context is asked of it, and hands
 * every later request to the decoded image. isDecoded looks into the pixel data to tell whether
 * that has happened yet.
 */
#include "ZarvoPicture.h"

#include <cstring>

namespace
{
// Pixel data whose size comes from the PNG header and whose pixels come from decoding the PNG the
// first time anything reads or draws them.
class DecodedOnFirstUse : public juce::ImagePixelData
{
public:
    // Keeps only the pointer to the encoded bytes, so they must stay valid for as long as the
    // image may still be decoded.
    DecodedOnFirstUse (const char* d, int s, int w, int h) : ImagePixelData (juce::Image::ARGB, w, h), data (d), size (s) {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    ImagePixelData::Ptr clone() override
    {
        auto copy = decoded().createCopy();
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        decoded().getPixelData()->initialiseBitmapData (bitmap, x, y, mode);
    }

    bool isDecoded() const noexcept { return pixels.isValid(); }

private:
    const juce::Image& decoded()
    {
        if (pixels.isNull())
        {
            auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            // A decode that fails, or gives a size other than the header's, yields a transparent
            // image of the header's size; it is kept, so decoding is not tried again.
            pixels = image.getWidth() == width && image.getHeight() == height
                         ? image.convertedToFormat (juce::Image::ARGB)
                         : juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        }
        return pixels;
    }

    const char* data;
    int size;
    juce::Image pixels;
};

uint32_t bigEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*> (p);
    // Bytes 00 00 01 00 give 256.
    return ((uint32_t) b[0] << 24) | ((uint32_t) b[1] << 16) | ((uint32_t) b[2] << 8) | (uint32_t) b[3];
}
} // namespace

juce::Image ZarvoPicture::load (const char* data, int size)
{
    // The signature, then the IHDR chunk: its length, its name, width and height.
    if (data == nullptr || size < 24 || std::memcmp (data, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp (data + 12, "IHDR", 4) != 0)
        return {};
    const auto w = bigEndian32 (data + 16), h = bigEndian32 (data + 20);
    // Zero sizes and sides over 16384 are refused before anything is cached.
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        return {};

    // The cache knows embedded data by its address, as ImageCache::getFromMemory does.
    const auto hash = (juce::int64) (juce::pointer_sized_int) data;
    // Later loads of the same address return the cached image rather than a new one.
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isNull())
    {
        image = juce::Image (new DecodedOnFirstUse (data, size, (int) w, (int) h));
        juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}

bool ZarvoPicture::isDecoded (const juce::Image& image)
{
    const auto* lazy = dynamic_cast<const DecodedOnFirstUse*> (image.getPixelData());
    // Images not made by load count as decoded once they are valid; a null image never does.
    return image.isValid() && (lazy == nullptr || lazy->isDecoded());
}
