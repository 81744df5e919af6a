/*
 * Converts between a box selection and its byte, id = byte + 1.
 */
#include "ZarvoStoredChoice.h"

void ZarvoStoredChoice::show (juce::ComboBox& box, uint8_t stored)
{
    const int id = stored + 1;
    if (box.indexOfItemId (id) >= 0)
        box.setSelectedId (id, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}

std::optional<uint8_t> ZarvoStoredChoice::storedValue (const juce::ComboBox& box)
{
    const int id = box.getSelectedId();
    // Ids 1 to 256 give bytes 0 to 255; id 0, no selection, gives nothing.
    if (id < 1 || id > 256)
        return std::nullopt;
    return (uint8_t) (id - 1);
}
