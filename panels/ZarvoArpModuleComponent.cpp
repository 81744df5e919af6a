/*
 * Builds the arpeggiator panel: three mode buttons, a style box, and two dependent boxes whose
 * items, visibility and bound byte follow the chosen style. The mode byte is read and written
 * directly with bias 0, while the three boxes hold item id - 1. Order matters: updateFromDevice
 * reads the mode, refreshes the style box and only then rebuilds the dependent boxes, and
 * comboBoxChanged rebuilds before it edits, so the range box is always bound to the byte of the
 * style on show. Mode buttons change their look only after the write succeeds.
 */
#include "ZarvoArpModuleComponent.h"
#include "ZarvoTypeface.h"
#include "zarvo_pictures.h"

namespace
{
// In Style order: item id n of styleBox is the enum value n, Repeat 1 to Random 6.
const char* const styleNames[] = { "Repeat", "Sequence", "Up", "Down", "Up & Down", "Random" };
// The leading space joins each direction to a count, as "2" + " Up" gives "2 Up".
const char* const directionNames[] = { " Up", " Down", " UpDown", " Random" };
const char* const octaveNames[] = { "+1", "+2", "+3", "+4" };
const char* const rateNames[] = { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T" };
constexpr int maxRepeatNotes = 8;
constexpr int sequenceCount = 32;

void addItems (juce::ComboBox& box, const juce::StringArray& items)
{
    int id = 1;
    for (auto& item : items)
        box.addItem (item, id++);
}

// "1" then counts 2 to 8 in four directions each, 29 items: id 2 is "2 Up", id 5 "2 Random", id 6
// "3 Up" and id 29 "8 Random".
juce::StringArray noteCountItems()
{
    juce::StringArray items { "1" };
    for (int n = 2; n <= maxRepeatNotes; ++n)
        for (auto* direction : directionNames)
            items.add (juce::String (n) + direction);
    return items;
}

// The eight rates are ids 1 to 8 and the 32 sequences ids 9 to 40, so "Seq 1" is id 9, stored as
// byte 8.
juce::StringArray patternItems()
{
    juce::StringArray items (rateNames, (int) std::size (rateNames));
    for (int n = 1; n <= sequenceCount; ++n)
        items.add ("Seq " + juce::String (n));
    return items;
}

// True for ids 3 to 6 (Up, Down, Up & Down, Random); Repeat and Sequence have no octave range.
bool hasOctaveRange (int style) { return style >= ZarvoArpModuleComponent::up && style <= ZarvoArpModuleComponent::random; }

// Each setting is a byte of the data part holding its item id - 1; the second list's byte depends
// on the style.
const auto modeByte = ZarvoBinding::patternByte (DataPatternOffset::arpeggiatorState);
// Unlike modeByte, which has bias 0 and so stores the Mode value itself, these two carry bias -1
// and hold an item id - 1. The range box is bound to one or the other depending on the style.
const auto noteCountByte = ZarvoBinding::patternByte (DataPatternOffset::arpeggiatorNoteCount, -1);
const auto octaveRangeByte = ZarvoBinding::patternByte (DataPatternOffset::arpeggiatorOctaveRange, -1);

constexpr uint32_t buttonCaptionColour = 0xffffffff;
constexpr uint32_t stripCaptionColour = 0xff000000;
} // namespace

ZarvoArpModuleComponent::ZarvoArpModuleComponent (Zarvo& d)
    : ZarvoModuleComponent (d, (int) DataPart::PatternSettings, "ARPEGGIATOR", juce::Justification::centred)
{
    addItems (styleBox, juce::StringArray (styleNames, (int) std::size (styleNames)));
    // Shows Random until updateFromDevice reads the stored style; the dependent boxes stay empty
    // until the first rebuild.
    styleBox.setSelectedId (random, juce::dontSendNotification);
    styleBox.setBounds (4, 103, 47, 20);
    rangeBox.setBounds (54, 103, 55, 20);
    patternBox.setBounds (110, 103, 47, 20);

    // Holds a reference to each button with its caption text, bounds and three pictures, so one
    // loop can set all three up alike.
    struct ButtonSetUp
    {
        LumoImageButton& button;
        const char* text;
        juce::Rectangle<int> bounds;
        juce::Image normal, over, down;
    } buttons[] = {
        { onButton, "ArpOn", { 18, 23, 22, 24 }, picture (BinaryData::ArpBtnOn_Off_png, BinaryData::ArpBtnOn_Off_pngSize),
          picture (BinaryData::ArpBtnOn_Hover_png, BinaryData::ArpBtnOn_Hover_pngSize),
          picture (BinaryData::ArpBtnOn_On_png, BinaryData::ArpBtnOn_On_pngSize) },
        { offButton, "ArpOff", { 122, 25, 22, 22 }, picture (BinaryData::ArpBtnOff_Off_png, BinaryData::ArpBtnOff_Off_pngSize),
          picture (BinaryData::ArpBtnOff_Hover_png, BinaryData::ArpBtnOff_Hover_pngSize),
          picture (BinaryData::ArpBtnOff_On_png, BinaryData::ArpBtnOff_On_pngSize) },
        { latchButton, "ArpLatch", { 70, 23, 22, 24 },
          picture (BinaryData::ArpLatchOn_Off_png, BinaryData::ArpLatchOn_Off_pngSize),
          picture (BinaryData::ArpLatchOn_Hover_png, BinaryData::ArpLatchOn_Hover_pngSize),
          picture (BinaryData::ArpLatchOn_On_png, BinaryData::ArpLatchOn_On_pngSize) },
    };
    for (auto& b : buttons)
    {
        b.button.setButtonText (b.text);
        b.button.setBounds (b.bounds);
        b.button.setStateImages (b.normal, b.over, b.down, b.down);
        // The panel sets the toggle states from the stored mode.
        b.button.setClickingTogglesState (false);
        b.button.addListener (this);
    }

    for (auto* box : { &styleBox, &rangeBox, &patternBox })
    {
        box->setJustificationType (juce::Justification::centred);
        box->addListener (this);
    }

    // The range box starts on the octave-range byte; rebuildStyleControls rebinds it whenever the
    // style is Repeat.
    bindings.bind (styleBox, ZarvoBinding::patternByte (DataPatternOffset::arpeggiatorStyle, -1));
    bindings.bind (rangeBox, octaveRangeByte);
    bindings.bind (patternBox, ZarvoBinding::patternByte (DataPatternOffset::arpeggiatorPattern, -1));

    addAndMakeVisible (onButton);
    addAndMakeVisible (latchButton);
    addAndMakeVisible (offButton);
    addAndMakeVisible (styleBox);
    // Added hidden: only rebuildStyleControls makes them visible, for a style that uses them.
    addChildComponent (rangeBox);
    addChildComponent (patternBox);
}

void ZarvoArpModuleComponent::showMode (int mode)
{
    // A mode byte outside 0-2 leaves every button off.
    onButton.setToggleState (mode == modeOn, juce::dontSendNotification);
    latchButton.setToggleState (mode == modeLatch, juce::dontSendNotification);
    offButton.setToggleState (mode == modeOff, juce::dontSendNotification);
}

void ZarvoArpModuleComponent::rebuildStyleControls (juce::ComboBox* box)
{
    // Lets comboBoxChanged pass any of the three boxes; only a style change rebuilds.
    if (box != &styleBox)
        return;

    const int style = styleBox.getSelectedId();
    // Emptied without notification, so clearing does not call comboBoxChanged and write an empty
    // choice.
    rangeBox.clear (juce::dontSendNotification);
    patternBox.clear (juce::dontSendNotification);
    // Rebound before refilling, so the refresh below reads the note-count byte for Repeat and the
    // octave-range byte for every other style.
    bindings.bind (rangeBox, style == repeat ? noteCountByte : octaveRangeByte);

    // Repeat (1) and ids 3 to 6 show both boxes; Sequence (2), or a stored style with no item,
    // hides them.
    if (style == repeat || hasOctaveRange (style))
    {
        addItems (rangeBox, style == repeat ? noteCountItems() : juce::StringArray (octaveNames, (int) std::size (octaveNames)));
        addItems (patternBox, patternItems());
        rangeBox.setVisible (true);
        patternBox.setVisible (true);

        // Refreshed only after the items exist, so the stored id - 1 can find its item.
        bindings.refresh (rangeBox);
        bindings.refresh (patternBox);
    }
    else
    {
        // Sequence, or a style byte that names no style: no dependent setting.
        rangeBox.setVisible (false);
        patternBox.setVisible (false);
    }
    // Repainted because paintContents chooses the strip captions from the boxes' visibility and
    // the style.
    repaint();
}

void ZarvoArpModuleComponent::updateFromDevice()
{
    const auto mode = modeByte.read (device);
    // Without a current record the panel keeps whatever it showed.
    if (! mode)
        return;
    showMode (*mode);
    bindings.refresh (styleBox);
    // Runs after the style box holds the stored style, so the dependent boxes are rebuilt for it.
    rebuildStyleControls (&styleBox);
}

void ZarvoArpModuleComponent::buttonClicked (juce::Button* button)
{
    // Maps each button to the mode byte it writes; a click on any other button matches nothing and
    // does nothing.
    const std::pair<juce::Button*, Mode> modes[] = { { &onButton, modeOn }, { &latchButton, modeLatch }, { &offButton, modeOff } };
    for (auto [modeButton, mode] : modes)
    {
        if (button != modeButton)
            continue;
        // A failed write returns before showMode, and since clicks do not toggle the buttons, the
        // old mode stays shown.
        if (! write (modeByte, mode))
            return;
        showMode (mode);
        return;
    }
}

void ZarvoArpModuleComponent::comboBoxChanged (juce::ComboBox* box)
{
    // A new style first brings its own dependent boxes, so a later write goes to the right byte.
    rebuildStyleControls (box);
    bindings.edit (box);
}

void ZarvoArpModuleComponent::paintContents (juce::Graphics& g)
{
    fillCaptionStrip (g, 73);

    g.setFont (makeFont (18.0f));
    g.setColour (juce::Colour (buttonCaptionColour));
    drawColumnCaptions (g, getWidth(), 51, { "ON", "LATCH", "OFF" });

    g.setColour (juce::Colour (stripCaptionColour));
    // "# NOTES" over the range box for Repeat, "OCTAVE" for the other styles that show it, and no
    // caption when it is hidden.
    const juce::String range = ! rangeBox.isVisible() ? "" : styleBox.getSelectedId() == repeat ? "# NOTES" : "OCTAVE";
    drawColumnCaptions (g, getWidth(), 73, { "STYLE", range, patternBox.isVisible() ? "PATTERN" : "" });
}
