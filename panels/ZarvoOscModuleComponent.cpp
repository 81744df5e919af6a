#include "ZarvoOscModuleComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoConstants.h"
#include "ZarvoOscTables.h"
#include "ZarvoParsers.h"
#include "ZarvoTypeface.h"

#include <algorithm>

using namespace ZarvoOscTables;

namespace
{
namespace Offset = InstrumentEntryOffset;

constexpr size_t oscillatorField (int oscillator, size_t field)
{
    return Offset::oscillators + (size_t) oscillator * Offset::oscillatorStride + field;
}

// Where the two knobs read and write: the sample view, then the tabs of oscillators 1 to 3.
// The pitch is stored as (pitch + 24) x 100.
struct KnobFields
{
    size_t pitch;
    size_t onOff;   // REVERSE in the sample view, LEVEL on a tab
};

constexpr std::array<KnobFields, 4> knobFields { {
    { Offset::pitch, Offset::reverse },
    { oscillatorField (0, Offset::oscillatorPitch), oscillatorField (0, Offset::oscillatorLevel) },
    { oscillatorField (1, Offset::oscillatorPitch), oscillatorField (1, Offset::oscillatorLevel) },
    { oscillatorField (2, Offset::oscillatorPitch), oscillatorField (2, Offset::oscillatorLevel) },
} };

constexpr double minPitch = -24.0, maxPitch = 24.0;
constexpr int maxLevel = 100;

const auto soundWord = ZarvoBinding::instrumentWord (Offset::soundNumber);
// A wave shape word holds the shape's menu id - 1.
ZarvoBinding waveShapeWord (int oscillator)
{
    return ZarvoBinding::instrumentWord (oscillatorField (oscillator, Offset::oscillatorWaveShape), -1);
}

// The category of a list item: "Off" (and no selection) has none.
int itemCategory (int soundIndex)
{
    if (soundIndex == PatternLimits::soundOff)
        return noCategory;
    return soundCategoryOf (soundIndex);
}

} // namespace

ZarvoOscModuleComponent::ZarvoOscModuleComponent (Zarvo& d)
    : ZarvoModuleComponent (d, (int) DataPart::Oscillator, "OSCILLATOR", juce::Justification::centred)
{
    icon.setBounds (16, 24, 85, 38);
    addAndMakeVisible (icon);

    buildSoundList();
    soundCombo.setSelectedId (offItemId, juce::dontSendNotification);
    addList (soundCombo, { 12, 64, 100, 20 }, this);

    styleKnob (pitchSlider);
    pitchSlider.setRange (minPitch, maxPitch, 0.1);
    pitchSlider.addListener (this);
    pitchSlider.setBounds (6, 102, 30, 40);
    addAndMakeVisible (pitchSlider);

    styleKnob (onOffSlider);
    onOffSlider.setRange (0.0, 1.0, 1.0);
    onOffSlider.setOnOffMode (true);
    onOffSlider.addListener (this);
    onOffSlider.setBounds (46, 102, 30, 40);
    addAndMakeVisible (onOffSlider);

    launchCombo.addItem ("Gate", 1);
    launchCombo.addItem ("Toggle", 2);
    launchCombo.addItem ("One shot", 3);
    addList (launchCombo, { 76, 112, 40, 16 }, this, false);
    bindings.bind (launchCombo, ZarvoBinding::instrumentByte (Offset::launchMode, -1));

    for (int i = 0; i < 3; ++i)
    {
        auto& wave = waveButtons[(size_t) i];
        wave.setTriggeredOnMouseDown (true);
        wave.setClickingTogglesState (false);
        wave.addListener (this);
        wave.setBounds (6 + 40 * i, 38, 27, 27);
        addChildComponent (wave);

        auto& tab = tabButtons[(size_t) i];
        const auto picture = oscillatorTabPicture (i);
        tab.setStateImages (picture, picture, picture, picture);
        tab.setClickingTogglesState (true);
        tab.addListener (this);
        tab.setBounds (6 + 40 * i, 20, 27, 17);
        addChildComponent (tab);
    }

    // The tint marks the selected oscillator: its tab and the waveform button below it.
    tabButtons[0].setColour (tintColourId, getColour());
    waveButtons[0].setColour (tintColourId, getColour());
    tabButtons[0].setToggleState (true, juce::dontSendNotification);
}

ZarvoOscModuleComponent::~ZarvoOscModuleComponent()
{
    soundCombo.removeListener (this);
    launchCombo.removeListener (this);
    pitchSlider.removeListener (this);
    onOffSlider.removeListener (this);
    for (auto* buttons : { &waveButtons, &tabButtons })
        for (auto& b : *buttons)
            b.removeListener (this);
}

//==============================================================================
// The sound list

void ZarvoOscModuleComponent::buildSoundList()
{
    auto& root = *soundCombo.getRootMenu();
    root.addItem (offItemId, waveformNames()[PatternLimits::soundOff]);

    for (const auto& place : soundMenuPlaces)
    {
        juce::PopupMenu submenu;
        auto& parent = place.submenu != nullptr ? submenu : root;
        for (int c = place.firstCategory; c <= place.lastCategory; ++c)
            buildWaveformMenu (parent, c);
        if (place.submenu != nullptr)
            root.addSubMenu (place.submenu, submenu);
    }
}

void ZarvoOscModuleComponent::buildWaveformMenu (juce::PopupMenu& parent, int category)
{
    // Only the built-in categories: their sounds are all names of the table.
    if (category < 0 || category >= userAudioCategory)
        return;

    const auto& names = waveformNames();
    const auto addSounds = [&names] (juce::PopupMenu& menu, int first, int count)
    {
        for (int s = first; s < first + count && s < ZarvoConstants::waveformCount; ++s)
            menu.addItem (s + 1, names[(size_t) s]);
    };

    const auto& range = soundCategoryRanges[(size_t) category];
    juce::PopupMenu menu;
    if (category == basicSynthCategory)
    {
        for (size_t g = 0; g < waveGroupNames.size(); ++g)
        {
            juce::PopupMenu group;
            addSounds (group, range.first + (int) g * soundsPerWaveGroup, soundsPerWaveGroup);
            menu.addSubMenu (waveGroupNames[g], group);
        }
    }
    else
    {
        addSounds (menu, range.first, range.count);
    }
    parent.addSubMenu (instrumentCategoryNames()[(size_t) category], menu);
}

void ZarvoOscModuleComponent::buildAudioFileMenu()
{
    std::vector<AudioFileEntry> files, active;
    device.getAudioFiles (files);
    device.getActiveAudioFiles (active);
    if (audioFileMenu != nullptr && files == menuFiles && active == menuActiveFiles)
        return;
    menuFiles = files;
    menuActiveFiles = active;

    audioFileMenu = std::make_unique<juce::PopupMenu>();
    for (const auto& file : files)
        if (file.index >= 0 && file.index < (int) ZarvoLists::audioFileCount)
            audioFileMenu->addItem (firstAudioFileItemId + file.index, juce::String::fromUTF8 (file.name.c_str()),
                                    file.enabled);

    // The list's menu holds a copy: replace it in place, so the other items and the selection stay.
    juce::PopupMenu::MenuItemIterator it (*soundCombo.getRootMenu());
    while (it.next())
    {
        if (it.getItem().subMenu != nullptr && it.getItem().text == audioFileMenuName)
        {
            it.getItem().subMenu = std::make_unique<juce::PopupMenu> (*audioFileMenu);
            return;
        }
    }
    soundCombo.getRootMenu()->addSubMenu (audioFileMenuName, *audioFileMenu);
}

namespace
{
// The device names an active file by its full name's stem (without the extension), cut to the
// active list's 16 bytes. Bytes, not characters: a cut may split a UTF-8 sequence.
std::string activeNameOf (const std::string& fullName)
{
    const auto dot = fullName.rfind ('.');
    const auto stem = dot == std::string::npos ? fullName : fullName.substr (0, dot);
    return stem.substr (0, ZarvoLists::activeAudioFileNameLength);
}
} // namespace

int ZarvoOscModuleComponent::audioFileItemFor (int activeFileNumber) const
{
    // Sound 539 + k names the active list's entry k; the menu lists the device's full list, so
    // the file is found there by the name the device gave the active entry: the full name
    // itself, or else the first whose stem, cut as the device cuts it, is that name.
    std::vector<AudioFileEntry> active;
    device.getActiveAudioFiles (active);
    const auto file = std::find_if (active.begin(), active.end(),
                                    [activeFileNumber] (const AudioFileEntry& e) { return e.index == activeFileNumber; });
    if (file == active.end())
        return 0;

    std::vector<AudioFileEntry> all;
    device.getAudioFiles (all);
    auto named = std::find_if (all.begin(), all.end(), [&file] (const AudioFileEntry& e) { return e.name == file->name; });
    if (named == all.end())
        named = std::find_if (all.begin(), all.end(), [&file] (const AudioFileEntry& e) { return activeNameOf (e.name) == file->name; });
    if (named == all.end())
        return 0;
    return firstAudioFileItemId + named->index;
}

void ZarvoOscModuleComponent::selectSound (int soundNumber)
{
    const bool audioFile = soundNumber >= PatternLimits::firstUserAudioSound;
    const int id = audioFile ? audioFileItemFor (soundNumber - PatternLimits::firstUserAudioSound) : soundNumber + 1;
    if (id != 0 && soundCombo.indexOfItemId (id) >= 0)
    {
        unlistedAudioFile = false;
        soundCombo.setSelectedId (id, juce::dontSendNotification);
        return;
    }
    if (! audioFile)
        return;   // a built-in sound always has its item

    // An audio file that no list holds: no item, never the one shown before, which may be
    // another instrument's sound.
    unlistedAudioFile = true;
    soundCombo.setSelectedId (0, juce::dontSendNotification);
}

void ZarvoOscModuleComponent::updateSoundCategory (juce::ComboBox* combo)
{
    if (combo != &soundCombo)
        return;

    // An audio file that the lists cannot name still shows what an audio file shows.
    const bool placeholder = unlistedAudioFile && soundCombo.getSelectedId() == 0;
    const int sound = placeholder ? PatternLimits::firstUserAudioSound : selectedSoundIndex();
    const int category = itemCategory (sound);

    launchCombo.setVisible (category == userAudioCategory);

    if (tabButtons[0].isVisible())
        for (auto* buttons : { &waveButtons, &tabButtons })
            for (auto& b : *buttons)
                b.setVisible (false);

    if (category == basicSynthCategory)
    {
        for (auto* buttons : { &waveButtons, &tabButtons })
            for (auto& b : *buttons)
                b.setVisible (true);
        icon.setImage ({});
    }
    else
    {
        icon.setImage (categoryPicture (category));   // none for noCategory
    }

    onOffSlider.setEnabled (isReversible (sound));
    showKnobs();
}

void ZarvoOscModuleComponent::showKnobs()
{
    // The knobs edit the view they show: after a sound choice too, also one that the device
    // refused and that no refresh will follow.
    const int tab = activeOscillatorTab();
    const auto& fields = knobFields[(size_t) (tab + 1)];
    bindings.bind (pitchSlider, ZarvoBinding::instrumentWord (fields.pitch, -minPitch, 100.0));
    bindings.bind (onOffSlider, ZarvoBinding::instrumentWord (fields.onOff));

    onOffSlider.setOnOffMode (tab == -1);
    onOffSlider.setRange (0.0, tab == -1 ? 1.0 : (double) maxLevel, 1.0);
    // The sliders limit what the device stored to their ranges.
    bindings.refresh (onOffSlider);
    bindings.refresh (pitchSlider);
    onOffSlider.updateText();
}

int ZarvoOscModuleComponent::soundCategoryOf (int sound) { return ZarvoOscTables::soundCategoryOf (sound); }

//==============================================================================
// Oscillators

int ZarvoOscModuleComponent::activeOscillatorTab() const
{
    for (int i = 0; i < 3; ++i)
    {
        const auto& tab = tabButtons[(size_t) i];
        if (tab.isVisible() && tab.getToggleState())
            return i;
    }
    return -1;
}

juce::PopupMenu ZarvoOscModuleComponent::buildWaveShapeMenu (int oscillator)
{
    juce::PopupMenu menu;
    for (const auto& shape : waveShapeMenuOrder)
        if (oscillator >= shape.firstOscillator)
            menu.addItem (shape.id, shape.text, true, false, waveShapePicture (shape.id));
    return menu;
}

void ZarvoOscModuleComponent::setWaveShapeImage (LumoImageButton& button, int waveShapeId)
{
    const auto picture = waveShapePicture (waveShapeId);   // null outside 1 to 9
    button.setStateImages (picture, picture, picture, picture);
}

int ZarvoOscModuleComponent::showWaveShapeMenu (juce::PopupMenu& menu, juce::Component& target)
{
    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&target));
}

void ZarvoOscModuleComponent::selectTab (int index)
{
    for (auto& tab : tabButtons)
    {
        tab.removeColour (tintColourId);
        tab.setToggleState (false, juce::dontSendNotification);
    }
    tabButtons[(size_t) index].setToggleState (true, juce::dontSendNotification);
    for (auto& wave : waveButtons)
        wave.removeColour (tintColourId);
    tabButtons[(size_t) index].setColour (tintColourId, getColour());
    waveButtons[(size_t) index].setColour (tintColourId, getColour());

    // Only re-reads the entry for that oscillator; nothing is sent.
    updateFromDevice();
    repaint();
}

void ZarvoOscModuleComponent::chooseWaveShape (int oscillator, int waveShapeId)
{
    if (waveShapeId < 1 || waveShapeId > waveShapeCount)
        return;   // dismissed

    setWaveShapeImage (waveButtons[(size_t) oscillator], waveShapeId);
    const auto binding = waveShapeWord (oscillator);
    write (binding, binding.toStored (waveShapeId));
}

//==============================================================================
// Refresh and edits

void ZarvoOscModuleComponent::updateFromDevice()
{
    const auto sound = soundWord.read (device);
    if (! sound)
        return;

    buildAudioFileMenu();
    selectSound (*sound);
    updateSoundCategory (&soundCombo);

    if (soundCategoryOf (*sound) == basicSynthCategory)
        for (int i = 0; i < 3; ++i)
        {
            const auto binding = waveShapeWord (i);
            if (const auto shape = binding.read (device))
                setWaveShapeImage (waveButtons[(size_t) i], (int) binding.toValue (*shape));
        }

    // A mode above One shot names no item: the list then shows none.
    bindings.refresh (launchCombo);
    repaint();
}

void ZarvoOscModuleComponent::comboBoxChanged (juce::ComboBox* combo)
{
    updateSoundCategory (combo);
    if (combo != &soundCombo)
    {
        bindings.edit (combo);
        return;
    }

    const int value = combo->getSelectedId() - 1;
    if (value < 0)
        return;   // nothing selected: nothing to choose
    // The device applies the sound itself; its data part comes back with the refresh.
    const bool audioFile = value >= PatternLimits::firstUserAudioSound;
    const int number = audioFile ? value - PatternLimits::firstUserAudioSound : value;
    device.setOscillator (audioFile ? 1 : 0, number & 0xffff, true);
}

void ZarvoOscModuleComponent::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 3; ++i)
    {
        if (button == &tabButtons[(size_t) i])
        {
            selectTab (i);
            return;
        }
        if (button == &waveButtons[(size_t) i])
        {
            auto menu = buildWaveShapeMenu (i);
            chooseWaveShape (i, showWaveShapeMenu (menu, *button));
            return;
        }
    }
}

//==============================================================================

void ZarvoOscModuleComponent::setColour (const juce::Colour& newColour)
{
    ZarvoModuleComponent::setColour (newColour);
    icon.setColour (tintColourId, newColour);
    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        if (tabButtons[i].isColourSpecified (tintColourId))
        {
            tabButtons[i].setColour (tintColourId, newColour);
            waveButtons[i].setColour (tintColourId, newColour);
            break;
        }
    }
}

void ZarvoOscModuleComponent::paintContents (juce::Graphics& g)
{
    fillCaptionStrip (g, 86);
    g.setFont (makeFont (15.0f));
    g.setColour (juce::Colour (0xff000000));
    drawColumnCaptions (g, getWidth(), 86,
                        { "PITCH", tabButtons[0].isVisible() ? "LEVEL" : "REVERSE", launchCombo.isVisible() ? "LAUNCH" : "" });
}
