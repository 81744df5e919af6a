#include "DeviceSent.h"
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "ZarvoLedModuleComponent.h"
#include "ZarvoModModuleComponent.h"
#include "ZarvoModSettingsComponent.h"

#include <gtest/gtest.h>

// The colour picker and the modulation settings edit the instrument they were opened for: when
// the selection moves while one is open, it closes, and what is done in it before it closes
// writes and sends nothing.
namespace
{
// Shows its call-outs in call-out boxes inside a host component, as the program does on the
// desktop.
struct CallOutHost
{
    CallOutHost() { host.setSize (800, 600); }
    template <class Content>
    void show (std::unique_ptr<Content> c)
    {
        box.reset();
        content = std::move (c);
        box = std::make_unique<juce::CallOutBox> (*content, juce::Rectangle<int> (10, 10, 20, 20), &host);
    }
    bool isOpen() const { return box != nullptr && box->isVisible(); }

    juce::Component host;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::CallOutBox> box;
};

struct HostedModPanel : ZarvoModModuleComponent
{
    using ZarvoModModuleComponent::ZarvoModModuleComponent;
    void showSettingsEditor (std::unique_ptr<ZarvoModSettingsComponent> editor) override { host.show (std::move (editor)); }
    ZarvoModSettingsComponent& editor() { return dynamic_cast<ZarvoModSettingsComponent&> (*host.content); }
    CallOutHost host;
};

struct HostedLedPanel : ZarvoLedModuleComponent, ZarvoLedModuleComponent::Listener
{
    explicit HostedLedPanel (Zarvo& d) : ZarvoLedModuleComponent (d) { addListener (this); }
    ~HostedLedPanel() override { removeListener (this); }
    void showPicker (std::unique_ptr<ZarvoColorPickerComponent> picker) override { host.show (std::move (picker)); }
    void ledColourChanged (int index) override { told.push_back (index); }
    ZarvoColorPickerComponent& picker() { return dynamic_cast<ZarvoColorPickerComponent&> (*host.content); }
    CallOutHost host;
    std::vector<int> told;
};

// A click on a swatch, and its change message delivered.
void pick (ZarvoColorPickerComponent& picker, int swatch)
{
    const juce::Point<float> at (6.0f + 24.0f * (float) (swatch % 8) + 9.0f, 6.0f + 24.0f * (float) (swatch / 8) + 9.0f);
    const auto now = juce::Time::getCurrentTime();
    picker.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &picker, &picker, now, at, now, 1, false));
    picker.dispatchPendingMessages();
}

constexpr uint8_t openedFor = 2, selectedLater = 9;

// The panels on the device object connected to the emulated device, with the main window's two
// parts in this: a selection the device reports, which the device object has put in the record,
// and every change message refresh the panels.
struct CallOuts : PanelsOnDevice, ZarvoListener, juce::ChangeListener
{
    void makePanels() override
    {
        deviceSends ([] (_DATA_PATTERN_BODY& d) {
            d.selectedInstrument = openedFor;
            d.instruments[openedFor].modulationSources[1].set (1);   // LFO1
        });
        mod = std::make_unique<HostedModPanel> (*zarvo, 1);
        led = std::make_unique<HostedLedPanel> (*zarvo);
        mod->updateFromDevice();
        zarvo->addListener (this);
        zarvo->addChangeListener (this);
    }
    void dropPanels() override
    {
        zarvo->removeChangeListener (this);
        zarvo->removeListener (this);
        mod.reset();
        led.reset();
    }

    void instrumentSelected (uint8_t) override
    {
        juce::MessageManager::callAsync ([this] { refresh(); });
    }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    void refresh()
    {
        mod->updateFromDevice();
        led->updateFromDevice();
    }

    std::unique_ptr<HostedModPanel> mod;
    std::unique_ptr<HostedLedPanel> led;
};
} // namespace

TEST_F (CallOuts, TheModulationSettingsCloseWhenTheDeviceSelectsAnotherInstrumentAndEditNothingOnTheWay)
{
    mod->buttonClicked (&mod->getEditButton());
    ASSERT_TRUE (mod->host.isOpen());
    auto& depth = mod->editor().getKnob (1);

    // Selected on the ring while the editor is open; before the refresh arrives, the depth is
    // moved.
    const auto before = data();
    const int uploadsBefore = uploads();
    zarvo->selectInstrument (selectedLater);
    depth.setValue (-40, juce::sendNotificationSync);
    auto expected = before;
    expected.selectedInstrument = selectedLater;
    EXPECT_EQ (changedOffsets (expected, data()), std::vector<size_t> {}) << "no depth written anywhere";
    EXPECT_TRUE (pumpUntil ([&] { return ! mod->host.isOpen(); })) << "the editor closes";
    ASSERT_TRUE (atRest());
    EXPECT_EQ (uploads(), uploadsBefore);

    // The whole way: the device reports the selection, the refresh closes an editor opened then.
    zarvo->selectInstrument (openedFor);
    ASSERT_TRUE (atRest());
    mod->updateFromDevice();
    mod->buttonClicked (&mod->getEditButton());
    ASSERT_TRUE (mod->host.isOpen());
    device->reportInstrumentSelected (selectedLater);
    EXPECT_TRUE (pumpUntil ([&] { return ! mod->host.isOpen(); }));
    EXPECT_EQ (zarvo->selectedInstrument(), selectedLater);
}

TEST_F (CallOuts, TheColourPickerClosesWhenTheDeviceSelectsAnotherInstrumentAndPicksNothingOnTheWay)
{
    deviceSends ([] (_DATA_PATTERN_BODY& d) {
        d.ledColour[openedFor] = 96 + 3;
        d.ledColour[selectedLater] = 96 + 7;
    });
    led->buttonClicked (&led->getColourButton());
    ASSERT_TRUE (led->host.isOpen());
    ASSERT_EQ (led->picker().getSelectedIndex(), 3);

    const auto before = data();
    const int uploadsBefore = uploads();
    zarvo->selectInstrument (selectedLater);
    pick (led->picker(), 7);   // would clear instrument 9's colour, the framed swatch being 7
    auto expected = before;
    expected.selectedInstrument = selectedLater;
    EXPECT_EQ (changedOffsets (expected, data()), std::vector<size_t> {});
    EXPECT_TRUE (led->told.empty()) << "the ring is not told either";
    EXPECT_TRUE (pumpUntil ([&] { return ! led->host.isOpen(); }));
    ASSERT_TRUE (atRest());
    EXPECT_EQ (uploads(), uploadsBefore);

    zarvo->selectInstrument (openedFor);
    ASSERT_TRUE (atRest());
    led->buttonClicked (&led->getColourButton());
    ASSERT_TRUE (led->host.isOpen());
    device->reportInstrumentSelected (selectedLater);
    EXPECT_TRUE (pumpUntil ([&] { return ! led->host.isOpen(); }));

    // While the selection stays, the picker goes on picking.
    led->buttonClicked (&led->getColourButton());
    pick (led->picker(), 5);
    EXPECT_EQ (data().ledColour[selectedLater], 96 + 5);
    EXPECT_EQ (led->told, std::vector<int> { 5 });
    EXPECT_TRUE (led->host.isOpen());
}

//==============================================================================
// Both call-outs open inside the window of the button they point at, drawn over its neighbours:
// a call-out in a desktop window of its own shows as a black box wherever no compositor blends
// it. Outside its rounded body the box lets the window show through, only shaded a little.
namespace
{
struct LightWindow : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

struct CallOutsInTheirWindow : PanelsOnDevice
{
    void makePanels() override
    {
        const auto selected = zarvo->selectedInstrument();
        deviceSent (*zarvo, 0, [selected] (PatternRecord& r) { r.data.instruments[selected].modulationSources[1].set (1); });   // LFO1
        window.setSize (700, 500);
        mod = std::make_unique<ZarvoModModuleComponent> (*zarvo, 1);
        led = std::make_unique<ZarvoLedModuleComponent> (*zarvo);
        mod->setBounds (300, 300, 75, 43);
        led->setBounds (500, 100, 97, 52);
        window.addAndMakeVisible (*mod);
        window.addAndMakeVisible (*led);
        mod->updateFromDevice();
        led->updateFromDevice();
    }
    void dropPanels() override
    {
        for (auto* box : boxes())
            box->dismiss();
        pumpUntil ([&] { return boxes().empty(); });
        mod.reset();
        led.reset();
    }

    std::vector<juce::CallOutBox*> boxes()
    {
        std::vector<juce::CallOutBox*> found;
        for (auto* child : window.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                found.push_back (box);
        return found;
    }

    LightWindow window;
    std::unique_ptr<ZarvoModModuleComponent> mod;
    std::unique_ptr<ZarvoLedModuleComponent> led;
};
} // namespace

TEST_F (CallOutsInTheirWindow, TheColourPickerAndTheModulationSettingsHideNothingBesideTheirBody)
{
    struct Case
    {
        const char* callOut;
        std::function<void()> open;
        juce::Component& button;
    } cases[] = {
        { "colour picker", [&] { led->buttonClicked (&led->getColourButton()); }, led->getColourButton() },
        { "modulation settings", [&] { mod->buttonClicked (&mod->getEditButton()); }, mod->getEditButton() },
    };
    for (auto& k : cases)
    {
        SCOPED_TRACE (k.callOut);
        ASSERT_TRUE (k.button.isVisible());
        k.open();
        const auto open = boxes();
        ASSERT_EQ (open.size(), 1u) << "the box is part of the window";
        auto& box = *open.front();
        EXPECT_TRUE (box.isVisible());
        EXPECT_FALSE (box.isOnDesktop());
        const auto button = window.getLocalArea (&k.button, k.button.getLocalBounds());
        EXPECT_TRUE (box.getBounds().expanded (2).intersects (button) || box.getBounds().contains (button.getCentre()))
            << "it points at its button";

        // The corners of the box lie outside its rounded body: the window shows there.
        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        const auto b = box.getBounds();
        for (auto corner : { b.getTopLeft(), b.getTopRight().translated (-1, 0), b.getBottomLeft().translated (0, -1),
                             b.getBottomRight().translated (-1, -1) })
            EXPECT_GT (image.getPixelAt (corner.x, corner.y).getBrightness(), 0.8f) << corner.toString();
        box.dismiss();
        ASSERT_TRUE (pumpUntil ([&] { return boxes().empty(); }));
    }
}
