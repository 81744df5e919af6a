#include "ZarvoFreqSlider.h"

#include <locale>
#include <sstream>

// clang-format off
const std::array<float, 101> filterFrequencyTable {
    // Hz
    20, 22, 23, 25, 26, 28, 30, 33, 34, 37, 40, 43, 46, 49, 53, 56, 61, 64, 70, 73,
    80, 86, 91, 99, 104, 113, 120, 130, 137, 148, 161, 170, 184, 195, 211, 223, 242, 255, 277, 292,
    317, 344, 363, 394, 416, 451, 476, 516, 545, 591, 641, 677, 734, 775, 841, 887, 962,
    // kHz
    1.0f, 1.1f, 1.16f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.8f, 1.9f, 2.0f, 2.1f, 2.3f, 2.5f, 2.7f, 2.9f, 3.0f, 3.3f, 3.5f, 3.8f, 4.0f, 4.3f, 4.6f,
    5.0f, 5.4f, 5.7f, 6.2f, 6.6f, 7.1f, 7.5f, 8.2f, 8.6f, 9.3f, 10.1f, 10.7f, 11.6f, 12.3f, 13.3f, 14.0f, 15.2f, 16.1f, 17.4f, 18.4f, 20.0f,
};
// clang-format on

juce::String ZarvoFreqSlider::formatNumber (double value)
{
    // The stream's default format is %g with six digits; the classic locale keeps the point a point.
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << value;
    return text.str();
}

juce::String ZarvoFreqSlider::getTextFromValue (double value)
{
    // Written so that NaN fails both tests.
    if (! (value >= 0.0 && value <= 100.0))
        return {};
    const auto step = (size_t) value;
    const auto unit = value < firstKilohertzStep ? "Hz" : "kHz";
    return formatNumber ((double) filterFrequencyTable[step]) + unit;
}
