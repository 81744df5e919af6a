#include "ZarvoADSRComponent.h"

ZarvoADSRComponent::ZarvoADSRComponent() = default;

void ZarvoADSRComponent::store (float& field, float value)
{
    // Written so that NaN is ignored too.
    if (! (value >= 0.0f && value <= 1.0f))
        return;
    field = value;
    repaint();
}

void ZarvoADSRComponent::setAttack (float value) { store (attack, value); }
void ZarvoADSRComponent::setSustain (float value) { store (sustain, value); }
void ZarvoADSRComponent::setDecayRelease (float value) { store (decayRelease, value); }

void ZarvoADSRComponent::setCurveColour (juce::Colour colour)
{
    curveColour = colour;
    repaint();
}

void ZarvoADSRComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The attack takes at most a third of the width; decay and release share what is left.
    const float a = w / 3.0f * attack;
    const float d = (w - a - 6.0f) * decayRelease * 0.5f;
    const float s = (1.0f - sustain) * h;

    g.setColour (juce::Colour (markerColour));
    for (const float x : { 0.0f, a, a + d, w - d, w })
        g.drawLine (x, 0.0f, x, h, 1.0f);

    g.setColour (curveColour);
    g.drawLine (0.0f, h, a, 0.0f, 2.0f);
    g.drawLine (a, 0.0f, a + d, s, 2.0f);
    g.drawLine (a + d, s, w - d, s, 2.0f);
    g.drawLine (w - d, s, w, h, 2.0f);
}
