#pragma once

#include "DeviceTestSupport.h"
#include "ZarvoTestSeam.h"
#include "MainContentComponent.h"

#include <functional>
#include <memory>

// The main window's content on a device object of its own, connected to an emulated device.
class MainContentFixture : public EmulatedDeviceTest
{
protected:
    void SetUp() override
    {
        makeDevice();
        ASSERT_TRUE (connectionReaches (ConnectionState::Connected));
        content = std::make_unique<MainContentComponent> (*zarvo);
        pumpFor (50);
    }
    void TearDown() override
    {
        content.reset();
        EmulatedDeviceTest::TearDown();
    }

    PatternRecord deviceRecord()
    {
        return device->withMemory ([&] (ZarvoEmulatorMemory& m) { return m.patterns[zarvo->currentPattern]; });
    }

    // Lets the upload that a control started finish.
    bool settled() { return pumpUntil ([&] { return ! zarvo->isBusy(); }); }

    void choose (juce::ComboBox& box, int id)
    {
        box.setSelectedId (id, juce::dontSendNotification);
        content->comboBoxChanged (&box);
        ASSERT_TRUE (settled());
    }

    void move (ZarvoStepperSlider& stepper, double value)
    {
        stepper.slider.setValue (value, juce::dontSendNotification);
        content->sliderValueChanged (&stepper.slider);
        ASSERT_TRUE (settled());
    }

    // Loads the current pattern again from the device, as a change message would, and refreshes.
    void reload()
    {
        ASSERT_TRUE (ZarvoTestSeam (*zarvo).requestPattern (zarvo->currentPattern, true));
        content->refreshAll();
        pumpFor (20);
    }

    // Changes the data part of the device's current pattern.
    void changeDeviceData (const std::function<void (_DATA_PATTERN_BODY&)>& change)
    {
        device->withMemory ([&] (ZarvoEmulatorMemory& m) { change (m.patterns[m.currentPattern].data); return 0; });
    }

    std::unique_ptr<MainContentComponent> content;
};
