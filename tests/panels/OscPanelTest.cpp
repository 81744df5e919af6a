/*
 * Tests the oscillator panel against its tables, its menus, its three views and the emulated
 * device. The sound combo holds the built-in sounds as item id sound + 1, an "Off" item, and the
 * device's full audio file list as item 540 + index. A sound number of 539 + n names active file
 * n, which the panel matches to a full list entry. Choosing a sound switches the panel between the
 * tab view (three oscillators, each with a wave shape button), the sample view (REVERSE) and the
 * audio file view (with LAUNCH). The fixture's members are built in order: the emulator, its
 * prepared memory, then the device object and the panel, so the emulator already holds the audio
 * lists and sound 222 when the device object connects.
 */
#include "DeviceTestSupport.h"
#include "PaintProbe.h"
#include "PanelTestSupport.h"
#include "ZarvoColourIds.h"
#include "ZarvoConstants.h"
#include "ZarvoOscModuleComponent.h"
#include "ZarvoOscTables.h"
#include "ZarvoParsers.h"
#include "ZarvoTypeface.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
namespace Offset = InstrumentEntryOffset;

// The fixture writes this index into pattern 0 as the selected instrument, so entry() and the
// device's own selection agree.
constexpr uint8_t selected = 3;   // the selected instrument of pattern 0 in these tests

// The panel with its controls in reach; the wave shape popup answers what the test says.
struct OscProbe : ZarvoOscModuleComponent
{
    using ZarvoOscModuleComponent::ZarvoOscModuleComponent;
    using ZarvoOscModuleComponent::icon;
    using ZarvoOscModuleComponent::launchCombo;
    using ZarvoOscModuleComponent::onOffSlider;
    using ZarvoOscModuleComponent::pitchSlider;
    using ZarvoOscModuleComponent::soundCombo;
    using ZarvoOscModuleComponent::tabButtons;
    using ZarvoOscModuleComponent::waveButtons;

    // This replaces the popup with an immediate answer, so no menu is shown during tests. It
    // records the component the menu would have opened from, and an answer of 0 stands for a
    // dismissed menu.
    int showWaveShapeMenu (juce::PopupMenu&, juce::Component& target) override
    {
        menuTargets.push_back (&target);
        return menuAnswer;
    }

    int menuAnswer = 0;
    std::vector<juce::Component*> menuTargets;
};

// The selected instrument's entry of pattern 0 as though the device had sent it changed by
// `change`.
template <typename Change>
void deviceSendsEntry (Zarvo& zarvo, Change&& change)
{
    // The entry is found through the record's own selectedInstrument, so the change lands on
    // whichever instrument the injected record selects.
    deviceSent (zarvo, 0, [&] (PatternRecord& r) { change (r.data.instruments[r.data.selectedInstrument]); });
}

void putName (uint8_t* field, size_t length, const std::string& name)
{
    // The field is cleared first, so a shorter name leaves zero bytes behind it. A name of length
    // or more bytes fills the whole field with no terminator.
    std::memset (field, 0, length);
    std::memcpy (field, name.data(), std::min (name.size(), length));
}

// The device's audio lists for these tests. Full list: 0, 2, 5 (disabled), 7 and 9, where 9
// repeats 7's name, then 11 to 13. The device names an active file by its full name's stem cut to
// 16 bytes. Active list: 0, 1 and 3 name full entries 2 (by its stem), 7 and 0; 2 is a gap; 4 is
// in no full entry; 5 is 11's stem cut to 16 bytes; 6 is 13's name and 12's stem; 7 is the start
// of 12's stem, which the device would not cut.
void putAudioLists (ZarvoEmulatorMemory& m)
{
    using namespace ZarvoLists;
    // Both lists are cleared first, so any index that is not written below is an empty entry,
    // which is the gap that the tests rely on.
    std::fill (m.audioFileList.begin(), m.audioFileList.end(), 0);
    std::fill (m.activeAudioFileList.begin(), m.activeAudioFileList.end(), 0);

    const std::tuple<size_t, const char*, bool> files[] = {
        { 0, "Kick_Long", true }, { 2, "Snare Tight.wav", true }, { 5, "Pad", false }, { 7, "Vox Take", true }, { 9, "Vox Take", true },
        { 11, "Pad_Strings_With_A_Long_Name.wav", true }, { 12, "Hat Open.wav", true }, { 13, "Hat Open", true },
    };
    for (auto [i, name, enabled] : files)
    {
        // Each full entry starts at its index times the entry size. A disabled flag of 1 marks
        // "Pad", so the menu offers it but cannot choose it.
        auto* entry = m.audioFileList.data() + i * audioFileEntrySize;
        putName (entry, audioFileNameLength, name);
        entry[audioFileDisabledByte] = enabled ? 0 : 1;
    }
    const std::pair<size_t, const char*> active[] = { { 0, "Snare Tight" }, { 1, "Vox Take" }, { 3, "Kick_Long" }, { 4, "Only Active" },
                                                        { 5, "Pad_Strings_With" }, { 6, "Hat Open" }, { 7, "Hat Op" } };
    for (auto [i, name] : active)
        putName (m.activeAudioFileList.data() + i * activeAudioFileEntrySize, activeAudioFileNameLength, name);
}

bool prepareDevice (ZarvoEmulator& emulated)
{
    emulated.withMemory ([] (ZarvoEmulatorMemory& m) {
        putAudioLists (m);
        // Sound 222 is a drum sample, so the first refresh shows the sample view. Launch mode 0
        // shows as LAUNCH item 1.
        m.patterns[0].data.selectedInstrument = selected;
        auto& e = m.patterns[0].data.instruments[selected];
        e.soundNumber.set (222);   // a kick
        e.launchMode = 0;
        return 0;
    });
    // This returns true only so that the fixture can run the preparation as a member initialiser
    // before the device object is built.
    return true;
}

// The items of a menu tree: id -> (path of submenu names, text, enabled, has an image).
struct MenuItemInfo
{
    juce::String path, text;
    bool enabled = false, hasImage = false;
};

// Submenus are walked recursively, and each level adds "/" plus the submenu's name to the path.
// Items with id 0 are skipped. Each id maps to a vector, so an id that appears twice shows up as a
// vector of size 2.
void collectItems (const juce::PopupMenu& menu, const juce::String& path, std::map<int, std::vector<MenuItemInfo>>& out)
{
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, path + "/" + item.text, out);
        else if (item.itemID != 0)
            out[item.itemID].push_back ({ path, item.text, item.isEnabled, item.image != nullptr });
    }
}

juce::StringArray topLevelNames (const juce::PopupMenu& menu)
{
    // Submenu entries are counted here too, so the result lists the category menus by their names.
    juce::StringArray names;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
        names.add (it.getItem().text);
    return names;
}

std::vector<int> itemIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
        ids.push_back (it.getItem().itemID);
    return ids;
}

bool sameImage (const juce::Image& a, const juce::Image& b) { return a == b; }

// The panel on a device object connected to the emulated device, as the main window holds it.
class OscPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture waits for the connection and for the first exchanges to finish, so the
        // record of pattern 0 is present before any test begins.
        ASSERT_TRUE (pumpUntil ([&] { return device.connectionState == ConnectionState::Connected; }));
        ASSERT_TRUE (linkAtRest (device));
        // The tests that probe pixels rely on these bounds, 118 by 146.
        panel.setBounds (0, 0, 118, 146);
    }

    // This reads the device object's local copy, not the emulator's copy, which emulatedEntry()
    // reads.
    _INSTRUMENT_ENTRY entry() const { return device.patternRecord (0).data.instruments[selected]; }
    EntryBytes bytes() const { return bytesOfEntry (entry()); }
    // The word is read from the entry's bytes at a byte offset, so the offsets in the tests are
    // byte positions within the entry.
    uint16_t word (size_t offset) const { return getU16 (bytes().data() + offset); }
    template <typename Change>
    void deviceSends (Change&& change)
    {
        deviceSendsEntry (device, std::forward<Change> (change));
    }
    int uploadsDone() const { return emulated.observations().uploadsCompleted; }
    _INSTRUMENT_ENTRY emulatedEntry()
    {
        return emulated.withMemory ([] (ZarvoEmulatorMemory& m) { return m.patterns[0].data.instruments[selected]; });
    }
    // Refreshes with the given sound (and what the test wrote into the entry).
    void showSound (int sound)
    {
        // The sound is written into the local record before the refresh, so the refresh sees that
        // sound together with any earlier changes to the entry.
        deviceSends ([sound] (_INSTRUMENT_ENTRY& e) { e.soundNumber.set ((uint16_t) sound); });
        panel.updateFromDevice();
    }

    void choose (juce::ComboBox& combo, int id) { combo.setSelectedId (id, juce::sendNotificationSync); }

    // Clicks as the user does: the button's own click handling, then its listeners.
    void click (juce::Button& button)
    {
        // A JUCE Button's triggerClick posts its click as a message, so the message loop must be
        // pumped before the click takes effect.
        button.triggerClick();
        pumpFor (10);
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator emulated { *bus };
    bool prepared = prepareDevice (emulated);
    Zarvo device { bus, fastTimings() };
    OscProbe panel { device };
};
} // namespace

//==============================================================================
// The tables and the sound list

TEST (OscTables, EveryBuiltInSoundFallsInExactlyOneCategoryAndTheNamesFit)
{
    using namespace ZarvoOscTables;
    // Every sound number below soundOff must fall into exactly one category range, so a gap or an
    // overlap fails for that number.
    for (int s = 0; s < PatternLimits::soundOff; ++s)
    {
        int hits = 0;
        for (const auto& r : soundCategoryRanges)
            hits += (s >= r.first && s < r.first + r.count) ? 1 : 0;
        EXPECT_EQ (hits, 1) << s;
    }
    EXPECT_TRUE (std::is_sorted (nonReversibleSounds.begin(), nonReversibleSounds.end()));
    // The basic synth category holds one block of soundsPerWaveGroup sounds for each wave group
    // name.
    EXPECT_EQ ((int) waveGroupNames.size() * soundsPerWaveGroup, soundCategoryRanges[basicSynthCategory].count);

    // Category 15 means no category, and 14 means user audio files. For example, sounds 539 to
    // 1538 (539 + 999) fall into 14, while 1539, -1 and 65535 fall into 15.
    const std::pair<int, int> categories[] = {
        { 0, 8 }, { 69, 8 }, { 70, 2 }, { 186, 13 }, { 198, 12 }, { 221, 12 }, { 222, 0 }, { 272, 0 }, { 273, 6 },
        { 537, 7 },
        { 538, 15 },    // "Off"
        { 539, 14 }, { 539 + 999, 14 },   // every user audio file, the last included
        { 539 + 1000, 15 }, { -1, 15 }, { 65535, 15 },
    };
    for (auto [sound, category] : categories)
        EXPECT_EQ (ZarvoOscModuleComponent::soundCategoryOf (sound), category) << sound;
}

TEST_F (OscPanel, TheSoundListHoldsEveryBuiltInSoundOnceInItsMenuAndTheAudioFilesAfterTheFirstRefresh)
{
    auto& root = *panel.soundCombo.getRootMenu();
    EXPECT_EQ (topLevelNames (root), juce::StringArray ({ "Off", "Drums", "Percussion", "Voice", "Synth", "Instrument" }));
    // Before any refresh, the combo shows "Off".
    EXPECT_EQ (panel.soundCombo.getSelectedId(), ZarvoOscModuleComponent::offItemId);

    panel.updateFromDevice();
    // The second refresh must not add a second "Audio File" submenu.
    panel.updateFromDevice();   // the audio files are added once
    EXPECT_EQ (topLevelNames (root),
               juce::StringArray ({ "Off", "Drums", "Percussion", "Voice", "Synth", "Instrument", "Audio File" }));

    std::map<int, std::vector<MenuItemInfo>> items;
    collectItems (root, "", items);

    for (int s = 0; s < PatternLimits::soundOff; ++s)
    {
        // Built-in sound s is item s + 1, so sound 0 is item 1 and no item uses id 0.
        ASSERT_EQ (items[s + 1].size(), 1u) << s;
        const auto& item = items[s + 1][0];
        EXPECT_EQ (item.text, waveformNames()[(size_t) s]) << s;
        EXPECT_TRUE (item.enabled);
    }
    const std::pair<int, const char*> places[] = {
        { 222, "/Drums/Kick" }, { 502, "/Drums/Tom" }, { 273, "/Percussion" }, { 537, "/Voice" },
        { 2, "/Synth/Basic/Single Wave" }, { 69, "/Synth/Basic/Sync Dual Wave" }, { 415, "/Synth/Bass" },
        { 487, "/Synth/Hit" }, { 198, "/Instrument/Basic" }, { 197, "/Instrument/Hit" },
    };
    for (auto [sound, path] : places)
        EXPECT_EQ (items[sound + 1][0].path, path) << sound;

    // Item 539 is the "Off" entry, one past the built-in sounds.
    ASSERT_EQ (items[539].size(), 1u);
    EXPECT_EQ (items[539][0].text, "Off");

    // The device's full list, by its own numbers; the disabled file is offered but not choosable.
    const std::tuple<int, const char*, bool> files[] = {
        { 0, "Kick_Long", true }, { 2, "Snare Tight.wav", true }, { 5, "Pad", false }, { 7, "Vox Take", true }, { 9, "Vox Take", true },
        { 11, "Pad_Strings_With_A_Long_Name.wav", true }, { 12, "Hat Open.wav", true }, { 13, "Hat Open", true },
    };
    for (auto [index, name, enabled] : files)
    {
        // Audio files are numbered by their full list index, so file 7 is item 547.
        const auto& found = items[540 + index];
        ASSERT_EQ (found.size(), 1u) << index;
        EXPECT_EQ (found[0].path, "/Audio File");
        EXPECT_EQ (found[0].text, name);
        EXPECT_EQ (found[0].enabled, enabled);
    }
    // The count is 539 ids for the built-in sounds and "Off", plus the eight files. A leftover or
    // doubled file would change this total.
    EXPECT_EQ (items.size(), (size_t) (539 + 8));
}

TEST_F (OscPanel, TheWaveShapeMenuOffersFiveSixAndNineShapesWithTheirPictures)
{
    // The first oscillator offers five shapes. The second adds item 6 ("Off") at the front. The
    // third also appends items 7 to 9.
    const std::vector<int> expected[] = { { 1, 2, 3, 4, 5 }, { 6, 1, 2, 3, 4, 5 }, { 6, 1, 2, 3, 4, 5, 7, 8, 9 } };
    for (int osc = 0; osc < 3; ++osc)
    {
        auto menu = panel.buildWaveShapeMenu (osc);
        EXPECT_EQ (itemIds (menu), expected[osc]) << osc;
        std::map<int, std::vector<MenuItemInfo>> items;
        collectItems (menu, "", items);
        for (auto& [id, infos] : items)
            EXPECT_TRUE (infos[0].hasImage && infos[0].enabled) << id;
    }
    std::map<int, std::vector<MenuItemInfo>> items;
    collectItems (panel.buildWaveShapeMenu (2), "", items);
    EXPECT_EQ (items[6][0].text, "Off");
    EXPECT_EQ (items[9][0].text, "Sync Src");
}

//==============================================================================
// Views

TEST_F (OscPanel, ChoosingASoundShowsTheViewOfItsCategory)
{
    panel.updateFromDevice();
    // The click is posted before the pump, so tab 1 is already chosen when the first view change
    // happens.
    panel.tabButtons[1].triggerClick();   // a tab chosen before survives view changes
    pumpFor (10);

    struct Case
    {
        int itemId;
        // The picture category repeats soundCategoryOf, and 15 means the icon shows no picture.
        int pictureCategory;   // 15: no picture
        bool tabs, launch, reverseEnabled;
    } cases[] = {
        { 223, 0, false, false, false },   // kick 222: cannot be reversed
        { 3, 15, true, false, true },      // "Single Wave" item 3: the tab view
        { 199, 12, false, false, false },  // 198
        { 202, 12, false, false, true },   // 201
        { 539, 15, false, false, true },   // "Off"
        { 547, 14, false, true, true },    // user audio file 7
        { 187, 13, false, false, true },
        { 500, 5, false, false, true },     // tom 499
    };
    for (const auto& c : cases)
    {
        choose (panel.soundCombo, c.itemId);
        EXPECT_TRUE (sameImage (panel.icon.getImage(), ZarvoOscTables::categoryPicture (c.pictureCategory))) << c.itemId;
        EXPECT_EQ (panel.icon.getImage().isNull(), c.pictureCategory == 15) << c.itemId;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (panel.tabButtons[(size_t) i].isVisible(), c.tabs) << c.itemId;
            EXPECT_EQ (panel.waveButtons[(size_t) i].isVisible(), c.tabs) << c.itemId;
        }
        EXPECT_EQ (panel.launchCombo.isVisible(), c.launch) << c.itemId;
        EXPECT_EQ (panel.onOffSlider.isEnabled(), c.reverseEnabled) << c.itemId;
        // Only the tab view reports an oscillator tab. Tab 1 returns each time the tab view comes
        // back.
        EXPECT_EQ (panel.activeOscillatorTab(), c.tabs ? 1 : -1) << c.itemId;
        // Choosing a sound starts an exchange with the device, so the loop waits for it to end
        // before the next choice.
        pumpUntil ([&] { return ! device.isBusy(); });   // the sound's refresh
    }
}

TEST_F (OscPanel, TheTabViewShowsLevelOfTheSelectedOscillatorAndClickingATabSendsNothing)
{
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        for (int i = 0; i < 3; ++i)
        {
            // Oscillator i's pitch word is 2400 + 100 * (i + 1), which shows as i + 1 semitones.
            // For example, the third oscillator stores 2700, which shows as 3.
            e.oscillators[i].pitch.set ((uint16_t) (2400 + 100 * (i + 1)));
            e.oscillators[i].level.set ((uint16_t) (10 * (i + 1)));
        }
        e.pitch.set (1200);
        e.reverse.set (1);
    });
    // Sound 2 is a "Single Wave" sound, so the tab view opens.
    showSound (2);
    emulated.clearReceived();

    for (int tab : { 2, 0, 1 })
    {
        click (panel.tabButtons[(size_t) tab]);
        EXPECT_EQ (panel.activeOscillatorTab(), tab);
        EXPECT_FALSE (panel.onOffSlider.isOnOffMode());
        EXPECT_EQ (panel.onOffSlider.getMaximum(), 100.0);
        // In the tab view the on/off slider shows the selected oscillator's level, so tab 2 shows
        // 30.
        EXPECT_EQ (panel.onOffSlider.getValue(), 10.0 * (tab + 1));
        EXPECT_NEAR (panel.pitchSlider.getValue(), tab + 1.0, 1e-9);
        for (int i = 0; i < 3; ++i)
        {
            const bool marked = i == tab;
            EXPECT_EQ (panel.tabButtons[(size_t) i].getToggleState(), marked);
            // Only the selected tab and its wave button carry the tint colour. The others have the
            // colour removed, not just changed.
            EXPECT_EQ (panel.tabButtons[(size_t) i].isColourSpecified (tintColourId), marked);
            EXPECT_EQ (panel.waveButtons[(size_t) i].isColourSpecified (tintColourId), marked);
        }
    }
    click (panel.tabButtons[1]);   // the tab already selected stays selected
    EXPECT_EQ (panel.activeOscillatorTab(), 1);
    // Changing tabs changes only the view, so no edit is queued and the emulator receives nothing.
    EXPECT_TRUE (device.describePendingEdits().empty());
    EXPECT_TRUE (emulated.received().empty());

    // The sample view: REVERSE and the sample's own pitch; the tab is kept for later.
    showSound (222);
    EXPECT_EQ (panel.activeOscillatorTab(), -1);
    EXPECT_TRUE (panel.onOffSlider.isOnOffMode());
    EXPECT_EQ (panel.onOffSlider.getMaximum(), 1.0);
    EXPECT_EQ (panel.onOffSlider.getTextFromValue (panel.onOffSlider.getValue()), "ON");
    // The entry's own pitch word, 1200, shows as (1200 - 2400) / 100 = -12.
    EXPECT_NEAR (panel.pitchSlider.getValue(), -12.0, 1e-9);
    showSound (7);
    // The tab chosen before the sample view comes back with the tab view, and its level is 20.
    EXPECT_EQ (panel.activeOscillatorTab(), 1);
    EXPECT_EQ (panel.onOffSlider.getValue(), 20.0);
}

//==============================================================================
// Refresh

TEST_F (OscPanel, TheRefreshSetsEveryControlFromTheEntryAndSendsNothing)
{
    struct Case
    {
        int sound;
        uint16_t waves[3];
        uint8_t launch;
        int expectedItem;
        // Each picture id is the stored shape + 1 for the shapes shown. Shapes 9 and 65535 get id
        // 0, meaning no picture.
        int expectedWaves[3];   // 0: no picture
        // Each expected launch item is the launch mode + 1, and 0 where the mode is out of range.
        // For example, mode 3 gives 0.
        int expectedLaunch;
    } cases[] = {
        { 12, { 0, 5, 8 }, 0, 13, { 1, 6, 9 }, 1 },
        { 0, { 4, 3, 2 }, 2, 1, { 5, 4, 3 }, 3 },
        { 538, { 0, 0, 0 }, 1, 539, { 5, 4, 3 }, 2 },        // not the tab view: the buttons keep their shapes
        { 539 + 1, { 0, 0, 0 }, 1, 547, { 5, 4, 3 }, 2 },    // active file 1 is "Vox Take": the first full entry, 7
        { 539 + 0, { 0, 0, 0 }, 0, 542, { 5, 4, 3 }, 1 },    // "Snare Tight.wav" by its stem
        { 539 + 3, { 0, 0, 0 }, 0, 540, { 5, 4, 3 }, 1 },    // after the gap: by the entry's own number
        { 539 + 5, { 0, 0, 0 }, 2, 551, { 5, 4, 3 }, 3 },    // a 16-byte active name without the extension
        { 539 + 6, { 0, 0, 0 }, 1, 553, { 5, 4, 3 }, 2 },    // the full name itself before another's stem
        { 69, { 9, 65535, 6 }, 3, 70, { 0, 0, 7 }, 0 },     // out-of-range shapes and launch mode show nothing
    };
    emulated.clearReceived();
    for (const auto& c : cases)
    {
        deviceSends ([&] (_INSTRUMENT_ENTRY& e) {
            for (int i = 0; i < 3; ++i)
                e.oscillators[i].waveShape.set (c.waves[i]);
            e.launchMode = c.launch;
        });
        showSound (c.sound);

        EXPECT_EQ (panel.soundCombo.getSelectedId(), c.expectedItem) << c.sound;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (sameImage (panel.waveButtons[(size_t) i].getImageForCurrentState(),
                                    ZarvoOscTables::waveShapePicture (c.expectedWaves[i])))
                << c.sound << " oscillator " << i;
        EXPECT_EQ (panel.launchCombo.getSelectedId(), c.expectedLaunch) << c.sound;
        // LAUNCH shows only for sound numbers from 539 upward, that is, for audio files.
        EXPECT_EQ (panel.launchCombo.isVisible(), c.sound >= 539) << c.sound;
    }
    EXPECT_TRUE (device.describePendingEdits().empty());
    ASSERT_TRUE (linkAtRest (device));
    // Refreshing writes nothing and sends nothing, so the emulator must have received nothing
    // across all the cases.
    EXPECT_TRUE (emulated.received().empty());
}

TEST_F (OscPanel, AnAudioFileThatNoListNamesShowsThePlaceholderNeverTheSoundShownBefore)
{
    // Active entry 2 is a gap, 4's name is in no full entry, 7's is no stem the device would
    // cut, 500 and 65535 - 539 are no entries.
    for (int before : { 222, 539 + 5 })
        for (int sound : { 539 + 2, 539 + 4, 539 + 7, 539 + 500, 65535 })
        {
            // A valid sound is shown first, so a stale selection would be visible if the unmatched
            // sound failed to clear it.
            showSound (before);
            ASSERT_NE (panel.soundCombo.getSelectedId(), 0);
            deviceSends ([] (_INSTRUMENT_ENTRY& e) { e.launchMode = 2; });
            showSound (sound);
            // Selected id 0 means the combo shows no item, not the sound that was shown before.
            EXPECT_EQ (panel.soundCombo.getSelectedId(), 0) << before << " then " << sound;
            EXPECT_TRUE (sameImage (panel.icon.getImage(), ZarvoOscTables::categoryPicture (ZarvoOscTables::userAudioCategory)))
                << before << " then " << sound;
            EXPECT_TRUE (panel.launchCombo.isVisible()) << before << " then " << sound;
            // Launch mode 2 still shows as item 3 while the file itself is unknown.
            EXPECT_EQ (panel.launchCombo.getSelectedId(), 3) << "the launch mode is still this instrument's to edit";
        }

    // A built-in sound afterwards is shown as ever.
    showSound (2);
    EXPECT_EQ (panel.soundCombo.getSelectedId(), 3);
    EXPECT_FALSE (panel.launchCombo.isVisible());
    EXPECT_TRUE (panel.tabButtons[0].isVisible());
}

TEST_F (OscPanel, TheAudioFileMenuFollowsTheDevicesFilesWhenItReportsAChangeAndSendsNothing)
{
    // The panel listens for change notices from the device object, which brings the emulator's
    // list change to the panel.
    device.addChangeListener (&panel);   // as the main window's refresh does
    showSound (222);
    ASSERT_GE (panel.soundCombo.indexOfItemId (540 + 2), 0);

    // On the device "Snare Tight" (full entry 2) goes and "Late Take" comes as full entry 11 and
    // active entry 5, which the instrument now plays.
    emulated.withMemory ([] (ZarvoEmulatorMemory& m) {
        using namespace ZarvoLists;
        // Writing an empty name removes full entry 2, so item 542 must leave the menu.
        putName (m.audioFileList.data() + 2 * audioFileEntrySize, audioFileNameLength, "");
        putName (m.audioFileList.data() + 11 * audioFileEntrySize, audioFileNameLength, "Late Take");
        putName (m.activeAudioFileList.data() + 5 * activeAudioFileEntrySize, activeAudioFileNameLength, "Late Take");
        return 0;
    });
    // Only the local record gets sound 539 + 5. The shown item should follow from the reloaded
    // lists, where active entry 5 is now "Late Take", full entry 11, which is item 551.
    deviceSends ([] (_INSTRUMENT_ENTRY& e) { e.soundNumber.set (539 + 5); });
    const auto uploads = emulated.observations().uploadsCompleted;
    const auto announce = emulated.observations().lastAnnounce;

    emulated.reportActiveAudioListChanged();
    EXPECT_TRUE (pumpUntil ([&] { return panel.soundCombo.getSelectedId() == 540 + 11; }));
    EXPECT_LT (panel.soundCombo.indexOfItemId (540 + 2), 0) << "a file that is gone cannot be chosen";
    std::map<int, std::vector<MenuItemInfo>> items;
    collectItems (*panel.soundCombo.getRootMenu(), "", items);
    ASSERT_EQ (items[540 + 11].size(), 1u);
    EXPECT_EQ (items[540 + 11][0].path, "/Audio File");
    EXPECT_EQ (topLevelNames (*panel.soundCombo.getRootMenu()).size(), 7) << "one audio file menu";

    pumpUntil ([&] { return ! device.isBusy(); });
    EXPECT_EQ (emulated.observations().uploadsCompleted, uploads);
    // Rebuilding the menu and reselecting the item must not count as choosing a sound, so no
    // upload and no new announce happen.
    EXPECT_EQ (emulated.observations().lastAnnounce, announce) << "no sound was chosen";
    device.removeChangeListener (&panel);
}

TEST_F (OscPanel, StoredKnobValuesOutsideTheirRangesAreShownLimited)
{
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        e.pitch.set (60000);
        e.reverse.set (7);
    });
    showSound (300);
    // The pitch word 60000 lies far above the top of the range, so it shows as +24. A reverse word
    // of 7 shows as 1.
    EXPECT_EQ (panel.pitchSlider.getValue(), 24.0);
    EXPECT_EQ (panel.onOffSlider.getValue(), 1.0);

    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        e.oscillators[0].level.set (500);
        e.oscillators[0].pitch.set (0);
    });
    showSound (0);
    EXPECT_EQ (panel.activeOscillatorTab(), 0);
    // A level of 500 is shown as the knob's maximum, 100. A pitch word of 0 shows as -24.
    EXPECT_EQ (panel.onOffSlider.getValue(), 100.0);
    EXPECT_EQ (panel.pitchSlider.getValue(), -24.0);
    EXPECT_TRUE (device.describePendingEdits().empty()) << "showing a value limited edits nothing";
}

TEST_F (OscPanel, WithoutASelectedInstrumentNothingChangesNothingIsWrittenAndNothingSent)
{
    showSound (222);
    const auto before = device.patternRecord (0).data;
    // With a pattern number that names no record, there is no selected entry to show or edit.
    device.currentPattern = 400;   // names no record
    emulated.clearReceived();

    panel.updateFromDevice();
    // The refresh leaves the combo where it was: 223, which is sound 222.
    EXPECT_EQ (panel.soundCombo.getSelectedId(), 223);

    panel.pitchSlider.setValue (5.0, juce::sendNotificationSync);
    panel.onOffSlider.setValue (0.0, juce::sendNotificationSync);
    panel.menuAnswer = 3;
    // The handler is called directly with a menu answer ready, so no click has to be posted.
    panel.buttonClicked (&panel.waveButtons[0]);
    EXPECT_TRUE (device.describePendingEdits().empty());

    device.currentPattern = 0;
    const auto after = device.patternRecord (0).data;
    // The record is compared after the valid pattern number is restored, to prove that no byte of
    // it was written.
    EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0);
}

//==============================================================================
// Edits

TEST_F (OscPanel, TheKnobsWriteTheWordsOfTheViewTheyShow)
{
    // (pitch + 24) x 100 at 2 in the sample view, at 8, 16, 24 on the tabs; levels at 10, 18, 26.
    struct Case
    {
        int sound, tab;
        size_t pitchAt, levelAt;
    } views[] = {
        { 222, -1, 2, 0 }, { 2, 0, 8, 10 }, { 2, 1, 16, 18 }, { 2, 2, 24, 26 },
    };
    // Each pitch is stored as (pitch + 24) * 100, rounded to a whole number. For example, -23.8
    // gives 20 and 0.3 gives 2430.
    const std::pair<double, uint16_t> pitches[] = { { -24.0, 0 }, { 24.0, 4800 }, { 0.0, 2400 }, { -23.8, 20 }, { 0.3, 2430 } };
    for (const auto& v : views)
    {
        showSound (v.sound);
        if (v.tab >= 0)
            click (panel.tabButtons[(size_t) v.tab]);
        ASSERT_EQ (panel.activeOscillatorTab(), v.tab);
        const auto untouched = entry();

        for (auto [pitch, stored] : pitches)
        {
            // The value is first set silently to a different one, so that the synchronous set is a
            // real change and the Slider notifies.
            panel.pitchSlider.setValue (pitch == 0.0 ? 1.0 : 0.0, juce::dontSendNotification);
            panel.pitchSlider.setValue (pitch, juce::sendNotificationSync);
            EXPECT_EQ (word (v.pitchAt), stored) << v.tab << " " << pitch;
        }
        if (v.levelAt != 0)
        {
            panel.onOffSlider.setValue (77.0, juce::sendNotificationSync);
            EXPECT_EQ (word (v.levelAt), 77) << v.tab;
        }
        // Nothing else of the entry moved.
        auto after = entry();
        // The two words the knobs edited are restored in a copy, so memcmp then finds any other
        // byte that moved.
        setU16 (bytesOf (after) + v.pitchAt, getU16 (bytesOf (untouched) + v.pitchAt));
        if (v.levelAt != 0)
            setU16 (bytesOf (after) + v.levelAt, getU16 (bytesOf (untouched) + v.levelAt));
        EXPECT_EQ (std::memcmp (&after, &untouched, sizeof after), 0) << v.tab;
    }
}

TEST_F (OscPanel, EveryPitchStepOfTheKnobIsStoredExactly)
{
    showSound (222);
    // The loop covers the 481 steps of 0.1 from -24 to +24. Each step must store exactly step *
    // 10, so a rounding slip shows at the first step that drifts.
    for (int step = 0; step <= 480; ++step)
    {
        panel.pitchSlider.setValue (-24.0 + step * 0.1, juce::dontSendNotification);
        panel.sliderValueChanged (&panel.pitchSlider);
        ASSERT_EQ (word (Offset::pitch), step * 10) << step;
    }
}

TEST_F (OscPanel, AKnobMoveThatLeavesItsWordAsItWasSendsNothing)
{
    const auto start = [] (_INSTRUMENT_ENTRY& e) {
        e.reverse.set (1);
        e.pitch.set (2400);
    };
    // The same start values go into the emulator's memory and into the local record, so the two
    // agree before any step runs.
    emulated.withMemory ([&] (ZarvoEmulatorMemory& m) { start (m.patterns[0].data.instruments[selected]); });
    deviceSends (start);
    showSound (222);
    ASSERT_TRUE (linkAtRest (device));

    struct Step
    {
        juce::Slider* slider;
        double value;
        int uploads;
        uint16_t reverse, pitch;
    } steps[] = {
        { &panel.onOffSlider, 1.0, 0, 1, 2400 },   // the stored value again: nothing
        { &panel.onOffSlider, 0.0, 1, 0, 2400 },
        { &panel.onOffSlider, 0.0, 0, 0, 2400 },
        { &panel.pitchSlider, 0.0, 0, 0, 2400 },   // the same word: nothing either
        { &panel.pitchSlider, 3.0, 1, 0, 2700 },
        { &panel.onOffSlider, 1.0, 1, 1, 2700 },
    };
    for (const auto& s : steps)
    {
        const int before = uploadsDone();
        emulated.clearReceived();
        // The silent set followed by a direct call delivers a move even when the value does not
        // change, which Slider notifications would not do.
        s.slider->setValue (s.value, juce::dontSendNotification);
        panel.sliderValueChanged (s.slider);
        ASSERT_TRUE (linkAtRest (device));
        // An upload happens only when the stored word changes. For example, pitch 0.0 maps to
        // 2400, the word already held, so it sends nothing.
        EXPECT_EQ (uploadsDone() - before, s.uploads) << s.value;
        EXPECT_EQ (emulated.received().empty(), s.uploads == 0) << s.value;
        EXPECT_EQ (word (Offset::reverse), s.reverse);
        EXPECT_EQ (word (Offset::pitch), s.pitch);
        EXPECT_EQ (emulatedEntry().reverse.get(), s.reverse) << "the device holds what the knob shows";
    }
}

TEST_F (OscPanel, AWaveShapeChoiceSetsTheButtonAndTheWordAndADismissedMenuOrTheSameShapeSendsNothing)
{
    deviceSends ([] (_INSTRUMENT_ENTRY& e) {
        for (auto& o : e.oscillators)
            o.waveShape.set (0);
    });
    showSound (5);
    struct Step
    {
        int oscillator, answer;
        uint16_t stored;   // word of that oscillator afterwards
        int sends;
    } steps[] = {
        { 0, 4, 3, 1 }, { 1, 6, 5, 1 }, { 2, 9, 8, 1 },
        { 2, 0, 8, 0 },   // dismissed
        { 1, 6, 5, 0 },   // the shape it has
    };
    ASSERT_TRUE (linkAtRest (device));
    for (const auto& s : steps)
    {
        const int before = uploadsDone();
        panel.menuAnswer = s.answer;
        click (panel.waveButtons[(size_t) s.oscillator]);
        ASSERT_EQ (panel.menuTargets.back(), &panel.waveButtons[(size_t) s.oscillator]);
        // Each oscillator's wave shape word sits 8 bytes after the previous one, starting at
        // Offset::oscillators.
        EXPECT_EQ (word (Offset::oscillators + (size_t) s.oscillator * 8), s.stored);
        EXPECT_TRUE (sameImage (panel.waveButtons[(size_t) s.oscillator].getImageForCurrentState(),
                                ZarvoOscTables::waveShapePicture (s.stored + 1)));
        ASSERT_TRUE (linkAtRest (device));
        EXPECT_EQ (uploadsDone() - before, s.sends);
    }
}

//==============================================================================
// Against the emulated device

TEST_F (OscPanel, ChoosingASoundSendsSetOscillatorAndTheRefreshBringsBackTheDevicesRecord)
{
    device.addChangeListener (&panel);   // as the main window's refresh does
    panel.updateFromDevice();

    struct Case
    {
        int itemId;
        uint8_t part;
        uint16_t value;
        uint16_t deviceSound;   // what the device makes of it
        int shownItem;
    } cases[] = {
        { 3, 0, 2, 2, 3 },                 // built-in sound 2
        { 539, 0, 538, 538, 539 },         // "Off"
        { 547, 1, 7, 539 + 1, 547 },       // full-list file 7, which the device plays as active file 1
        { 542, 1, 2, 539 + 0, 542 },
    };
    for (const auto& c : cases)
    {
        // The device's answer to the command: another sound and other settings for the instrument.
        emulated.withMemory ([&] (ZarvoEmulatorMemory& m) {
            auto& e = m.patterns[0].data.instruments[selected];
            e.soundNumber.set (c.deviceSound);
            e.pitch.set ((uint16_t) (1000 + c.value));
            return 0;
        });
        const auto uploads = emulated.observations().uploadsCompleted;
        const auto downloads = emulated.observations().downloadsCompleted;

        emulated.clearReceived();
        choose (panel.soundCombo, c.itemId);
        // The setOscillator command carries the instrument, the part (0 for a built-in sound, 1
        // for an audio file) and the value as two 7-bit bytes, low first. For example, 538 is sent
        // as 26 and 4.
        ASSERT_TRUE (pumpUntil ([&] { return emulated.countReceived (ZarvoSysex::command (ZarvoSysex::setOscillator, { selected, c.part, (uint8_t) (c.value & 0x7F), (uint8_t) (c.value >> 7) })) == 1; }));
        const auto announce = emulated.observations().lastAnnounce;
        ASSERT_TRUE (announce.has_value());
        EXPECT_EQ (*announce, (ZarvoEmulatorCore::Observations::Announce { selected, c.part, c.value })) << c.itemId;

        // The test waits for at least two downloads after the command and for the device object to
        // go idle before it compares the records.
        ASSERT_TRUE (pumpUntil ([&] { return emulated.observations().downloadsCompleted >= downloads + 2 && ! device.isBusy(); }));
        pumpUntil ([&] { return panel.soundCombo.getSelectedId() == c.shownItem && entry().pitch.get() == 1000 + c.value; });
        const auto remote = emulatedEntry();
        const auto local = entry();
        // The local entry must match the emulator's byte for byte, including the pitch of 1000 +
        // value that the device set.
        EXPECT_EQ (std::memcmp (&local, &remote, sizeof remote), 0) << c.itemId;
        EXPECT_EQ (panel.soundCombo.getSelectedId(), c.shownItem) << c.itemId;
        EXPECT_EQ (emulated.observations().uploadsCompleted, uploads) << "a sound choice uploads nothing";
    }
    device.removeChangeListener (&panel);
}

TEST_F (OscPanel, EditsUploadTheDataPartAnnouncedAsTheSoundsKind)
{
    struct Case
    {
        const char* what;
        int sound;
        std::function<void()> edit;
        size_t offset;
        uint16_t stored;
        bool byte;
    } cases[] = {
        { "launch mode of a user audio file", 539 + 1,
          [&] { choose (panel.launchCombo, 3); }, Offset::launchMode, 2, true },
        { "wave shape of oscillator 2", 4,
          [&] { panel.menuAnswer = 6; click (panel.waveButtons[1]); }, Offset::oscillators + 8, 5, false },
        { "pitch of a sample", 300,
          [&] {
              // The silent set to 0.0 makes -1.5 a real change. The word becomes (-1.5 + 24) * 100
              // = 2250.
              panel.pitchSlider.setValue (0.0, juce::dontSendNotification);
              panel.pitchSlider.setValue (-1.5, juce::sendNotificationSync);
          },
          Offset::pitch, 2250, false },
        { "level of oscillator 1", 4,
          [&] {
              click (panel.tabButtons[0]);
              panel.onOffSlider.setValue (0.0, juce::dontSendNotification);
              panel.onOffSlider.setValue (64.0, juce::sendNotificationSync);
          },
          Offset::oscillators + 4, 64, false },
    };
    for (const auto& c : cases)
    {
        showSound (c.sound);
        // An edit is refused while the last one's exchange is still ending on the link thread.
        ASSERT_TRUE (pumpUntil ([&] { return ! device.isBusy(); })) << c.what;
        const auto uploads = emulated.observations().uploadsCompleted;
        c.edit();
        ASSERT_TRUE (pumpUntil ([&] { return emulated.observations().uploadsCompleted == uploads + 1; })) << c.what;

        EXPECT_EQ (c.byte ? bytes()[c.offset] : word (c.offset), c.stored) << c.what;
        EXPECT_TRUE (deviceHoldsDataPart (emulated, device)) << c.what;
        const auto announce = emulated.observations().lastAnnounce;
        ASSERT_TRUE (announce.has_value());
        // The announce names the sound's kind: part 1 for an audio file from 539 upward and 0
        // otherwise, with the sound number as its value.
        EXPECT_EQ (*announce, (ZarvoEmulatorCore::Observations::Announce { selected, (uint8_t) (c.sound >= 539 ? 1 : 0),
                                                                            (uint16_t) c.sound }))
            << c.what;
    }
}

TEST_F (OscPanel, AKnobDragEndsWithTheDeviceHoldingItsLastValue)
{
    showSound (300);
    // The moves of one drag, none waiting for the device, and no drag end.
    for (double pitch : { 3.0, 5.0, 6.5, 7.0 })
        panel.pitchSlider.setValue (pitch, juce::sendNotificationSync);
    ASSERT_TRUE (linkAtRest (device));
    // The last move, 7.0, is stored as (7 + 24) * 100 = 3100. The emulator must end holding it
    // although no move waited for the device.
    EXPECT_EQ (emulatedEntry().pitch.get(), 3100);
    EXPECT_TRUE (deviceHoldsDataPart (emulated, device));
}

//==============================================================================
// Paint and colour

TEST_F (OscPanel, PaintsTheCaptionBarInThePanelColourWithLaunchOnlyForAudioFiles)
{
    const juce::Colour colour (0xff20c0f0);
    panel.setColour (colour);
    // The caption row is split into three columns of (118 - 4) / 3 = 38 pixels, starting at x = 2,
    // 40 and 78.
    const int column = (118 - 4) / 3;

    // Inside the 38 by 16 box at the caption row, this returns the width spanned by near-black
    // text pixels. When there are none it returns -1 - 38 + 1 = -38, so "no caption" is tested as
    // at most 0.
    const auto captionWidth = [] (const juce::Image& image, int x) {
        const auto area = image.getClippedImage ({ x, 86, column, 16 });
        int left = column, right = -1;
        for (int y = 0; y < 16; ++y)
            for (int px = 0; px < column; ++px)
                if (PaintProbe::near (area.getPixelAt (px, y), juce::Colour (0xff000000), 40))
                {
                    left = std::min (left, px);
                    right = std::max (right, px);
                }
        return right - left + 1;
    };
    const auto paintPanel = [&] { return PaintProbe::paint (118, 146, [&] (juce::Graphics& g) { panel.paint (g); }); };

    showSound (539 + 1);
    auto image = paintPanel();
    EXPECT_EQ (image.getPixelAt (114, 87), colour);
    EXPECT_EQ (image.getPixelAt (1, 101), colour);
    EXPECT_GT (captionWidth (image, 2), 0) << "PITCH";
    EXPECT_GT (captionWidth (image, 2 * column + 2), 0) << "LAUNCH";
    const int reverseWidth = captionWidth (image, column + 2);

    showSound (3);
    image = paintPanel();
    EXPECT_LE (captionWidth (image, 2 * column + 2), 0) << "no LAUNCH";
    const int levelWidth = captionWidth (image, column + 2);
    EXPECT_GT (levelWidth, 0);
    // The middle caption reads REVERSE in the audio file view and LEVEL in the tab view, so the
    // two widths tell the captions apart.
    EXPECT_GT (reverseWidth, levelWidth) << "REVERSE is the wider caption";

    panel.setActive (false);
    image = paintPanel();
    EXPECT_EQ (image.getPixelAt (114, 87), colour) << "the caption bar keeps the colour";
    // While inactive, the title bar turns grey but the caption bar keeps the panel colour.
    EXPECT_EQ (image.getPixelAt (114, 10), juce::Colour (0xff66696d));
}

TEST_F (OscPanel, TheColourTintsThePictureAndTheSelectedOscillatorOnly)
{
    showSound (4);
    click (panel.tabButtons[2]);
    const juce::Colour colour (0xffe04080);
    panel.setColour (colour);

    EXPECT_EQ (panel.getColour(), colour);
    // The colour tints the icon and only the selected oscillator's tab and wave button. The pitch
    // knob's fill stays grey.
    EXPECT_EQ (panel.icon.findColour (tintColourId), colour);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (panel.tabButtons[i].isColourSpecified (tintColourId), i == 2);
        EXPECT_EQ (panel.waveButtons[i].isColourSpecified (tintColourId), i == 2);
    }
    EXPECT_EQ (panel.tabButtons[2].findColour (tintColourId), colour);
    EXPECT_EQ (panel.waveButtons[2].findColour (tintColourId), colour);
    EXPECT_EQ (panel.pitchSlider.findColour (ZarvoColourIds::rotarySliderFill), juce::Colour (0xff66696d));

    // A tab chosen later carries the panel colour at once.
    click (panel.tabButtons[0]);
    EXPECT_EQ (panel.tabButtons[0].findColour (tintColourId), colour);
}

TEST (OnOffSlider, ShowsOnAndOffInSwitchModeAndNumbersOtherwise)
{
    ZarvoOnOffSlider slider;
    slider.setRange (0.0, 100.0, 1.0);
    // In switch mode only 0 reads OFF, and any other value, including 0.4 and NaN, reads ON.
    const std::pair<double, const char*> cases[] = { { 0.0, "OFF" }, { 1.0, "ON" }, { 0.4, "ON" }, { std::nan (""), "ON" } };
    for (auto [value, text] : cases)
        EXPECT_EQ (slider.getTextFromValue (value), text) << value;

    slider.setOnOffMode (false);
    EXPECT_EQ (slider.getTextFromValue (42.0), "42");
    EXPECT_EQ (slider.getTextFromValue (0.0), "0");
}

//==============================================================================
// A sound choice that the device refuses: no device here, so nothing follows it.

TEST (OscPanelWithoutADevice, AfterARefusedSoundChoiceTheKnobsEditTheViewTheyShowAndNothingWasWrittenOrSent)
{
    // No emulator sits on this bus, so the sound choice is never answered and no refresh follows
    // it.
    Zarvo device { std::make_shared<VirtualMidiBus>(), ZarvoTimings {} };
    OscProbe panel { device };
    deviceSendsEntry (device, [] (_INSTRUMENT_ENTRY& e) {
        e.soundNumber.set (222);   // a kick: the sample view
        e.pitch.set (1200);        // -12
        e.reverse.set (1);
        e.oscillators[0].pitch.set (2900);   // +5
        e.oscillators[0].level.set (80);
    });
    const auto entry = [&] { return device.patternRecord (0).data.instruments[device.selectedInstrument()]; };
    panel.updateFromDevice();
    ASSERT_TRUE (panel.onOffSlider.isOnOffMode());

    const auto before = entry();
    // Without an answer the combo's choice still switches the view locally. LEVEL shows oscillator
    // 0's level and the pitch shows (2900 - 2400) / 100 = 5.
    panel.soundCombo.setSelectedId (3, juce::sendNotificationSync);   // "Single Wave": the tab view
    EXPECT_EQ (panel.activeOscillatorTab(), 0);
    EXPECT_FALSE (panel.onOffSlider.isOnOffMode());
    EXPECT_EQ (panel.onOffSlider.getMaximum(), 100.0);
    EXPECT_EQ (panel.onOffSlider.getValue(), 80.0) << "LEVEL shows the oscillator's level";
    EXPECT_NEAR (panel.pitchSlider.getValue(), 5.0, 1e-9);
    const auto after = entry();
    EXPECT_EQ (std::memcmp (&before, &after, sizeof after), 0) << "the choice wrote nothing";
    EXPECT_TRUE (device.describePendingEdits().empty());

    // One step of LEVEL is one step of the level.
    panel.onOffSlider.setValue (81.0, juce::sendNotificationSync);
    // The edit writes only oscillator 0's level. REVERSE's word keeps its 1 from the sample view.
    EXPECT_EQ (entry().oscillators[0].level.get(), 81);
    EXPECT_EQ (entry().reverse.get(), 1);

    // And back to a sample: REVERSE again, with the sample's own values.
    panel.soundCombo.setSelectedId (223, juce::sendNotificationSync);
    EXPECT_TRUE (panel.onOffSlider.isOnOffMode());
    EXPECT_EQ (panel.onOffSlider.getMaximum(), 1.0);
    EXPECT_EQ (panel.onOffSlider.getValue(), 1.0);
    // The sample view shows the entry's own pitch word, 1200, as -12.
    EXPECT_NEAR (panel.pitchSlider.getValue(), -12.0, 1e-9);
}
