// Paints every picture the program carries and writes them as PNG files into the directory
// given on the command line. Runs at build time; the build embeds the files it writes.

#include "GreyAlphaPngWriter.h"
#include "PainterFont.h"
#include "PictureRecipe.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <vector>

namespace
{

using namespace zarvo::art;

juce::Image paintPicture (const PictureRecipe& recipe)
{
    juce::Image image (juce::Image::ARGB, recipe.width, recipe.height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    recipe.paint (g, recipe);
    return image;
}

bool encode (const PictureRecipe& recipe, const juce::Image& image, juce::MemoryOutputStream& out)
{
    if (recipe.format == PixelFormat::grey)
        return GreyAlphaPngWriter::write (image, out);

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

// The first frame shows the main background at its shown size: its pixels at that size, as the
// program lays them out in memory, spare the program decoding and scaling the large picture. They
// are made from the picture as the program decodes it and scaled as the program would (over the
// picture's top-right colour, opaque), so the window looks the same either way. The layout is
// ZarvoBackgroundPicture::ShownPixels: "ZVPX", width, height (32-bit little-endian), then the
// rows of juce::PixelRGB.
const char* const shownSizeCopies[] = { "Background" };

bool writeShownPixels (const PictureRecipe& recipe, const juce::MemoryOutputStream& encoded, const juce::File& directory)
{
    const auto decoded = juce::ImageFileFormat::loadFrom (encoded.getData(), encoded.getDataSize());
    if (decoded.isNull())
        return false;
    juce::Image shown (juce::Image::RGB, recipe.width / 2, recipe.height / 2, false, juce::SoftwareImageType());
    {
        juce::Graphics g (shown);
        g.fillAll (decoded.getPixelAt (decoded.getWidth() - 1, 0));
        g.addTransform (juce::AffineTransform::scale (0.5f));
        g.drawImageAt (decoded, 0, 0);
    }

    juce::MemoryOutputStream data;
    data.write ("ZVPX", 4);
    data.writeInt (shown.getWidth());    // little-endian
    data.writeInt (shown.getHeight());
    const juce::Image::BitmapData pixels (shown, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < shown.getHeight(); ++y)
        data.write (pixels.getLinePointer (y), (size_t) shown.getWidth() * sizeof (juce::PixelRGB));
    return directory.getChildFile (juce::String (recipe.name) + "AtShownSize.pixels").replaceWithData (data.getData(), data.getDataSize());
}

int run (const juce::File& directory)
{
    if (! PainterFont::load())
    {
        std::fprintf (stderr, "zarvo_painter: the embedded font does not load\n");
        return 1;
    }

    if (! directory.createDirectory())
    {
        std::fprintf (stderr, "zarvo_painter: cannot create %s\n", directory.getFullPathName().toRawUTF8());
        return 1;
    }

    std::vector<juce::Image> images;
    images.reserve (pictureCount);

    const double paintStart = juce::Time::getMillisecondCounterHiRes();
    for (std::size_t i = 0; i < pictureCount; ++i)
        images.push_back (paintPicture (pictureTable[i]));
    const double paintMs = juce::Time::getMillisecondCounterHiRes() - paintStart;

    const double writeStart = juce::Time::getMillisecondCounterHiRes();
    for (std::size_t i = 0; i < pictureCount; ++i)
    {
        const auto& recipe = pictureTable[i];
        juce::MemoryOutputStream data;
        const auto file = directory.getChildFile (juce::String (recipe.name) + ".png");
        if (! encode (recipe, images[i], data) || ! file.replaceWithData (data.getData(), data.getDataSize()))
        {
            std::fprintf (stderr, "zarvo_painter: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        for (const char* name : shownSizeCopies)
            if (juce::String (name) == recipe.name && ! writeShownPixels (recipe, data, directory))
            {
                std::fprintf (stderr, "zarvo_painter: cannot write the shown-size copy of %s\n", recipe.name);
                return 1;
            }
    }
    const double writeMs = juce::Time::getMillisecondCounterHiRes() - writeStart;

    std::printf ("painted %d pictures in %.1f ms\n", (int) pictureCount, paintMs);
    std::printf ("encoded and wrote them in %.1f ms\n", writeMs);
    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: zarvo_painter <output directory>\n");
        return 2;
    }

    juce::MessageManager::getInstance();
    const int result = run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    PainterFont::release();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
