#include "ZarvoCallOutTarget.h"
#include "ZarvoBinding.h"

ZarvoCallOutTarget ZarvoCallOutTarget::ofSelection (Zarvo& device)
{
    auto lock = device.lockStore();
    const auto* data = ZarvoBinding::currentData (device);
    if (data == nullptr)
        return {};
    return { (int) device.currentPattern.load(), ZarvoBinding::selectedInstrumentOf (*data) };
}

bool ZarvoCallOutTarget::selectionMoved (Zarvo& device) const
{
    const auto now = ofSelection (device);
    return now.pattern >= 0 && (now.pattern != pattern || now.instrument != instrument);
}

void ZarvoCallOutTarget::close (juce::Component& content)
{
    if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
