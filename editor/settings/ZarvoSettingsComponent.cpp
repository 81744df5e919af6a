/*
 * Shows the pad and MIDI settings of one clicked item of the device drawing in a set of drop-down
 * lists, and writes each choice back into the device object's copy of the settings block. A click
 * picks an item through the outlines from makeSettingsItemPaths. showItem then refills the type
 * list for the item's kind, shows or hides the value lists and loads every list from the block
 * through the settings map. A choice goes from comboBoxChanged to storeControl, which turns the
 * list id back into a byte at the owner's offset. The lists array must stay in SettingsControl
 * order, because the code indexes it by control and casts positions in it back to controls.
 */
#include "ZarvoSettingsComponent.h"
#include "MainLayout.h"
#include "SettingsItems.h"
#include "SettingsLayout.h"
#include "Zarvo.h"
#include "ZarvoPicture.h"
#include "ZarvoTypeface.h"
#include "zarvo_pictures.h"

#include <mutex>

using namespace zarvo::settings;

namespace
{
constexpr juce::uint32 itemTextColour = 0xffff0000;
constexpr juce::uint32 xAxisTextColour = 0xff9aea9a;
constexpr juce::uint32 yAxisTextColour = 0xff6b0f8c;
// A text colour of 0 leaves the list with the framework's own text colour.
constexpr juce::uint32 frameworkDefault = 0;
// The frames of the background picture around the other lists.
constexpr juce::uint32 frameColour = 0xff66696d;
constexpr float frameGap = 2.5f, frameCorner = 3.0f, frameThickness = 1.0f;

// How each list starts. The type list offers the list of the item shown, and only "--" before
// the first one: its `items` here go unused.
struct ListSetup
{
    SettingsControl control;
    SettingsEncoding items;
    int initialId;  // 0: nothing selected
    bool visible;
    juce::uint32 textColour;
};

// The three value lists start hidden with nothing selected. showItem (0) at the end of the
// constructor decides which of them appear.
constexpr ListSetup listSetups[] = {
    { SettingsControl::itemChannel,           SettingsEncoding::channelOrOff,    1, true,  itemTextColour },
    { SettingsControl::messageType,           SettingsEncoding::knobType,        1, true,  itemTextColour },
    { SettingsControl::rightValue,            SettingsEncoding::value,           0, false, itemTextColour },
    { SettingsControl::middleValue,           SettingsEncoding::value,           0, false, itemTextColour },
    { SettingsControl::leftValue,             SettingsEncoding::value,           0, false, itemTextColour },
    { SettingsControl::xChannel,              SettingsEncoding::channel,         1, true,  xAxisTextColour },
    { SettingsControl::yChannel,              SettingsEncoding::channel,         1, true,  yAxisTextColour },
    { SettingsControl::xController,           SettingsEncoding::controllerOrOff, 1, true,  xAxisTextColour },
    { SettingsControl::yController,           SettingsEncoding::controllerOrOff, 1, true,  yAxisTextColour },
    { SettingsControl::xMinimum,              SettingsEncoding::value,           1, true,  xAxisTextColour },
    { SettingsControl::yMinimum,              SettingsEncoding::value,           1, true,  yAxisTextColour },
    { SettingsControl::aftertouchSensitivity, SettingsEncoding::sensitivity,     1, true,  frameworkDefault },
    { SettingsControl::aftertouchMinimum,     SettingsEncoding::value,           1, true,  frameworkDefault },
};
static_assert (std::size (listSetups) == (size_t) controlCount, "one set-up per list");

// Each list's items take the ids that idForByte gives the bytes they stand for.
void fillList (juce::ComboBox& list, SettingsEncoding encoding)
{
    // Adds count items labelled firstNumber, firstNumber + 1 and so on, with ids counting up from
    // firstId.
    const auto addNumbers = [&] (int firstId, int firstNumber, int count) {
        for (int i = 0; i < count; ++i)
            list.addItem (juce::String (firstNumber + i), firstId + i);
    };
    const auto addNames = [&] (const auto& names) {
        int id = 1;
        for (const char* name : names)
            list.addItem (name, id++);
    };

    // Ids follow idForByte. For channelOrOff, bytes 0-15 are ids 1-16 shown as channels 1-16, and
    // byte 16 is id 17, "Off", listed first. For controllerOrOff, byte 0 is id 1, "Off", and byte
    // 8 is id 9, shown as controller 7. For the name lists, the byte is the name's index.
    switch (encoding)
    {
        case SettingsEncoding::channelOrOff:
            list.addItem ("Off", 17);
            addNumbers (1, 1, 16);
            break;
        case SettingsEncoding::channel: addNumbers (1, 1, 16); break;
        case SettingsEncoding::value: addNumbers (1, 0, 128); break;
        case SettingsEncoding::controllerOrOff:
            list.addItem ("Off", 1);
            addNumbers (2, 0, 128);
            break;
        case SettingsEncoding::knobType: addNames (knobTypeNames); break;
        case SettingsEncoding::buttonType: addNames (buttonTypeNames); break;
        case SettingsEncoding::padType: addNames (padTypeNames); break;
        case SettingsEncoding::sensitivity: addNames (sensitivityNames); break;
    }
}

// The places of the children, in the order they are added (each above the previous). Looked up
// at compile time, so a name missing from the layout table does not build.
constexpr const zarvo::layout::LayoutEntry* place (std::string_view id) { return &zarvo::layout::find (zarvo::layout::settingsLayout, id); }

// Parallel to childrenInOrder: entry i places child i in resized. Both lists must keep the same
// order and length.
constexpr std::array<const zarvo::layout::LayoutEntry*, 19> childPlaces = {
    place ("xAxisImage"),         place ("yAxisImage"),       place ("midiValueBackground"), place ("minMaxBackground"),
    place ("closeButton"),        place ("itemLabel"),        place ("itemChannelCombo"),    place ("messageTypeCombo"),
    place ("valueCombos0"),       place ("valueCombos1"),     place ("valueCombos2"),        place ("xChannelCombo"),
    place ("yChannelCombo"),      place ("xControllerCombo"), place ("yControllerCombo"),    place ("xMinimumCombo"),
    place ("yMinimumCombo"),      place ("aftertouchSensitivityCombo"),                      place ("aftertouchMinimumCombo"),
};

// The overlay's own size comes from the main window's layout entry named settingsOverlay.
constexpr const auto& overlayPlace = zarvo::layout::find (zarvo::layout::mainLayout, "settingsOverlay");

juce::Image picture (const char* data, int size) { return ZarvoPicture::load (data, size); }

SettingsOwner kindOf (int item) { return settingsItem (item).kind; }
} // namespace

ZarvoSettingsComponent::ZarvoSettingsComponent (Zarvo& device)
    : zarvo (device),
      background ({ BinaryData::SettingsBackground_png, BinaryData::SettingsBackground_pngSize })
{
    // The plain close picture is passed as both the first and the fourth state image.
    const auto closeImage = picture (BinaryData::SettingsClose_png, BinaryData::SettingsClose_pngSize);
    closeButton.setStateImages (closeImage, picture (BinaryData::SettingsClose_Hover_png, BinaryData::SettingsClose_Hover_pngSize),
                                picture (BinaryData::SettingsClose_On_png, BinaryData::SettingsClose_On_pngSize), closeImage);
    closeButton.addListener (this);

    itemLabel.setFont (makeFont (32.0f));
    itemLabel.setJustificationType (juce::Justification::topLeft);
    itemLabel.setBorderSize (juce::BorderSize<int> (0));
    itemLabel.setEditable (false);
    itemLabel.setColour (juce::Label::textColourId, juce::Colour (itemTextColour));
    itemLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    midiValueBackground.setImage (picture (BinaryData::SettingsMidiValueBg_png, BinaryData::SettingsMidiValueBg_pngSize));
    minMaxBackground.setImage (picture (BinaryData::SettingsMinMaxBg_png, BinaryData::SettingsMinMaxBg_pngSize));
    xAxisImage.setImage (picture (BinaryData::SettingsXAxis_png, BinaryData::SettingsXAxis_pngSize));
    yAxisImage.setImage (picture (BinaryData::SettingsYAxis_png, BinaryData::SettingsYAxis_pngSize));
    // Only these four are made visible here. The lists take their visibility from listSetups and
    // the two background pictures from showKindControls, because addChildComponent below leaves
    // each child's visibility as it is.
    for (auto* shown : std::initializer_list<juce::Component*> { &closeButton, &itemLabel, &xAxisImage, &yAxisImage })
        shown->setVisible (true);

    // Kept in SettingsControl order, because comboBoxChanged turns a list's position here into its
    // control and storeControl indexes this array by control.
    lists = { &itemChannelCombo, &messageTypeCombo, &valueCombos[0], &valueCombos[1], &valueCombos[2],
              &xChannelCombo, &yChannelCombo, &xControllerCombo, &yControllerCombo, &xMinimumCombo, &yMinimumCombo,
              &aftertouchSensitivityCombo, &aftertouchMinimumCombo };

    for (const auto& setup : listSetups)
    {
        auto& list = listFor (setup.control);
        // The type list's real entries depend on the item's kind, so it gets only the placeholder
        // here; showItem (0) clears it and fills the knob types.
        if (setup.control == SettingsControl::messageType)
            list.addItem ("--", 1);
        else
            fillList (list, setup.items);
        // Without a notification, building the lists stores nothing into the block.
        list.setSelectedId (setup.initialId, juce::dontSendNotification);
        list.setJustificationType (juce::Justification::centredRight);
        list.addListener (this);
        list.setVisible (setup.visible);
        if (setup.textColour != frameworkDefault)
            list.setColour (juce::ComboBox::textColourId, juce::Colour (setup.textColour));
    }

    // Added in childrenInOrder's order, each above the last, so the axis pictures lie at the
    // bottom and the lists on top.
    for (auto* child : childrenInOrder())
        addChildComponent (child);

    itemAreas = makeSettingsItemPaths();
    setOpaque (true);   // it hides the whole window
    setSize (overlayPlace.w, overlayPlace.h);
    // Starts on item 0, the first knob. This fills the type list with the knob types and loads the
    // lists when the block is there.
    showItem (0);
}

ZarvoSettingsComponent::~ZarvoSettingsComponent()
{
    for (auto* list : lists)
        list->removeListener (this);
    closeButton.removeListener (this);
}

std::array<juce::Component*, 19> ZarvoSettingsComponent::childrenInOrder()
{
    // Parallel to childPlaces.
    return { &xAxisImage,        &yAxisImage,     &midiValueBackground, &minMaxBackground, &closeButton,
             &itemLabel,         &itemChannelCombo, &messageTypeCombo,  &valueCombos[0],   &valueCombos[1],
             &valueCombos[2],    &xChannelCombo,  &yChannelCombo,       &xControllerCombo, &yControllerCombo,
             &xMinimumCombo,     &yMinimumCombo,  &aftertouchSensitivityCombo, &aftertouchMinimumCombo };
}

// Places every child at its fixed pixel rectangle from the layout table; the overlay's own size
// does not scale them.
void ZarvoSettingsComponent::resized()
{
    const auto children = childrenInOrder();
    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& p = *childPlaces[i];
        children[i]->setBounds (p.x, p.y, p.w, p.h);
    }
}

//==============================================================================
void ZarvoSettingsComponent::showItem (int item)
{
    // itemAt returns itemAreas.size() for a point on no item, so a click beside the items ends
    // here and changes nothing.
    if (item < 0 || item >= (int) itemAreas.size())
        return;

    // Repaints the old and the new item's areas, so the red selection shade moves from one to the
    // other.
    repaintItem (selectedItem);
    selectedItem = item;
    repaintItem (item);
    const auto kind = kindOf (item);
    itemLabel.setText (settingsItemName (item), juce::dontSendNotification);

    // The asynchronous change of the cleared list arrives after the load below has set it again,
    // and comboBoxChanged takes it for what it is: no edit.
    messageTypeCombo.clear (juce::sendNotificationAsync);
    // Each of the three kinds has a type byte in the map (pad 32, knob 100, button 135), so the
    // list is refilled for every item. Its selection comes from loadFromDevice below.
    if (const auto* typeByte = findSettingsByte (SettingsControl::messageType, kind))
        fillList (messageTypeCombo, typeByte->encoding);

    // Controls are shown before loading. loadFrom sets only the bytes the kind has, so a pad's or
    // button's hidden middle and left lists keep their last ids.
    showKindControls (kind);
    loadFromDevice();
}

void ZarvoSettingsComponent::showKindControls (SettingsOwner kind)
{
    // Only knobs have middle and left values. Every kind shows the right value in valueCombos[0].
    const bool knob = kind == SettingsOwner::knob;
    valueCombos[0].setVisible (true);
    valueCombos[1].setVisible (knob);
    valueCombos[2].setVisible (knob);
    minMaxBackground.setVisible (knob);
    midiValueBackground.setVisible (! knob);
    // A list that goes leaves its frame, which lies outside it.
    for (auto& list : valueCombos)
        repaint (frameAround (list).getSmallestIntegerContainer().expanded (1));
}

// A list at (100, 40) of 80 x 20, for example, gets a frame at (97.5, 37.5) of 85 x 25.
juce::Rectangle<float> ZarvoSettingsComponent::frameAround (const juce::Component& list)
{
    return list.getBounds().toFloat().expanded (frameGap);
}

void ZarvoSettingsComponent::loadFromDevice()
{
    // Until the block came from the device in this run nobody has seen it: the lists show no
    // value and take no choice.
    const auto block = zarvo.settingsBlock();
    // Every list is enabled or disabled before loading, because updateMinimumLists inside loadFrom
    // then disables a minimum list whose controller is Off. The reverse order would enable that
    // list again.
    for (auto* list : lists)
        list->setEnabled (block.has_value());
    if (block)
    {
        loadFrom (block->data());
        return;
    }
    for (auto* list : lists)
        list->setSelectedId (0, juce::dontSendNotification);
}

void ZarvoSettingsComponent::loadFrom (const uint8_t* block)
{
    // Entries of another kind are skipped. The item's own bytes sit at the entry's offset plus its
    // number, and the device-wide ones at the offset itself. Pad 5 (number 4), for example, reads
    // bytes 4, 36 and 68, and knob 2 reads bytes 98, 102, 106, 110 and 114.
    const auto item = settingsItem (selectedItem);
    for (const auto& entry : ringSettingsMap)
    {
        int offset = entry.offset;
        if (entry.owner == item.kind)
            offset += item.number;
        else if (entry.owner != SettingsOwner::device)
            continue;

        // A byte outside its list's range gets id 0 and shows nothing.
        listFor (entry.control).setSelectedId (idForByte (entry.encoding, block[offset]), juce::dontSendNotification);
    }
    updateMinimumLists();
}

// Returns false, writing nothing, in two cases: the kind has no byte for the control (a button's
// or pad's middle or left value), or the list selects nothing. A byte that loaded as out of range,
// and so shows id 0, thus stays as the device sent it.
bool ZarvoSettingsComponent::storeControl (SettingsControl control) const
{
    const auto item = settingsItem (selectedItem);
    const auto* entry = findSettingsByte (control, item.kind);
    if (entry == nullptr)
        return false;

    // The list showing controller 7 has id 9, which is byte 8. For the x axis that byte goes to
    // offset 177, whatever item is selected.
    const int value = byteForId (entry->encoding, lists[(size_t) control]->getSelectedId());
    if (value < 0)
        return false;

    const auto offset = (size_t) entry->offset + (entry->owner == SettingsOwner::device ? 0 : (size_t) item.number);
    // One edit of the device's copy: stored, recorded and due to go out, also while no device is
    // connected (it goes out with the next connection).
    const auto result = zarvo.editSettings (offset, (uint8_t) value);
    // Any other edit result gives false; comboBoxChanged ignores the result either way.
    return result == EditResult::edited || result == EditResult::unchanged;
}

void ZarvoSettingsComponent::updateMinimumLists()
{
    // Id 1 is "Off"; a controller byte out of range selects nothing and counts as on, as its
    // non-zero byte says.
    xMinimumCombo.setEnabled (xControllerCombo.getSelectedId() != 1);
    yMinimumCombo.setEnabled (yControllerCombo.getSelectedId() != 1);
}

void ZarvoSettingsComponent::comboBoxChanged (juce::ComboBox* changed)
{
    const auto found = std::find (lists.begin(), lists.end(), changed);
    if (found == lists.end())
        return;
    // A list's position in lists is its SettingsControl.
    const auto control = (SettingsControl) (found - lists.begin());

    // Before the block came from the device, the overlay shows nothing of it to choose from.
    if (! zarvo.settingsBlock())
        return;
    storeControl (control);

    // A controller set to or from Off enables or disables its minimum list at once, without
    // waiting for the next load.
    if (control == SettingsControl::xController || control == SettingsControl::yController)
        updateMinimumLists();
}

void ZarvoSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button != &closeButton)
        return;
    // removeChildComponent only detaches the overlay. It is not deleted here, so its owner keeps
    // it and can add it again.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

//==============================================================================
int ZarvoSettingsComponent::itemAt (juce::Point<float> position) const
{
    // The first outline in item order that contains the point wins. A miss returns
    // itemAreas.size(), which showItem, repaintItem and paint all treat as no item.
    for (size_t i = 0; i < itemAreas.size(); ++i)
        if (itemAreas[i].contains (position))
            return (int) i;
    return (int) itemAreas.size();
}

void ZarvoSettingsComponent::mouseMove (const juce::MouseEvent& e)
{
    const int item = itemAt (e.position);
    // Moving off every item sets hoveredItem to that out-of-range value, which removes the yellow
    // shade. Only the two areas involved are repainted.
    if (item != hoveredItem)
    {
        repaintItem (hoveredItem);
        hoveredItem = item;
        repaintItem (item);
    }
}

void ZarvoSettingsComponent::repaintItem (int item)
{
    // The mouse moves over the overlay all the time: only the areas whose shade changes.
    if (item >= 0 && item < (int) itemAreas.size())
        repaint (itemAreas[(size_t) item].getBounds().getSmallestIntegerContainer().expanded (1));
}

void ZarvoSettingsComponent::mouseUp (const juce::MouseEvent& e)
{
    showItem (itemAt (e.position));
}

void ZarvoSettingsComponent::paint (juce::Graphics& g)
{
    // When draw reports failure, black fills the overlay so that no part is left unpainted.
    if (! background.draw (g, getLocalBounds()))
        g.fillAll (juce::Colours::black);   // opaque all the same

    const auto fillItem = [&] (int item, juce::Colour colour) {
        if (item >= 0 && item < (int) itemAreas.size())
        {
            g.setColour (colour.withAlpha (0.5f));
            g.fillPath (itemAreas[(size_t) item]);
        }
    };
    // The hover shade is drawn after the selection's, so a selected item under the mouse shows
    // half-transparent yellow laid over red.
    fillItem (selectedItem, juce::Colour (0xffff0000));
    fillItem (hoveredItem, juce::Colour (0xffffff00));
}

void ZarvoSettingsComponent::paintOverChildren (juce::Graphics& g)
{
    // The value lists come and go with the kind of item, under column pictures that carry only
    // their captions: the background cannot frame them, so they are framed here while shown.
    g.setColour (juce::Colour (frameColour));
    // Hidden lists get no frame. showKindControls repaints the frame areas of all three lists, so
    // a frame left by a list that was just hidden is painted over.
    for (auto& list : valueCombos)
        if (list.isVisible())
            g.drawRoundedRectangle (frameAround (list), frameCorner, frameThickness);
}
