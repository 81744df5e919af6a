/*
 * Encodes an image through libpng as 8-bit grey with alpha. write first converts every pixel into
 * a packed two-byte buffer with a row-pointer table, then hands the rows to libpng. libpng sends
 * its output through writeToStream into the juce::OutputStream set as its I/O pointer.
 */
#include "GreyAlphaPngWriter.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace zarvo::art
{

namespace
{
    void writeToStream (png_structp png, png_bytep data, png_size_t length)
    {
        static_cast<juce::OutputStream*> (png_get_io_ptr (png))->write (data, length);
    }

    // There is nothing to flush, since each chunk goes straight to the stream.
    void flushStream (png_structp) {}
} // namespace

bool GreyAlphaPngWriter::write (const juce::Image& image, juce::OutputStream& out)
{
    const int width = image.getWidth();
    const int height = image.getHeight();

    // Unpremultiplied grey (luminance) and alpha, row by row, before libpng's setjmp.
    std::vector<png_byte> pixels ((size_t) width * (size_t) height * 2);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            auto* p = pixels.data() + ((size_t) y * (size_t) width + (size_t) x) * 2;
            p[0] = (png_byte) juce::roundToInt (colour.getPerceivedBrightness() * 255.0f);
            p[1] = colour.getAlpha();
        }
    }
    std::vector<png_bytep> rows ((size_t) height);
    for (int y = 0; y < height; ++y)
        rows[(size_t) y] = pixels.data() + (size_t) y * (size_t) width * 2;

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct (png);
    // A libpng error in any later call jumps back here with a nonzero value, so both structs are
    // destroyed and write returns false.
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }

    png_set_write_fn (png, &out, writeToStream, flushStream);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_GRAY_ALPHA,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    png_write_image (png, rows.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return true;
}

} // namespace zarvo::art
