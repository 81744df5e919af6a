#pragma once

#include "ZarvoListener.h"
#include "ZarvoRespondenceMessage.h"

#include <atomic>
#include <functional>

// Receive-only messages for what the device reports on its own. Each listens for as long as it
// lives; its handler runs on the MIDI input thread and tells the device object, through the
// device object's own ZarvoListener operations.

// Play position: manufacturerId 00 70 63 13 lo hi.
class ZarvoPosition : public ZarvoMessage
{
public:
    explicit ZarvoPosition (ZarvoListener& deviceOwner);
    bool handleMessage (const juce::MidiMessage& message) override;
    std::atomic<uint16_t> position { 0 };

private:
    ZarvoListener& owner;
};

// The device's current pattern: manufacturerId 00 70 63 1D lo hi.
class ZarvoCurrentPattern : public ZarvoMessage
{
public:
    explicit ZarvoCurrentPattern (ZarvoListener& deviceOwner);
    bool handleMessage (const juce::MidiMessage& message) override;

private:
    ZarvoListener& owner;
};

// Transport state: manufacturerId 00 70 63 14 value.
class ZarvoRecvTransport : public ZarvoMessage
{
public:
    explicit ZarvoRecvTransport (ZarvoListener& deviceOwner);
    bool handleMessage (const juce::MidiMessage& message) override;

private:
    ZarvoListener& owner;
};

// An instrument selected on the device: manufacturerId 00 70 63 12 index.
class ZarvoSelectInstrumentRecv : public ZarvoMessage
{
public:
    explicit ZarvoSelectInstrumentRecv (ZarvoListener& deviceOwner);
    bool handleMessage (const juce::MidiMessage& message) override;

private:
    ZarvoListener& owner;
};

// The device says goodbye: manufacturerId 00 70 63 19.
class ZarvoDisconnectRecv : public ZarvoMessage
{
public:
    explicit ZarvoDisconnectRecv (ZarvoListener& deviceOwner);
    bool handleMessage (const juce::MidiMessage& message) override;

private:
    ZarvoListener& owner;
};

// The device's active audio file list changed: manufacturerId 00 70 63 0C.
class ZarvoUpdateActiveAudioList : public ZarvoMessage
{
public:
    explicit ZarvoUpdateActiveAudioList (std::function<void()> onChanged);
    bool handleMessage (const juce::MidiMessage& message) override;

private:
    std::function<void()> changed;
};

// Every generic reply that no receiver claimed: the answers to edit commands and selections.
class ZarvoRespondenceListener : public ZarvoRespondenceMessage
{
public:
    ZarvoRespondenceListener() : ZarvoRespondenceMessage ({}, false) {}
};
