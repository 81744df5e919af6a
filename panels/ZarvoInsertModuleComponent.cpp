#include "ZarvoInsertModuleComponent.h"
#include "ZarvoColourIds.h"
#include "ZarvoConstants.h"
#include "ZarvoModModuleComponent.h"
#include "ZarvoRateNames.h"
#include "ZarvoTypeface.h"
#include "zarvo_pictures.h"

namespace
{
// The effect list, in the order it shows; id i + 1 is stored type i.
const char* const effectNames[ZarvoInsertModuleComponent::effectCount] = {
    "Bit Crusher", "Distortion", "Chorus",    "Phaser", "Flanger",    "Ring Modulator",
    "3 Band EQ",   "Talk Filter", "Sub Bass", "Pumper", "Compressor",
};


enum class Items
{
    none,
    rateA,        // Phaser
    rateB,        // Flanger
    phaserColour,
    talkType,
    syncRates,    // Pumper
    attack,       // Compressor
};

juce::StringArray itemsOf (Items items)
{
    switch (items)
    {
        // Rate lists A (Phaser) and B (Flanger): free rates up to 50; the Pumper's, note values.
        case Items::rateA: return ZarvoRateNames::freeThenSynced (1, 50);
        case Items::rateB: return ZarvoRateNames::freeThenSynced (0, 50);
        case Items::phaserColour: return { "4 STG", "8 STG", "INV 4", "INV 8" };
        case Items::talkType: return { "iA", "UE", "UA", "oA" };
        case Items::syncRates: return ZarvoRateNames::synced (4);
        case Items::attack: return { "Slow", "Fast" };
        case Items::none: break;
    }
    return {};
}

// One parameter's control. A knob shows the device's word plus its minimum and stores its value
// minus its minimum, so that what it shows is what it stores; a list shows and stores the item
// index.
struct Param
{
    enum Kind
    {
        none,
        knob,
        list
    } kind;
    double minimum = 0, maximum = 0, interval = 1;
    Items items = Items::none;
};

constexpr Param knob (double minimum, double maximum, double interval = 1)
{
    return { Param::knob, minimum, maximum, interval, Items::none };
}
constexpr Param list (Items items) { return { Param::list, 0, 0, 1, items }; }
constexpr Param none { Param::none };

const Param effectParams[ZarvoInsertModuleComponent::effectCount][ZarvoInsertModuleComponent::paramCount] = {
    { knob (4, 16), knob (0, 50), knob (0, 100) },                           // Bit Crusher
    { knob (0, 100), knob (0, 100), knob (0, 100) },                         // Distortion
    { knob (0, 100), knob (1, 50), knob (0, 100) },                          // Chorus
    { list (Items::rateA), list (Items::phaserColour), knob (0, 100) },      // Phaser
    { knob (0, 100), list (Items::rateB), knob (0, 100) },                   // Flanger
    { knob (1, 50), knob (0, 10), knob (0, 100) },                           // Ring Modulator
    { knob (-12, 12, 0.1), knob (-12, 12, 0.1), knob (-12, 12, 0.1) },       // 3 Band EQ
    // DECAY shows the device's word as it is, the value it stores.
    { knob (0, 100), list (Items::talkType), knob (0, 100) },                // Talk Filter
    { knob (30, 250, 10), knob (0, 100), none },                             // Sub Bass
    { knob (0, 100), list (Items::syncRates), none },                        // Pumper
    { knob (0, 10), list (Items::attack), knob (0, 10) },                    // Compressor
};

constexpr size_t effectTableStride = 6;

// Words of the selected instrument's slot record; parameter k is at 2 + 2k.
const auto typeWord = ZarvoBinding::insertEffectWord (InsertEffectOffset::type);
constexpr size_t parameterOffset (int k) { return InsertEffectOffset::parameters + 2 * (size_t) k; }
// The instrument's slot number, 4 for none.
const auto slotByte = ZarvoBinding::instrumentByte (InstrumentEntryOffset::insertEffectSlot);
} // namespace

ZarvoInsertModuleComponent::ZarvoInsertModuleComponent (Zarvo& d)
    : ZarvoModuleComponent (d, (int) DataPart::InsertEffect, "INSERT EFFECT", juce::Justification::centred)
{
    icon.setImage (picture (BinaryData::InsertEffectIcon_png, BinaryData::InsertEffectIcon_pngSize));
    icon.setBounds (40, 26, 40, 31);
    addAndMakeVisible (icon);

    effectCombo.addItem ("Off", offId);
    for (int i = 0; i < effectCount; ++i)
        effectCombo.addItem (effectNames[i], i + 1);
    effectCombo.setSelectedId (offId, juce::dontSendNotification);
    addList (effectCombo, { 12, 64, 100, 20 }, this);

    const juce::Rectangle<int> listBounds[] = { { 1, 112, 40, 16 }, { 39, 112, 40, 16 } };
    for (int k = 0; k < paramListCount; ++k)
    {
        auto& combo = paramCombos[(size_t) k];
        addList (combo, listBounds[k], this, false);
        // A list stores its item index, and only a new one is written and sent.
        bindings.bind (combo, ZarvoBinding::insertEffectWord (parameterOffset (k), -1));
    }

    for (int k = 0; k < paramCount; ++k)
    {
        auto& knob = paramKnobs[(size_t) k];
        styleKnob (knob);
        knob.setRange (0.0, 100.0, 1.0);
        knob.setBounds (6 + 38 * k, 102, 30, 40);
        knob.addListener (this);
        addChildComponent (knob);
        bindings.bind (knob, ZarvoBinding::insertEffectWord (parameterOffset (k)));
    }
}

ZarvoInsertModuleComponent::~ZarvoInsertModuleComponent()
{
    effectCombo.removeListener (this);
    for (auto& combo : paramCombos)
        combo.removeListener (this);
    for (auto& knob : paramKnobs)
        knob.removeListener (this);
}

void ZarvoInsertModuleComponent::setColour (const juce::Colour& newColour)
{
    ZarvoModuleComponent::setColour (newColour);
    icon.setColour (tintColourId, newColour);
}

void ZarvoInsertModuleComponent::updateFromDevice()
{
    for (auto& knob : paramKnobs)
        if (knob.getThumbBeingDragged() >= 0)
            return;

    // A type the list does not have leaves the list without a selection rather than showing
    // "Off" for an instrument that holds a slot.
    int id = offId;
    if (const auto type = typeWord.read (device))
        id = *type < effectCount ? *type + 1 : 0;
    effectCombo.setSelectedId (id, juce::dontSendNotification);
    configureEffectControls (&effectCombo);
}

void ZarvoInsertModuleComponent::configureEffectControls (juce::ComboBox* combo)
{
    if (combo != &effectCombo)
        return;

    for (auto& list : paramCombos)
        list.setVisible (false);

    const int id = effectCombo.getSelectedId();
    if (id >= 1 && id <= effectCount)
    {
        const auto& params = effectParams[id - 1];
        const auto table = device.effectTypeTable();
        static_assert (std::tuple_size<decltype (table)>::value == effectCount * effectTableStride);
        int words[paramCount];
        for (int k = 0; k < paramCount; ++k)
            words[k] = getU16 (table.data() + (size_t) (id - 1) * effectTableStride + 2 * (size_t) k);

        for (int k = 0; k < paramCount; ++k)
            paramKnobs[(size_t) k].setVisible (params[k].kind == Param::knob);
        for (int k = 0; k < paramCount; ++k)
        {
            if (params[k].kind != Param::knob)
                continue;
            paramKnobs[(size_t) k].setRange (params[k].minimum, params[k].maximum, params[k].interval);
            // A knob stores its value minus its minimum.
            bindings.bind (paramKnobs[(size_t) k], ZarvoBinding::insertEffectWord (parameterOffset (k), -params[k].minimum));
        }

        // Refilled without notification: a refresh never writes or sends.
        for (int k = 0; k < paramListCount; ++k)
        {
            if (params[k].kind != Param::list)
                continue;
            auto& list = paramCombos[(size_t) k];
            list.clear (juce::dontSendNotification);
            list.addItemList (itemsOf (params[k].items), 1);
            list.setVisible (true);
            ZarvoBindingTable::showChoice (list, *bindings.bindingOf (&list), words[k]);
        }

        for (int k = 0; k < paramCount; ++k)
            if (params[k].kind == Param::knob)
                paramKnobs[(size_t) k].setValue (words[k] + params[k].minimum, juce::dontSendNotification);
    }
    else
    {
        for (auto& knob : paramKnobs)
            knob.setVisible (false);
    }

    if (effectModPanel != nullptr)
        effectModPanel->updateModCaption (&effectCombo);
    repaint();
}

void ZarvoInsertModuleComponent::comboBoxChanged (juce::ComboBox* combo)
{
    for (int k = 0; k < paramListCount; ++k)
    {
        auto& list = paramCombos[(size_t) k];
        if (combo != &list)
            continue;
        // A late report from a list that the effect no longer uses must not write into the
        // parameter's word, which now belongs to a knob.
        if (list.isVisible())
            bindings.edit (&list);
        return;
    }

    if (combo != &effectCombo)
        return;

    std::set<int> users;
    if (device.countInsertEffectUsers (&users) >= PatternLimits::insertEffectSlots
        && users.count (device.selectedInstrument()) == 0)
    {
        showAllSlotsInUse (allSlotsInUseText (users));
        effectCombo.setSelectedId (offId, juce::dontSendNotification);
        // While the alert was up the panel may have been drawn, in part, with the captions of the
        // effect chosen: draw it again with those of "Off".
        repaint();
        return;
    }

    if (device.resolvePatternIndex (-1) < 0)
        return;
    configureEffectControls (&effectCombo);

    if (! typeWord.read (device))
    {
        const int free = device.findFreeInsertEffectSlot();
        if (free < PatternLimits::insertEffectSlots)
            write (slotByte, free);
        if (! typeWord.read (device))
            return;
    }

    const int id = effectCombo.getSelectedId();
    if (id == offId)
        write (slotByte, PatternLimits::noInsertEffect);   // the slot's record stays as it was
    else if (id >= 1 && id <= effectCount)
        write (typeWord, id - 1);
    else
        return;

    repaint();
}

juce::String ZarvoInsertModuleComponent::allSlotsInUseText (const std::set<int>& users)
{
    juce::String text ("4/4 Insert effects are in use. Please turn off Insert EFX on INST No. ");
    const char* const separators[] = { "", ", ", ", ", " or " };
    int n = 0;
    for (auto it = users.begin(); it != users.end() && n < 4; ++it, ++n)
        text << separators[n] << juce::String (*it + 1);
    return text;
}

void ZarvoInsertModuleComponent::showAllSlotsInUse (const juce::String& text)
{
    juce::AlertWindow window ("Insert Effects", text, juce::MessageBoxIconType::NoIcon);
    window.addButton ("Ok", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.runModalLoop();
}


void ZarvoInsertModuleComponent::paintContents (juce::Graphics& g)
{
    fillCaptionStrip (g, 86);
    g.setFont (makeFont (15.0f));
    g.drawText (juce::String (device.countInsertEffectUsers()) + "/4", 90, 21, 20, 16, juce::Justification::centred);

    const int index = effectCombo.getSelectedId() - 1;
    if (index < 0 || index >= ZarvoConstants::insertEffectLabelCount)
        return;
    g.setColour (juce::Colour (0xff000000));
    drawColumnCaptions (g, getWidth(), 86,
                        { insertEffectParamLabels1()[(size_t) index], insertEffectParamLabels2()[(size_t) index],
                          insertEffectParamLabels3()[(size_t) index] });
}
