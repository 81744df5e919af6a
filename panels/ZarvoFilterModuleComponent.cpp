#include "ZarvoFilterModuleComponent.h"

#include <array>

namespace Offset = InstrumentEntryOffset;

namespace
{
// One step of a curve: move, line, quadratic (control, end) or cubic (two controls, end).
struct CurveStep
{
    char op;
    float x1, y1, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// A type's curve, shifted right by shiftBase + shiftPerLevel x frequency level.
struct Curve
{
    float shiftBase, shiftPerLevel;
    std::vector<CurveStep> steps;
};

// By item id - 1; "Off" (id 8) and no choice draw the flat line.
const std::array<Curve, 8> curves {
    // 12 dB LPF: -45 x (1 - l)
    Curve { -45.0f, 45.0f, { { 'M', 0, 9 }, { 'L', 45, 9 }, { 'Q', 81, 12.6f, 90, 36 } } },
    // 24 dB LPF: -58.5 x (1 - l)
    Curve { -58.5f, 58.5f, { { 'M', 0, 9 }, { 'L', 72, 9 }, { 'C', 76.5f, 10.8f, 85.5f, 19.8f, 90, 36 } } },
    // 12 dB BPF: (l - 0.5) x 45
    Curve { -22.5f, 45.0f,
            { { 'M', 0, 35 }, { 'L', 22.5f, 35 }, { 'Q', 27, 30.6f, 29.25f, 21.6f }, { 'Q', 31.5f, 12.6f, 36, 7.2f },
              { 'L', 54, 7.2f }, { 'Q', 58.5f, 12.6f, 60.75f, 21.6f }, { 'Q', 63, 30.6f, 67.5f, 35 }, { 'L', 90, 35 } } },
    // 24 dB BPF: (l - 0.5) x 45
    Curve { -22.5f, 45.0f,
            { { 'M', 0, 35 }, { 'L', 22.5f, 35 }, { 'Q', 24.75f, 30.6f, 27, 21.6f }, { 'Q', 29.25f, 12.6f, 31.5f, 7.2f },
              { 'L', 58.5f, 7.2f }, { 'Q', 60.75f, 12.6f, 63, 21.6f }, { 'Q', 65.25f, 30.6f, 67.5f, 35 }, { 'L', 90, 35 } } },
    // 12 dB HPF: 45 x l
    Curve { 0.0f, 45.0f, { { 'M', 90, 9 }, { 'L', 45, 9 }, { 'Q', 9, 12.6f, 0, 36 } } },
    // 24 dB HPF: 58.5 x l
    Curve { 0.0f, 58.5f, { { 'M', 90, 9 }, { 'L', 18, 9 }, { 'C', 13.5f, 10.8f, 4.5f, 19.8f, 0, 36 } } },
    // Peaking: (l - 0.5) x 67.5
    Curve { -33.75f, 67.5f,
            { { 'M', 0, 35 }, { 'L', 36, 35 }, { 'Q', 38.25f, 30.6f, 40.5f, 21.6f }, { 'Q', 45, 0, 49.5f, 21.6f },
              { 'Q', 51.75f, 30.6f, 54, 35 }, { 'L', 90, 35 } } },
    // Off
    Curve { 0.0f, 0.0f, { { 'M', 0, 18 }, { 'L', 90, 18 } } },
};
} // namespace

ZarvoFilterModuleComponent::ZarvoFilterModuleComponent (Zarvo& d)
    : ZarvoSimpleModuleComponent (d, DataPart::Filter, "FILTER", { "FREQ", "RES", "LEVEL" }, 86, true)
{
    // "Off" is listed first.
    addTypeBox (typeBox, { 12, 64, 100, 20 },
                { { "Off", 8 }, { "12 dB LPF", 1 }, { "24 dB LPF", 2 }, { "12 dB BPF", 3 }, { "24 dB BPF", 4 },
                  { "12 dB HPF", 5 }, { "24 dB HPF", 6 }, { "Peaking", 7 } },
                Offset::filterType);
    addKnob (freqKnob, { 1, 102, 40, 40 }, 40, 0, 100, Offset::filterFrequency);
    // The low steps get more of the knob's travel.
    freqKnob.setSkewFactor (0.75, false);
    addKnob (resKnob, { 44, 102, 30, 40 }, 30, 0, 100, Offset::filterResonance);
    addKnob (levelKnob, { 82, 102, 30, 40 }, 30, 0, 100, Offset::filterLevel);
}

juce::Path ZarvoFilterModuleComponent::responsePath (int typeId, float level)
{
    const auto& curve = curves[typeId >= 1 && typeId <= (int) curves.size() ? (size_t) typeId - 1 : curves.size() - 1];
    juce::Path path;
    for (const auto& s : curve.steps)
    {
        switch (s.op)
        {
            case 'M': path.startNewSubPath (s.x1, s.y1); break;
            case 'L': path.lineTo (s.x1, s.y1); break;
            case 'Q': path.quadraticTo (s.x1, s.y1, s.x2, s.y2); break;
            default: path.cubicTo (s.x1, s.y1, s.x2, s.y2, s.x3, s.y3); break;
        }
    }
    path.applyTransform (juce::AffineTransform::translation (curve.shiftBase + curve.shiftPerLevel * level, 0.0f));
    return path;
}

void ZarvoFilterModuleComponent::sliderMoved (juce::Slider& slider)
{
    // The curve follows the frequency.
    if (&slider == &freqKnob)
        repaint();
}

void ZarvoFilterModuleComponent::paintContents (juce::Graphics& g)
{
    ZarvoSimpleModuleComponent::paintContents (g);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (curveBox());
    g.setOrigin (curveBox().getPosition());
    g.setColour (getColour());
    g.strokePath (responsePath (typeBox.getSelectedId(), (float) freqKnob.getValue() / 100.0f),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
