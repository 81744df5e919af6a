// The main window's content: its children, their places, the background and the scrolling link.
#include "MainContentComponent.h"
#include "MainLayout.h"
#include "Zarvo.h"
#include "ZarvoColourIds.h"
#include "ZarvoPicture.h"
#include "ZarvoTypeface.h"
#include "zarvo_pictures.h"

namespace
{
using zarvo::layout::find;
using zarvo::layout::mainLayout;

// Turns a layout table entry into a rectangle in this component's coordinates, taken as given,
// with no scaling.
juce::Rectangle<int> boundsOf (const zarvo::layout::LayoutEntry& e) { return { e.x, e.y, e.w, e.h }; }
juce::Rectangle<int> boundsOf (std::string_view id) { return boundsOf (find (mainLayout, id)); }
// A string_view need not end in a null, so the text is copied by its length rather than read up to
// a terminator.
juce::String idText (std::string_view id) { return juce::String (id.data(), id.size()); }

juce::Image picture (const char* data, int size) { return ZarvoPicture::load (data, size); }

// Item ids run on from firstId in the order of the texts. With the bindings' -1, a list's stored
// byte is its item's position: quantize "1/16" is id 4 and is stored as 3.
void addItems (juce::ComboBox& box, const juce::StringArray& texts, int firstId = 1)
{
    for (int i = 0; i < texts.size(); ++i)
        box.addItem (texts[i], firstId + i);
}

// Used wherever a background or a label has to show the window's picture through it.
const juce::Colour transparent (0x00000000);
const juce::Colour caption (0xff66696d);
} // namespace

MainContentComponent::MainContentComponent (Zarvo& d)
    : device (d),
      background ({ BinaryData::Background_png, BinaryData::Background_pngSize },
                  { BinaryData::BackgroundAtShownSize_pixels, BinaryData::BackgroundAtShownSize_pixelsSize }),
      arpPanel (d),
      accelPanel (d),
      ring (d),
      keyboard (keyboardState, ZarvoMidiKeyboard::verticalKeyboardFacingRight),
      pianoRoll (d),
      ruler(),
      oscPanel (d),
      noisePanel (d),
      insertPanel (d),
      filterPanel (d),
      ampPanel (d),
      outputPanel (d),
      effectSendPanel (d),
      ledPanel (d),
      accessPanel (d),
      scalePanel (d, keyboardState),
      modPanels { { d, 0 }, { d, 1 }, { d, 2 }, { d, 3 }, { d, 4 }, { d, 5 } },
      panels { &oscPanel,     &noisePanel,   &insertPanel,  &filterPanel,  &ampPanel,     &outputPanel,
               &effectSendPanel, &ledPanel,  &scalePanel,   &accessPanel,  &modPanels[0], &modPanels[1],
               &modPanels[2], &modPanels[3], &modPanels[4], &modPanels[5], &accelPanel,   &arpPanel }
{
    // -1 marks each key as not down, so a note-off without a recorded note-on goes to the current
    // instrument.
    noteInstruments.fill (-1);
    device.addChangeListener (this);
    // setSize runs resized() now, while no child exists; every entry is skipped then, and the call
    // at the end does the placing.
    setSize (zarvo::layout::contentWidth, zarvo::layout::contentHeight);
    setOpaque (true);

    // The order of the children is the order in which they are drawn.
    configureHeader();
    configureInstrumentControls();
    configureSteps();
    configureRoll();
    configurePanels();
    // Bound after configuration, so each control already has its items and range.
    bindControls();

    // Listeners are added only after every child exists, so a report or key press finds them
    // built.
    keyboardState.addListener (this);
    device.addListener (this);

    // Values and colours are filled in before the first paint; resized() then places the children
    // added since setSize.
    recolour();
    refreshAll();
    resized();
}

MainContentComponent::~MainContentComponent()
{
    // Listeners go before the members are destroyed, so no callback reaches a half-destroyed
    // window.
    device.removeListener (this);
    keyboardState.removeListener (this);
    device.removeChangeListener (this);
    ledPanel.removeListener (this);
    // The list windows are launched asynchronously and are not children of this component, so they
    // are closed here. A window the user already closed has left its SafePointer null and is
    // skipped.
    for (auto* window : { &patternListWindow, &instrumentListWindow })
    {
        if (auto* w = window->getComponent())
        {
            w->exitModalState (0);
            delete w;
        }
    }
}

// The component id is the only link to the layout table: resized() finds each child by it. A
// hidden child is still placed.
void MainContentComponent::addPlaced (juce::Component& child, std::string_view id, bool visible)
{
    child.setComponentID (idText (id));
    if (visible)
        addAndMakeVisible (child);
    else
        addChildComponent (child);
}

void MainContentComponent::configureHeader()
{
    // Shows "---" until the first refresh fills in the pattern number.
    configureLabel (patternNumberLabel, 28.0f, caption, "---");
    addPlaced (patternNumberLabel, "patternNumberLabel");

    patternNameButton.setButtonText ("NO NAME");
    patternNameButton.setJustification (juce::Justification::topLeft);
    // Each click opens the pattern list; the button never stays down.
    patternNameButton.setClickingTogglesState (false);
    patternNameButton.setColour (ZarvoColourIds::textButtonTextOff, juce::Colour (0xffa9bbcb));
    patternNameButton.setColour (ZarvoColourIds::textButtonBackground, transparent);
    patternNameButton.addListener (this);
    addPlaced (patternNameButton, "patternNameButton");

    addItems (autosaveCombo, { "ON", "OFF/Lock" });
    // Id 2 is OFF/Lock, so the list starts there. With no notification, no prompt runs and no edit
    // mode is sent while the window is built.
    autosaveCombo.setSelectedId (2, juce::dontSendNotification);
    // Bar length "4" is id 4 and is stored as 3.
    addItems (barLengthCombo, { "1", "2", "3", "4", "5", "6", "7", "8" });
    addItems (quantizeCombo, { "Off", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4", "1/2", "1" });
    for (auto [box, id] : { std::pair (&autosaveCombo, "autosaveCombo"), std::pair (&barLengthCombo, "barLengthCombo"),
                            std::pair (&quantizeCombo, "quantizeCombo") })
    {
        box->setJustificationType (juce::Justification::centredRight);
        box->addListener (this);
        addPlaced (*box, id);
    }

    // Whole percents from -50 to 50, written as one signed byte.
    swingStepper.slider.setRange (-50.0, 50.0, 1.0);
    swingStepper.slider.setTextValueSuffix ("%");
    swingStepper.slider.addListener (this);
    addPlaced (swingStepper, "swingStepper");

    setSettingsPictures (BinaryData::SettingsBtn_png, BinaryData::SettingsBtn_pngSize, BinaryData::SettingsBtn_Hover_png,
                         BinaryData::SettingsBtn_Hover_pngSize);
    settingsButton.setButtonText ("Settings");
    // Clicking opens the overlay, or with Shift the error list; it never toggles.
    settingsButton.setClickingTogglesState (false);
    addPlaced (settingsButton, "settingsButton");
    settingsButton.addListener (this);

    // These two keep their colour: the instrument colour never reaches them.
    for (auto [panel, id] : { std::pair<ZarvoModuleComponent*, const char*> (&arpPanel, "arpPanel"), { &accelPanel, "accelPanel" } })
    {
        panel->setColour (juce::Colour (0xff99adc0));
        addPlaced (*panel, id);
    }
}

void MainContentComponent::configureInstrumentControls()
{
    // Each item's id is its instrument count. The stored byte is the item's position instead, so
    // "8 INST" (id 8, index 2) is written as 2, and the instrument list is given the count itself.
    for (int count : { 32, 16, 8, 4, 2, 1 })
        instrumentCountCombo.addItem (juce::String (count) + " INST", count);
    instrumentCountCombo.setSelectedId (32, juce::dontSendNotification);
    instrumentCountCombo.setJustificationType (juce::Justification::centred);
    instrumentCountCombo.addListener (this);

    instrumentListButton.setButtonText ("INST LIST");
    instrumentListButton.setColour (ZarvoColourIds::textButtonBackground, transparent);
    instrumentListButton.addListener (this);

    // Matches the 32 the count list starts with.
    ring.setCount (32);
    ring.addChangeListener (this);
    addPlaced (ring, "ring");
    addPlaced (instrumentCountCombo, "instrumentCountCombo");
    addPlaced (instrumentListButton, "instrumentListButton");
}

void MainContentComponent::configureSteps()
{
    // Tenths of a beat per minute, stored times ten: 120.5 is written as 1205.
    tempoStepper.slider.setRange (40.0, 250.0, 0.1);
    velocityStepper.slider.setRange (0.0, 127.0, 1.0);
    // Starts at full velocity; the piano roll and each key's note-on take this value.
    velocityStepper.slider.setValue (127.0, juce::dontSendNotification);
    // Steps 1 to 32, stored as the step minus one: 16 is written as 15.
    lastStepStepper.slider.setRange (1.0, 32.0, 1.0);
    for (auto [stepper, id] : { std::pair (&tempoStepper, "tempoStepper"), std::pair (&velocityStepper, "velocityStepper"),
                                std::pair (&lastStepStepper, "lastStepStepper") })
    {
        stepper->slider.addListener (this);
        addPlaced (*stepper, id);
    }
    addItems (durationCombo, { "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4", "1/2", "1" });
    // Item order decides the stored byte. Here "1/16" comes before "1/16T", unlike the duration
    // list, so reordering either list changes what the device receives.
    addItems (stepQuantizeCombo, { "1/32", "1/16", "1/16T", "1/8T" });
    for (auto [box, id] : { std::pair (&durationCombo, "durationCombo"), std::pair (&stepQuantizeCombo, "stepQuantizeCombo") })
    {
        box->setJustificationType (juce::Justification::centredRight);
        box->addListener (this);
        addPlaced (*box, id);
    }

    configureLabel (topInstrumentLabel, 28.0f, caption, {});
    addPlaced (topInstrumentLabel, "topInstrumentLabel");

    // The off picture also stands for disabled; a button toggled on shows its on picture.
    const auto transportButton = [this] (LumoImageButton& button, const char* id, const char* text, bool toggles,
                                         const juce::Image& off, const juce::Image& over, const juce::Image& on) {
        button.setStateImages (off, over, on, off);
        button.setButtonText (text);
        button.setClickingTogglesState (toggles);
        addPlaced (button, id);
        button.addListener (this);
    };
    transportButton (playButton, "playButton", "Play", true, picture (BinaryData::PlayBtn_Off_png, BinaryData::PlayBtn_Off_pngSize),
                     picture (BinaryData::PlayBtn_Hover_png, BinaryData::PlayBtn_Hover_pngSize),
                     picture (BinaryData::PlayBtn_On_png, BinaryData::PlayBtn_On_pngSize));
    transportButton (stopButton, "stopButton", "Stop", false, picture (BinaryData::StopBtn_Off_png, BinaryData::StopBtn_Off_pngSize),
                     picture (BinaryData::StopBtn_Hover_png, BinaryData::StopBtn_Hover_pngSize),
                     picture (BinaryData::StopBtn_On_png, BinaryData::StopBtn_On_pngSize));

    configureLabel (instrumentLabel, 28.0f, caption, {});
    addPlaced (instrumentLabel, "instrumentLabel");
    addPlaced (barDisplay, "barDisplay");
}

void MainContentComponent::configureRoll()
{
    // A viewport's content keeps only its size: the viewport places it at the view position. The
    // viewports take their places now, so that a view position set here has their size to go by.
    ruler.setBounds (boundsOf ("ruler"));
    ruler.setColour (ZarvoPRVRuler::whiteNoteColourId, juce::Colour (0xff414445));
    ruler.setColour (ZarvoPRVRuler::blackNoteColourId, caption);
    ruler.setColour (ZarvoPRVRuler::keySeparatorLineColourId, juce::Colours::white);
    rulerViewport.setBounds (boundsOf ("rulerViewport"));
    // False leaves ownership with this component: the ruler is a member and must not be deleted by
    // the viewport.
    rulerViewport.setViewedComponent (&ruler, false);
    // No scroll bars, but the ruler can still be scrolled sideways without one, by the mouse
    // wheel.
    rulerViewport.setScrollBarsShown (false, false, false, true);
    rulerViewport.addListener (this);
    addPlaced (rulerViewport, "rulerViewport");

    keyboard.setBounds (boundsOf ("keyboard"));
    // The key width sets the keyboard's row pitch, so it is set before the viewport and the roll
    // beside it.
    if (keyboard.getKeyWidth() != 13.7f)
        keyboard.setKeyWidth (13.7f);
    keyboard.setColour (ZarvoMidiKeyboard::whiteNoteColourId, juce::Colour (0xff959595));
    keyboard.setColour (ZarvoMidiKeyboard::blackNoteColourId, juce::Colour (0xff232323));
    keyboard.setColour (ZarvoMidiKeyboard::textLabelColourId, juce::Colour (0xff232323));
    keyboard.setColour (ZarvoMidiKeyboard::shadowColourId, transparent);
    keyboard.setColour (ZarvoMidiKeyboard::keySeparatorLineColourId, caption);
    keyboard.setColour (ZarvoMidiKeyboard::keyDownOverlayColourId, juce::Colours::white);
    keyboard.setColour (ZarvoMidiKeyboard::mouseOverKeyOverlayColourId, juce::Colour (0x32ffffff));
    keyboard.setColour (ZarvoMidiKeyboard::highlightedKeyColourId, juce::Colour (0xff00ffff));
    keyboardViewport.setBounds (boundsOf ("keyboardViewport"));
    keyboardViewport.setViewedComponent (&keyboard, false);
    // The keyboard scrolls only up and down, with no bar. It has no listener: it follows the piano
    // roll in viewportAreaChanged.
    keyboardViewport.setScrollBarsShown (false, false, true, false);
    // Both the keyboard and the roll start halfway down their range.
    keyboardViewport.setViewPositionProportionately (0.0, 0.5);
    addPlaced (keyboardViewport, "keyboardViewport");

    pianoRoll.setBounds (boundsOf ("pianoRoll"));
    pianoRoll.setColour (ZarvoPianoRollView::whiteNoteColourId, juce::Colour (0xff2d2d2d));
    pianoRoll.setColour (ZarvoPianoRollView::blackNoteColourId, juce::Colour (0xff262626));
    pianoRoll.setColour (ZarvoPianoRollView::upDownButtonBackgroundColourId, juce::Colour (0xff404040));
    pianoRoll.setColour (ZarvoPianoRollView::keySeparatorLineColourId, transparent);
    pianoRoll.setColour (ZarvoPianoRollView::mouseOverKeyOverlayColourId, juce::Colour (0x64787878));
    // The keyboard beside the roll names its rows; the roll's own labels stood at its far end,
    // away from the keys, and showed at the right edge of a short roll as stray marks.
    pianoRoll.setColour (ZarvoPianoRollView::textLabelColourId, transparent);
    pianoRollViewport.setBounds (boundsOf ("pianoRollViewport"));
    pianoRollViewport.setViewedComponent (&pianoRoll, false);
    // The roll's scrolling drives both the keyboard and the ruler.
    pianoRollViewport.addListener (this);
    pianoRollViewport.setViewPositionProportionately (0.0, 0.5);
    addPlaced (pianoRollViewport, "pianoRollViewport");
}

void MainContentComponent::configurePanels()
{
    midiLabelImage.setImage (picture (BinaryData::MIDILabel_png, BinaryData::MIDILabel_pngSize));
    addPlaced (midiLabelImage, "midiLabelImage");
    bottomSideLabelImage.setImage (picture (BinaryData::BottomSideLabel_png, BinaryData::BottomSideLabel_pngSize));
    addPlaced (bottomSideLabelImage, "bottomSideLabelImage");

    // Channels 1 to 16 have their own number as id, and Off is 17; stored as id - 1, channel 1 is
    // 0 and Off is 16.
    for (int channel = 1; channel <= 16; ++channel)
        channelCombo.addItem (juce::String (channel), channel);
    channelCombo.addItem ("Off", 17);
    channelCombo.setSelectedId (1, juce::dontSendNotification);
    // Off, PITCH and LEVEL are ids 1 to 3 and are stored as 0 to 2. variationHasValues and
    // bindVariationSteppers test these ids.
    addItems (variationCombo, { "Off", "PITCH", "LEVEL" });
    variationCombo.setSelectedId (1, juce::dontSendNotification);
    for (auto [box, id] : { std::pair (&channelCombo, "channelCombo"), std::pair (&variationCombo, "variationCombo") })
    {
        box->setJustificationType (juce::Justification::centredLeft);
        box->addListener (this);
        addPlaced (*box, id);
    }

    for (auto [stepper, id] : { std::pair (&sideStepper, "sideStepper"), std::pair (&bottomStepper, "bottomStepper") })
    {
        stepper->slider.addListener (this);
        // The side and bottom steppers are added hidden.
        addPlaced (*stepper, id, false);
    }

    ledPanel.addListener (this);
    insertPanel.setEffectModPanel (&modPanels[2]);

    // The arp and accel panels were added with the header, so they are not in this list.
    const std::pair<ZarvoModuleComponent*, const char*> soundPanels[] = {
        { &oscPanel, "oscPanel" },       { &noisePanel, "noisePanel" },           { &insertPanel, "insertPanel" },
        { &filterPanel, "filterPanel" }, { &ampPanel, "ampPanel" },               { &outputPanel, "outputPanel" },
        { &effectSendPanel, "effectSendPanel" }, { &ledPanel, "ledPanel" },       { &accessPanel, "accessPanel" },
        { &scalePanel, "scalePanel" },
    };
    for (auto [panel, id] : soundPanels)
        addPlaced (*panel, id);
    // The ids must match the layout table's entries, or resized() leaves these panels unplaced.
    static constexpr const char* modIds[] = { "modPanels0", "modPanels1", "modPanels2", "modPanels3", "modPanels4", "modPanels5" };
    for (size_t k = 0; k < std::size (modPanels); ++k)
        addPlaced (modPanels[k], modIds[k]);
}

void MainContentComponent::bindControls()
{
    using B = ZarvoBinding;
    namespace R = RhythmPatternOffset;
    // A list stores its item id - 1; LAST STEP the step - 1; TEMPO ten times the tempo.
    rhythmBindings.bind (tempoStepper.slider, B::rhythmSignedWord (R::tempo, 10.0));
    rhythmBindings.bind (swingStepper.slider, B::rhythmSignedByte (R::swing));
    // The -1 makes the stored byte one less than the shown value: step 16 or list id 16 is written
    // as 15.
    rhythmBindings.bind (lastStepStepper.slider, B::rhythmByte (R::lastStep, -1));
    rhythmBindings.bind (barLengthCombo, B::rhythmByte (R::barLength, -1));
    rhythmBindings.bind (quantizeCombo, B::rhythmByte (R::quantize, -1));
    rhythmBindings.bind (durationCombo, B::rhythmByte (R::duration, -1));
    rhythmBindings.bind (stepQuantizeCombo, B::rhythmByte (R::stepQuantize, -1));

    // The per-instrument arrays hold instruments 0 to 31: the 33rd has no byte there to write.
    constexpr int covered = PatternLimits::instrumentArraySize;
    instrumentBindings.bind (channelCombo, B::perInstrumentByte (DataPatternOffset::midiChannel, 1, covered, -1));
    instrumentBindings.bind (variationCombo, B::perInstrumentByte (DataPatternOffset::variation, 1, covered, -1));
    // The list starts at Off (id 1), so the pitch arrays are bound first.
    bindVariationSteppers (variationCombo.getSelectedId());
}

void MainContentComponent::bindVariationSteppers (int variationId)
{
    namespace D = DataPatternOffset;
    constexpr int covered = PatternLimits::instrumentArraySize;
    // PITCH stores the value + 12, LEVEL the value + 100.
    const bool level = variationId == 3;
    // PITCH -12 is written as 0 and +5 as 17; LEVEL -20 is written as 80.
    const double bias = level ? 100.0 : 12.0;
    variationBindings.bind (sideStepper.slider,
                            ZarvoBinding::perInstrumentByte (level ? D::sideLevelVariation : D::sidePitchVariation, 1, covered, bias));
    variationBindings.bind (bottomStepper.slider,
                            ZarvoBinding::perInstrumentByte (level ? D::bottomLevelVariation : D::bottomPitchVariation, 1, covered, bias));
}

bool MainContentComponent::variationHasValues() const
{
    // Off (1), or no selection (0), leaves the steppers with nothing to write.
    const int id = variationCombo.getSelectedId();
    return id == 2 || id == 3;
}

void MainContentComponent::configureLabel (juce::Label& label, float height, juce::Colour textColour, const juce::String& text)
{
    label.setFont (makeFont (height));
    label.setJustificationType (juce::Justification::topLeft);
    // No border and top-left text put the first pixel of text at the layout entry's corner.
    label.setBorderSize (juce::BorderSize<int> (0));
    // Not editable on single or double click: these labels only show values.
    label.setEditable (false, false);
    label.setColour (ZarvoColourIds::labelText, textColour);
    label.setColour (ZarvoColourIds::labelBackground, transparent);
    label.setText (text, juce::dontSendNotification);
}

void MainContentComponent::resized()
{
    for (auto& entry : mainLayout)
    {
        // A linear search over the children for each layout entry.
        auto* child = findChildWithID (idText (entry.id));
        if (child == nullptr)
            continue;   // a viewport's content, or the overlay before it is first opened
        auto bounds = boundsOf (entry);
        if (child == &settingsButton)
            bounds.setX (getWidth() - (zarvo::layout::contentWidth - entry.x));   // kept off the right edge
        else if (child == &pianoRollViewport)
            bounds.setHeight (rollViewportHeight());
        child->setBounds (bounds);
    }
}

void MainContentComponent::paint (juce::Graphics& g)
{
    // Opaque, so the window does not paint its own background under it first.
    if (! background.draw (g, getLocalBounds()))
        g.fillAll (juce::Colours::lightgrey);
}

void MainContentComponent::viewportAreaChanged (ZarvoViewport* viewport, const juce::Rectangle<int>& area)
{
    // Whichever of the two scrolled, the other follows; an unchanged position ends the echo.
    if (viewport == &rulerViewport)
    {
        // The roll takes the ruler's x and keeps its own y.
        pianoRollViewport.setViewPosition (area.getX(), pianoRollViewport.getViewPositionY());
        // The piano roll may stop short of where the ruler went.
        rulerViewport.setViewPosition (pianoRollViewport.getViewPositionX(), rulerViewport.getViewPositionY());
        return;
    }
    // Any other caller is the piano roll's viewport: the keyboard takes its y and the ruler its x.
    keyboardViewport.setViewPosition (keyboardViewport.getViewPositionX(), area.getY());
    rulerViewport.setViewPosition (area.getX(), rulerViewport.getViewPositionY());
}

void MainContentComponent::setSettingsPictures (const char* normal, int normalSize, const char* over, int overSize)
{
    const auto n = picture (normal, normalSize);
    // The normal picture also serves for the pressed and disabled states, so only hovering changes
    // the look.
    settingsButton.setStateImages (n, picture (over, overSize), n, n);
}
