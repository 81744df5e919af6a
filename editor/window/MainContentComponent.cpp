#include "MainContentComponent.h"
#include "Zarvo.h"
#include "zarvo_pictures.h"

MainContentComponent::MainContentComponent()
{
    // Asking for the device object here brings it up, and with it the port scan and connection.
    Zarvo::getInstance().addChangeListener (this);
    setSize (1149, 700);
}

MainContentComponent::~MainContentComponent() { Zarvo::getInstance().removeChangeListener (this); }

void MainContentComponent::paint (juce::Graphics& g)
{
    // The picture is twice the window's size. Fetched from the cache at every paint: the cache,
    // not this component, decides how long the decoded picture stays.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);
    if (background.isNull())
        return;
    g.addTransform (juce::AffineTransform::scale (0.5f));
    g.drawImageAt (background, 0, 0);
}

void MainContentComponent::changeListenerCallback (juce::ChangeBroadcaster*) {}
