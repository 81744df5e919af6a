#include "ZarvoDrawAhead.h"

namespace
{
// Stands in for an opaque component in its first frame: the picture drawn ahead, with what
// changed since drawn over it. Removes itself once that frame is drawn.
class FirstFrame final : public juce::CachedComponentImage
{
public:
    FirstFrame (juce::Component& c, juce::Image p) : owner (c), picture (std::move (p)) {}

    void finishedAt (int rows) { drawnRows = rows; }

    void paint (juce::Graphics& g) override
    {
        const bool whole = drawnRows >= owner.getHeight();
        if (whole)
        {
            g.drawImageAt (picture, 0, 0);
            if (! changed.isEmpty())
            {
                juce::Graphics::ScopedSaveState state (g);
                if (g.reduceClipRegion (changed))
                    owner.paintEntireComponent (g, false);
            }
        }
        else
        {
            owner.paintEntireComponent (g, false);
        }
        if (whole)
        {
            // Not from inside this call: the component owns this object.
            juce::MessageManager::callAsync ([c = juce::Component::SafePointer<juce::Component> (&owner)] {
                if (c != nullptr)
                    c->setCachedComponentImage (nullptr);
            });
        }
    }

    bool invalidateAll() override
    {
        changed = owner.getLocalBounds();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        changed.add (area);
        return true;
    }

    void releaseResources() override {}

private:
    juce::Component& owner;
    const juce::Image picture;
    juce::RectangleList<int> changed;
    int drawnRows = 0;
};

// Draws the rows from top on, one band per message, into the whole picture when it is kept,
// otherwise into a scratch band.
void drawBandsFrom (int top, int bandRows, juce::Component::SafePointer<juce::Component> component, juce::Image target,
                    bool whole, float scale)
{
    juce::MessageManager::callAsync ([=]() mutable {
        if (component == nullptr)
            return;
        {
            juce::Graphics g (target);
            if (whole)
                g.reduceClipRegion (0, top, target.getWidth(), bandRows);
            g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, whole ? 0.0f : (float) -top));
            component->paintEntireComponent (g, true);
        }
        const int next = top + bandRows;
        if ((float) next < (float) component->getHeight() * scale)
            drawBandsFrom (next, bandRows, component, target, whole, scale);
        else if (auto* firstFrame = dynamic_cast<FirstFrame*> (component->getCachedComponentImage()))
            firstFrame->finishedAt (next);
    });
}
} // namespace

void drawAhead (juce::Component& component)
{
    const auto* peer = component.getPeer();
    const float scale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
    const auto area = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (area.isEmpty())
        return;

    constexpr int bandRows = 100;
    // An opaque component drawn at the window's own scale keeps the whole picture for its first
    // frame, which then only copies it: every pixel of it is its own. Otherwise the drawing goes
    // into a scratch band in the format the window's frames are drawn in, so that the same
    // drawing code runs.
    if (component.isOpaque() && juce::approximatelyEqual (scale, 1.0f) && component.getCachedComponentImage() == nullptr)
    {
        const juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        component.setCachedComponentImage (new FirstFrame (component, picture));
        drawBandsFrom (0, bandRows, &component, picture, true, scale);
        return;
    }
    drawBandsFrom (0, bandRows, &component,
                   juce::Image (juce::Image::ARGB, area.getWidth(), juce::jmin (bandRows, area.getHeight()), false,
                                juce::SoftwareImageType()),
                   false, scale);
}
