/*
 * Prepares and draws the background picture. draw works out the area's size in physical pixels and
 * calls prepare only when that size changes. When ShownPixels::read accepts the carried pixels at
 * exactly that size, prepare wraps them without copying. Otherwise it decodes the double-size PNG
 * and scales it into an opaque RGB image. CarriedPixels lets the carried bytes serve as image data
 * and copies them only on the first write request.
 */
#include "ZarvoBackgroundPicture.h"

#include <cstring>

namespace
{
// An RGB image whose pixels stay where the program carries them: showing it decodes and copies
// nothing, and its memory is the program's own read-only data. The first write makes a copy.
class CarriedPixels : public juce::ImagePixelData
{
public:
    // Rows are packed with no padding, so a row is width times the pixel size, as the ShownPixels
    // layout requires.
    CarriedPixels (const uint8_t* rows, int w, int h)
        : ImagePixelData (juce::Image::RGB, w, h), pixels (rows), lineStride (w * pixelStride)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    // The clone copies the pixels into its own vector, so it never shares the carried bytes.
    ImagePixelData::Ptr clone() override { return new CarriedPixels (*this); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // The first write request copies all height x lineStride bytes into owned and points
        // pixels at the copy; later requests find owned filled and reuse it, while read-only
        // access keeps the carried bytes.
        if (mode != juce::Image::BitmapData::readOnly && owned.empty())
        {
            owned.assign (pixels, pixels + (size_t) (height * lineStride));
            pixels = owned.data();
        }
        // If pixelStride is 3, then in a 10-pixel-wide image the point (2, 1) starts at 2 x 3 + 1
        // x 30 = 36 bytes, and size counts the bytes from there to the end.
        const auto offset = (size_t) x * pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = const_cast<uint8_t*> (pixels) + offset;
        bitmap.size = (size_t) (height * lineStride) - offset;
        bitmap.pixelFormat = juce::Image::RGB;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

private:
    CarriedPixels (const CarriedPixels& other)
        : ImagePixelData (juce::Image::RGB, other.width, other.height), owned (other.pixels, other.pixels + (size_t) (other.height * other.lineStride)),
          pixels (owned.data()), lineStride (other.lineStride)
    {
    }

    static constexpr int pixelStride = (int) sizeof (juce::PixelRGB);
    std::vector<uint8_t> owned;
    const uint8_t* pixels;
    int lineStride;
};

// Builds the number byte by byte, so the result does not depend on the host's byte order.
uint32_t littleEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*> (p);
    return (uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24);
}
} // namespace

bool ZarvoBackgroundPicture::ShownPixels::read (Resource r, int& width, int& height, const uint8_t*& rows)
{
    // Rejects missing data, data shorter than the 12-byte header, or a wrong tag.
    if (r.data == nullptr || r.size < headerSize || std::memcmp (r.data, "ZVPX", 4) != 0)
        return false;
    const auto w = littleEndian32 (r.data + 4), h = littleEndian32 (r.data + 8);
    // The size must match exactly: 12 header bytes plus width x height pixels. The 16384 limit
    // keeps width x height x 3 within an int for the int strides used later. Example: a 2x2
    // picture with 3-byte pixels must be exactly 24 bytes.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || (uint64_t) r.size != headerSize + (uint64_t) w * h * sizeof (juce::PixelRGB))
        return false;
    width = (int) w;
    height = (int) h;
    rows = reinterpret_cast<const uint8_t*> (r.data + headerSize);
    return true;
}

ZarvoBackgroundPicture::ZarvoBackgroundPicture (Resource twiceShownSizePng, Resource shownPixels)
    : twice (twiceShownSizePng), shown (shownPixels)
{
}

bool ZarvoBackgroundPicture::draw (juce::Graphics& g, juce::Rectangle<int> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Point<int> physical (juce::roundToInt ((float) area.getWidth() * scale),
                                     juce::roundToInt ((float) area.getHeight() * scale));
    // preparedFor is set even when prepare fails, so a failing decode is retried only when the
    // physical size changes, not on every paint.
    if (physical != preparedFor)
    {
        prepared = {};   // the old size goes before the new one is made
        prepared = prepare (physical.x, physical.y, scale);
        preparedFor = physical;
    }
    if (prepared.isNull())
        return false;

    // At a scale of 1 the image is copied as it is. Otherwise it is drawn shrunk by area over
    // physical size: a 400x300 area at scale 2 prepares 800x600 and draws it at 0.5.
    if (physical == juce::Point<int> (area.getWidth(), area.getHeight()))
        g.drawImageAt (prepared, area.getX(), area.getY());
    else
        g.drawImageTransformed (prepared, juce::AffineTransform::scale ((float) area.getWidth() / (float) physical.x,
                                                                        (float) area.getHeight() / (float) physical.y)
                                              .translated ((float) area.getX(), (float) area.getY()));
    return true;
}

juce::Image ZarvoBackgroundPicture::prepare (int width, int height, float physicalScale) const
{
    // An empty area prepares a null image, and draw then returns false.
    if (width < 1 || height < 1)
        return {};

    int shownWidth = 0, shownHeight = 0;
    const uint8_t* rows = nullptr;
    // The carried pixels serve only when their size equals the physical size exactly, so only at
    // one display scale.
    if (ShownPixels::read (shown, shownWidth, shownHeight, rows) && shownWidth == width && shownHeight == height)
        return juce::Image (new CarriedPixels (rows, width, height));

    // Decoded outside the image cache: nothing else keeps the large picture once it is scaled.
    const auto source = juce::ImageFileFormat::loadFrom (twice.data, (size_t) twice.size);
    if (source.isNull())
        return {};

    // Opaque, so that drawing it is a copy of rows without blending.
    juce::Image result (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Graphics g (result);
    g.fillAll (source.getPixelAt (source.getWidth() - 1, 0));
    // The source is twice the shown size, so 0.5 x physicalScale maps it to physical pixels: an
    // 800-pixel-wide source draws 400 wide at scale 1 and 800 wide at scale 2.
    g.addTransform (juce::AffineTransform::scale (0.5f * physicalScale));
    g.drawImageAt (source, 0, 0);
    return result;
}
