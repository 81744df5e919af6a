/*
 * Checks every plain control of every panel against the emulated device, plus a second case with
 * no pattern loaded. AllPanels builds one of each panel on a single Zarvo, and the PanelBindings
 * fixture prepares the record before building them. rowsOf pairs each control with its field's
 * offset, width, stored value and announced part. The main test operates each row in turn: it
 * checks the data part, waits for one upload, then refreshes. The second test repeats the moves on
 * a Zarvo that never received pattern 0 and expects the record to stay all zeros.
 */
#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "ZarvoAccelModuleComponent.h"
#include "ZarvoAccessModuleComponent.h"
#include "ZarvoAmpModuleComponent.h"
#include "ZarvoArpModuleComponent.h"
#include "ZarvoEffectModuleComponent.h"
#include "ZarvoFilterModuleComponent.h"
#include "ZarvoInsertModuleComponent.h"
#include "ZarvoLedModuleComponent.h"
#include "ZarvoModModuleComponent.h"
#include "ZarvoModSettingsComponent.h"
#include "ZarvoNoiseModuleComponent.h"
#include "ZarvoOscModuleComponent.h"
#include "ZarvoOutputModuleComponent.h"
#include "ZarvoScaleModuleComponent.h"
#include "ZarvoSysex.h"

#include <gtest/gtest.h>
#include <cstring>

// Every plain control of every panel, against the emulated device: moving it writes its field,
// and nothing else, with its encoding, and uploads the part it belongs to; a refresh then shows
// the field again without sending anything.
namespace
{
namespace Offset = InstrumentEntryOffset;

// One instance of each panel on the same Zarvo, so a row can reach any control through a single
// object.
struct AllPanels
{
    // Members are built in declaration order, so keyboardState exists before scale receives a
    // reference to it.
    explicit AllPanels (Zarvo& z)
        : noise (z), filter (z), amp (z), output (z), effect (z), scale (z, keyboardState), accel (z), access (z), led (z),
          arp (z), mod (z, 1), osc (z), insert (z), zarvo (z)
    {
    }

    // The settings of modulation slot 1 for LFO1, opened anew.
    ZarvoModSettingsComponent& lfoSettings()
    {
        // Each call destroys the previous settings component and builds a new one; the settings
        // rows dereference `settings` when called, so they always reach the newest one.
        settings = std::make_unique<ZarvoModSettingsComponent> (zarvo, 1, 2);
        return *settings;
    }

    juce::MidiKeyboardState keyboardState;
    ZarvoNoiseModuleComponent noise;
    ZarvoFilterModuleComponent filter;
    ZarvoAmpModuleComponent amp;
    ZarvoOutputModuleComponent output;
    ZarvoEffectModuleComponent effect;
    ZarvoScaleModuleComponent scale;
    ZarvoAccelModuleComponent accel;
    ZarvoAccessModuleComponent access;
    ZarvoLedModuleComponent led;
    ZarvoArpModuleComponent arp;
    ZarvoModModuleComponent mod;
    // Re-exposes three inherited oscillator controls so rows can bind to them directly.
    struct Osc : ZarvoOscModuleComponent
    {
        using ZarvoOscModuleComponent::ZarvoOscModuleComponent;
        using ZarvoOscModuleComponent::launchCombo;
        using ZarvoOscModuleComponent::onOffSlider;
        using ZarvoOscModuleComponent::pitchSlider;
    } osc;
    ZarvoInsertModuleComponent insert;
    // Empty until lfoSettings is first called; rowsOf calls it before returning the rows.
    std::unique_ptr<ZarvoModSettingsComponent> settings;
    Zarvo& zarvo;
};

// The instrument that prepare selects, and that inInstrument and the quick access and LED rows
// index by.
constexpr uint8_t selected = 5;

// The record the rows' offsets are for.
void prepare (_DATA_PATTERN_BODY& d)
{
    // The panels edit the selected entry, so every instrument row lands in entry 5.
    d.selectedInstrument = selected;
    auto& e = d.instruments[selected];
    e.soundNumber.set (201);   // a sample that plays reversed: PITCH and REVERSE
    // Slot 1 is the slot inSlot addresses (12 * 1).
    e.insertEffectSlot = 1;
    d.insertEffects[1].type.set (1);   // Distortion: three knobs
    d.arpeggiatorStyle = 2;            // Up: the second list is the octave range
}

struct PanelBindings : PanelsOnDevice
{
    void makePanels() override
    {
        // The record must be in place before the panels are constructed, so they read the prepared
        // entry and effect.
        deviceSends (prepare);
        panels = std::make_unique<AllPanels> (*zarvo);
    }
    void dropPanels() override { panels.reset(); }

    std::unique_ptr<AllPanels> panels;
};

// Entry 5 starts 640 bytes into the instruments array, so inInstrument (30) is instruments + 670.
size_t inInstrument (size_t offset) { return DataPatternOffset::instruments + 128 * selected + offset; }
// inSlot (4) is insertEffects + 12 + 4, the first knob bytes of slot 1.
size_t inSlot (size_t offset) { return DataPatternOffset::insertEffects + 12 * 1 + offset; }

struct Row
{
    const char* name;
    std::function<juce::Component&()> control;
    std::function<void()> refresh;   // null: the control shows the device's effect table, not the field
    double value;                    // a slider's value or a box's item id
    size_t offset;                   // of the field in the data part
    // 1 or 2 bytes; fieldOf and setField read and write one byte or a 16-bit value accordingly.
    int width;
    // What the field holds after the move. For boxes this is the item id minus one, e.g. filter
    // type id 8 stores 7.
    int stored;
    int part;                        // as announced: the oscillator part goes out as its sound's kind
};

juce::Slider* sliderOf (juce::Component& c) { return dynamic_cast<juce::Slider*> (&c); }

// Moves the control away from the value without notification, so that the test's move is one.
void unsettle (juce::Component& control, double value)
{
    // Goes to the slider's minimum, or to its maximum when the target is the minimum, so the later
    // setValue is always a real change. A box is cleared to id 0.
    if (auto* slider = sliderOf (control))
        slider->setValue (value == slider->getMinimum() ? slider->getMaximum() : slider->getMinimum(), juce::dontSendNotification);
    else
        dynamic_cast<juce::ComboBox&> (control).setSelectedId (0, juce::dontSendNotification);
}

void operate (juce::Component& control, double value)
{
    // A synchronous notification runs the panel's handler before this returns, so the caller can
    // inspect the data at once.
    if (auto* slider = sliderOf (control))
        slider->setValue (value, juce::sendNotificationSync);
    else
        dynamic_cast<juce::ComboBox&> (control).setSelectedId ((int) value, juce::sendNotificationSync);
}

double shown (juce::Component& control)
{
    if (auto* slider = sliderOf (control))
        return slider->getValue();
    return dynamic_cast<juce::ComboBox&> (control).getSelectedId();
}

int fieldOf (const _DATA_PATTERN_BODY& data, size_t offset, int width)
{
    // A width other than 1 is read as a 16-bit value through getU16.
    return width == 1 ? bytesOf (data)[offset] : getU16 (bytesOf (data) + offset);
}

void setField (_DATA_PATTERN_BODY& data, size_t offset, int width, int value)
{
    if (width == 1)
        bytesOf (data)[offset] = (uint8_t) value;
    else
        setU16 (bytesOf (data) + offset, (uint16_t) value);
}
// Every plain control of every panel, with the field it edits.
std::vector<Row> rowsOf (AllPanels& p)
{
    const auto slider = [] (juce::Slider& s) { return [&s]() -> juce::Component& { return s; }; };
    const auto box = [] (juce::ComboBox& b) { return [&b]() -> juce::Component& { return b; }; };
    // The knob is looked up through p.settings at call time, so after a reopen it is the new
    // component's knob.
    const auto settings = [&p] (int knob) { return [&p, knob]() -> juce::Component& { return p.settings->getKnob (knob); }; };
    const auto refresh = [] (auto& panel) { return [&panel] { panel.updateFromDevice(); }; };
    // The LFO rows refresh by rebuilding the settings component instead of calling
    // updateFromDevice.
    const auto reopen = [&p] { p.lfoSettings(); };
    // These panels are refreshed first so their controls reflect the prepared record (reversed
    // sample, Distortion, Up style) before the rows take references to them.
    p.osc.updateFromDevice();
    p.insert.updateFromDevice();
    p.arp.updateFromDevice();
    p.lfoSettings();

    // Worked values: pan -37 stores 63, LFO depth -40 stores 60, and pitch -1.5 stores 2250. Quick
    // access 2 sits at 5208 + 15 + 1 = 5224, and the LED at 4944 + 5 = 4949.
    return {
        { "noise type", box (p.noise.getTypeBox()), refresh (p.noise), 2, inInstrument (30), 2, 1, 2 },
        { "noise level", slider (p.noise.getLevelKnob()), refresh (p.noise), 42, inInstrument (32), 2, 42, 2 },
        { "filter type", box (p.filter.getTypeBox()), refresh (p.filter), 8, inInstrument (34), 2, 7, 4 },
        { "filter freq", slider (p.filter.getFreqKnob()), refresh (p.filter), 59, inInstrument (36), 2, 59, 4 },
        { "filter res", slider (p.filter.getResKnob()), refresh (p.filter), 13, inInstrument (38), 2, 13, 4 },
        { "filter level", slider (p.filter.getLevelKnob()), refresh (p.filter), 99, inInstrument (40), 2, 99, 4 },
        { "amp attack", slider (p.amp.getAttackKnob()), refresh (p.amp), 10, inInstrument (42), 2, 10, 5 },
        { "amp dec-rel", slider (p.amp.getDecayReleaseKnob()), refresh (p.amp), 20, inInstrument (44), 2, 20, 5 },
        { "amp sustain", slider (p.amp.getSustainKnob()), refresh (p.amp), 30, inInstrument (46), 2, 30, 5 },
        { "output pan", slider (p.output.getPanKnob()), refresh (p.output), -37, inInstrument (50), 2, 63, 6 },
        { "output level", slider (p.output.getLevelSlider()), refresh (p.output), 55, inInstrument (52), 2, 55, 6 },
        { "effect delay", slider (p.effect.getDelayKnob()), refresh (p.effect), 66, inInstrument (54), 2, 66, 7 },
        { "effect reverb", slider (p.effect.getReverbKnob()), refresh (p.effect), 77, inInstrument (56), 2, 77, 7 },
        { "mono-poly", box (p.scale.getMonoPolyBox()), refresh (p.scale), 2, inInstrument (119), 1, 1, 9 },
        { "glide", slider (p.scale.getGlideSlider()), refresh (p.scale), 37, inInstrument (120), 1, 37, 9 },
        { "octave", box (p.scale.getOctaveBox()), refresh (p.scale), 8, inInstrument (121), 1, 7, 9 },
        { "scale", box (p.scale.getScaleBox()), refresh (p.scale), 37, inInstrument (122), 1, 36, 9 },
        { "key", box (p.scale.getKeyBox()), refresh (p.scale), 12, inInstrument (123), 1, 11, 9 },
        { "accelerometer X 1", box (p.accel.getXAxisBox (0)), refresh (p.accel), 120, 5168, 1, 119, 33 },
        { "accelerometer Y 2", box (p.accel.getYAxisBox (1)), refresh (p.accel), 118, 5172, 1, 117, 33 },
        { "quick access 2", box (p.access.getKnobTargetBox (1)), refresh (p.access), 17, 5208 + 3 * selected + 1, 1, 16, 10 },
        { "LED animation", box (p.led.getAnimationBox()), refresh (p.led), 6, 4944 + selected, 1, 5, 10 },
        { "arpeggiator style", box (p.arp.getStyleBox()), refresh (p.arp), 3, 4338, 1, 2, 33 },
        { "arpeggiator octaves", box (p.arp.getRangeBox()), refresh (p.arp), 2, 4341, 1, 1, 33 },
        { "arpeggiator pattern", box (p.arp.getPatternBox()), refresh (p.arp), 9, 4339, 1, 8, 33 },
        { "modulation source", box (p.mod.getSourceCombo()), refresh (p.mod), 3, inInstrument (82 + 2), 2, 2, 8 },
        { "LFO rate", [&p]() -> juce::Component& { return p.settings->getRateCombo(); }, reopen, 101, inInstrument (58), 2, 100, 8 },
        { "LFO wave", [&p]() -> juce::Component& { return p.settings->getWaveCombo(); }, reopen, 3, inInstrument (62), 2, 2, 8 },
        { "LFO depth", settings (1), reopen, -40, inInstrument (94 + 2), 2, 60, 8 },
        { "LFO width", settings (3), reopen, 50, inInstrument (64), 2, 49, 8 },
        { "oscillator pitch", slider (p.osc.pitchSlider), refresh (p.osc), -1.5, inInstrument (2), 2, 2250, 0 },
        { "oscillator reverse", slider (p.osc.onOffSlider), refresh (p.osc), 1, inInstrument (4), 2, 1, 0 },
        { "oscillator launch", box (p.osc.launchCombo), refresh (p.osc), 3, inInstrument (118), 1, 2, 0 },
        { "insert effect knob", slider (p.insert.getParamKnob (1)), nullptr, 42, inSlot (4), 2, 42, 3 },
    };
}
} // namespace

TEST_F (PanelBindings, EveryControlWritesItsFieldWithItsEncodingUploadsItsPartAndARefreshShowsItWithoutSending)
{
    const auto rows = rowsOf (*panels);

    // Baseline upload count; each row must add exactly one.
    int uploads = this->uploads();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The field holds something else than the control will write.
        deviceSends ([&] (_DATA_PATTERN_BODY& d) { setField (d, row.offset, row.width, row.stored == 0 ? 1 : row.stored - 1); });
        // The whole data part as it should be after the move: the current copy with only this
        // field changed.
        auto expected = data();
        setField (expected, row.offset, row.width, row.stored);

        auto& control = row.control();
        unsettle (control, row.value);
        operate (control, row.value);
        // An empty list of differing offsets means no other byte moved and the field holds exactly
        // `stored`.
        EXPECT_EQ (changedOffsets (expected, data()), std::vector<size_t> {}) << "only the field changes, as encoded";

        ++uploads;
        // Fatal on timeout, since a late upload would otherwise be counted against the next row.
        ASSERT_TRUE (pumpUntil ([&] { return this->uploads() == uploads && ! zarvo->isBusy(); }));
        EXPECT_EQ (device->observations().lastAnnounce->part, row.part);
        EXPECT_TRUE (deviceHoldsDataPart (*device, *zarvo)) << "the device holds the editor's data part";

        // The insert knob row has no refresh and stops after the upload checks.
        if (! row.refresh)
            continue;
        // Effect table requests that follow an insert effect upload have come and gone.
        pumpUntil ([&] { return ! zarvo->isBusy(); });
        // Clears the received log so the later emptiness check covers only the refresh.
        device->clearReceived();
        // The control is moved away first, so only the refresh can bring back the value.
        unsettle (row.control(), row.value);
        row.refresh();
        EXPECT_NEAR (shown (row.control()), row.value, 1e-9) << "the refresh shows the field";
        // The refresh must leave the stored field unchanged.
        EXPECT_EQ (fieldOf (data(), row.offset, row.width), row.stored);
        ASSERT_TRUE (atRest());
        EXPECT_TRUE (device->received().empty()) << "and sends nothing";
    }
}

// Before the device sent the pattern in this run nobody has seen its values: no control edits
// it, and nothing waits to go out once a device connects.
TEST (PanelBindingsWithoutThePattern, NoControlEditsAPatternNotYetHadFromTheDevice)
{
    // A Zarvo on a bare virtual bus with no emulator attached, so pattern 0 never arrives.
    Zarvo zarvo { std::make_shared<VirtualMidiBus>(), ZarvoTimings {} };
    AllPanels panels (zarvo);
    const auto rows = rowsOf (panels);
    // Precondition: nothing has been loaded, so every edit below meets an unloaded pattern.
    ASSERT_FALSE (zarvo.hasBeenLoaded (PartRef::data (0)));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& control = row.control();
        unsettle (control, row.value);
        operate (control, row.value);
        const auto data = zarvo.patternRecord (0).data;
        // Checked after each row, not only at the end, so the trace names the first control that
        // wrote.
        EXPECT_EQ (fieldOf (data, row.offset, row.width), 0) << "the copy keeps nothing of it";
        EXPECT_TRUE (zarvo.describePendingEdits().empty());
    }
    const auto record = zarvo.patternRecord (0);
    // After all rows, every byte of the record is still zero.
    EXPECT_FALSE (std::any_of (bytesOf (record), bytesOf (record) + sizeof record, [] (uint8_t b) { return b != 0; }));
}
