#include "ArtColours.h"
#include "ArtKit.h"
#include "BackgroundArt.h"
#include "BackgroundKit.h"
#include "MainLayout.h"

#include <iterator>

namespace zarvo::art
{

void mainBackground (juce::Graphics& g, const PictureRecipe& recipe)
{
    using namespace zarvo::layout;
    constexpr std::size_t count = std::size (mainLayout);

    g.setColour (juce::Colour (colours::windowFill));
    g.fillRect (recipe.shownArea());

    // A divider between the pattern's header and the rest of the window, showing between the backdrops.
    g.setColour (juce::Colour (colours::backdropEdge));
    g.fillRect (16.0f, 68.0f, recipe.shownWidth() - 32.0f, 1.0f);

    drawBackdrops (g, mainLayout, count, 7.0f);

    // The ring sits on a disc of its own.
    const auto ring = toFloat (find (mainLayout, "ring")).expanded (6.0f);
    g.setColour (juce::Colour (colours::backdropFill));
    g.fillEllipse (ring);
    g.setColour (juce::Colour (colours::backdropEdge));
    g.drawEllipse (ring, 1.0f);

    drawCaptionsAndFrames (g, mainLayout, count);

    for (const auto& mark : mainMarks)
    {
        if (mark.id == "logo")
        {
            drawLogo (g, mark);
            continue;
        }
        g.setColour (juce::Colour (colours::caption));
        drawText (g, juce::String (mark.text.data(), mark.text.size()),
                  { (float) mark.x, (float) mark.y, (float) mark.w, (float) mark.h }, captionHeight,
                  juce::Justification::centred);
    }
}

} // namespace zarvo::art
