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

juce::Rectangle<int> boundsOf (std::string_view id)
{
    const auto& e = find (mainLayout, id);
    return { e.x, e.y, e.w, e.h };
}

juce::Image picture (const char* data, int size) { return ZarvoPicture::load (data, size); }

void addItems (juce::ComboBox& box, const juce::StringArray& texts, int firstId = 1)
{
    for (int i = 0; i < texts.size(); ++i)
        box.addItem (texts[i], firstId + i);
}

const juce::Colour transparent (0x00000000);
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
      modPanels { { d, 0 }, { d, 1 }, { d, 2 }, { d, 3 }, { d, 4 }, { d, 5 } }
{
    noteInstruments.fill (-1);
    device.addChangeListener (this);
    setSize (zarvo::layout::contentWidth, zarvo::layout::contentHeight);
    setOpaque (true);

    configureLabel (patternNumberLabel, 28.0f, juce::Colour (0xff66696d), "---");
    addAndMakeVisible (patternNumberLabel);

    patternNameButton.setButtonText ("NO NAME");
    patternNameButton.setJustification (juce::Justification::topLeft);
    patternNameButton.setClickingTogglesState (false);
    patternNameButton.setColour (ZarvoColourIds::textButtonTextOff, juce::Colour (0xffa9bbcb));
    patternNameButton.setColour (ZarvoColourIds::textButtonBackground, transparent);
    patternNameButton.addListener (this);
    addAndMakeVisible (patternNameButton);

    addItems (autosaveCombo, { "ON", "OFF/Lock" });
    autosaveCombo.setSelectedId (2, juce::dontSendNotification);
    addItems (barLengthCombo, { "1", "2", "3", "4", "5", "6", "7", "8" });
    addItems (quantizeCombo, { "Off", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4", "1/2", "1" });
    for (auto* box : { &autosaveCombo, &barLengthCombo, &quantizeCombo })
    {
        box->setJustificationType (juce::Justification::centredRight);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    swingStepper.slider.setRange (-50.0, 50.0, 1.0);
    swingStepper.slider.setTextValueSuffix ("%");
    swingStepper.slider.addListener (this);
    addAndMakeVisible (swingStepper);

    setSettingsPictures (BinaryData::SettingsBtn_png, BinaryData::SettingsBtn_pngSize, BinaryData::SettingsBtn_Hover_png,
                         BinaryData::SettingsBtn_Hover_pngSize);
    settingsButton.setButtonText ("Settings");
    settingsButton.setClickingTogglesState (false);
    addAndMakeVisible (settingsButton);
    settingsButton.addListener (this);

    // These two keep their colour: the instrument colour never reaches them.
    for (auto* panel : { (ZarvoModuleComponent*) &arpPanel, (ZarvoModuleComponent*) &accelPanel })
    {
        panel->setColour (juce::Colour (0xff99adc0));
        addAndMakeVisible (panel);
    }

    instrumentCountCombo.setBounds (boundsOf ("instrumentCountCombo"));
    for (int count : { 32, 16, 8, 4, 2, 1 })
        instrumentCountCombo.addItem (juce::String (count) + " INST", count);
    instrumentCountCombo.setSelectedId (32, juce::dontSendNotification);
    instrumentCountCombo.setJustificationType (juce::Justification::centred);
    instrumentCountCombo.addListener (this);

    instrumentListButton.setBounds (boundsOf ("instrumentListButton"));
    instrumentListButton.setButtonText ("INST LIST");
    instrumentListButton.setColour (ZarvoColourIds::textButtonBackground, transparent);
    instrumentListButton.addListener (this);

    ring.setBounds (boundsOf ("ring"));
    ring.setCount (32);
    ring.addChangeListener (this);
    addAndMakeVisible (ring);
    addAndMakeVisible (instrumentCountCombo);
    addAndMakeVisible (instrumentListButton);

    tempoStepper.slider.setRange (40.0, 250.0, 0.1);
    velocityStepper.slider.setRange (0.0, 127.0, 1.0);
    velocityStepper.slider.setValue (127.0, juce::dontSendNotification);
    lastStepStepper.slider.setRange (1.0, 32.0, 1.0);
    for (auto* stepper : { &tempoStepper, &velocityStepper, &lastStepStepper })
    {
        stepper->slider.addListener (this);
        addAndMakeVisible (stepper);
    }
    // VELOCITY between TEMPO and LAST STEP in the order of children, as declared.
    addItems (durationCombo, { "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4", "1/2", "1" });
    addItems (stepQuantizeCombo, { "1/32", "1/16", "1/16T", "1/8T" });
    for (auto* box : { &durationCombo, &stepQuantizeCombo })
    {
        box->setJustificationType (juce::Justification::centredRight);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    configureLabel (topInstrumentLabel, 28.0f, juce::Colour (0xff66696d), {});
    addAndMakeVisible (topInstrumentLabel);

    const auto playOff = picture (BinaryData::PlayBtn_Off_png, BinaryData::PlayBtn_Off_pngSize);
    playButton.setStateImages (playOff, picture (BinaryData::PlayBtn_Hover_png, BinaryData::PlayBtn_Hover_pngSize),
                               picture (BinaryData::PlayBtn_On_png, BinaryData::PlayBtn_On_pngSize), playOff);
    playButton.setButtonText ("Play");
    playButton.setClickingTogglesState (true);
    addAndMakeVisible (playButton);
    playButton.addListener (this);

    const auto stopOff = picture (BinaryData::StopBtn_Off_png, BinaryData::StopBtn_Off_pngSize);
    stopButton.setStateImages (stopOff, picture (BinaryData::StopBtn_Hover_png, BinaryData::StopBtn_Hover_pngSize),
                               picture (BinaryData::StopBtn_On_png, BinaryData::StopBtn_On_pngSize), stopOff);
    stopButton.setButtonText ("Stop");
    stopButton.setClickingTogglesState (false);
    addAndMakeVisible (stopButton);
    stopButton.addListener (this);

    configureLabel (instrumentLabel, 28.0f, juce::Colour (0xff66696d), {});
    addAndMakeVisible (instrumentLabel);
    addAndMakeVisible (barDisplay);

    ruler.setBounds (boundsOf ("ruler"));
    ruler.setColour (0x1005000, juce::Colour (0xff414445));
    ruler.setColour (0x1005001, juce::Colour (0xff66696d));
    ruler.setColour (0x1005002, juce::Colours::white);
    rulerViewport.setBounds (boundsOf ("rulerViewport"));
    rulerViewport.setViewedComponent (&ruler, false);
    rulerViewport.setScrollBarsShown (false, false, false, true);
    rulerViewport.addListener (this);
    addAndMakeVisible (rulerViewport);

    keyboard.setBounds (boundsOf ("keyboard"));
    if (keyboard.getKeyWidth() != 13.7f)
        keyboard.setKeyWidth (13.7f);
    keyboard.setColour (0x1005000, juce::Colour (0xff959595));   // white keys
    keyboard.setColour (0x1005001, juce::Colour (0xff232323));   // black keys
    keyboard.setColour (0x1005005, juce::Colour (0xff232323));   // labels
    keyboard.setColour (0x1005008, transparent);                 // shadow
    keyboard.setColour (0x1005002, juce::Colour (0xff66696d));   // key separators
    keyboard.setColour (0x1005004, juce::Colours::white);        // key down
    keyboard.setColour (0x1005003, juce::Colour (0x32ffffff));   // mouse over
    keyboard.setColour (0x1005009, juce::Colour (0xff00ffff));   // highlighted range
    keyboardViewport.setBounds (boundsOf ("keyboardViewport"));
    keyboardViewport.setViewedComponent (&keyboard, false);
    keyboardViewport.setScrollBarsShown (false, false, true, false);
    keyboardViewport.setViewPositionProportionately (0.0, 0.5);
    addAndMakeVisible (keyboardViewport);

    pianoRoll.setBounds (boundsOf ("pianoRoll"));
    pianoRoll.setColour (0x1005000, juce::Colour (0xff2d2d2d));
    pianoRoll.setColour (0x1005001, juce::Colour (0xff262626));
    pianoRoll.setColour (0x1005006, juce::Colour (0xff404040));
    pianoRoll.setColour (0x1005002, transparent);
    pianoRoll.setColour (0x1005003, juce::Colour (0x64787878));
    pianoRollViewport.setBounds (boundsOf ("pianoRollViewport"));
    pianoRollViewport.setViewedComponent (&pianoRoll, false);
    pianoRollViewport.addListener (this);
    pianoRollViewport.setViewPositionProportionately (0.0, 0.5);
    addAndMakeVisible (pianoRollViewport);

    midiLabelImage.setBounds (boundsOf ("midiLabelImage"));
    midiLabelImage.setImage (picture (BinaryData::MIDILabel_png, BinaryData::MIDILabel_pngSize));
    addAndMakeVisible (midiLabelImage);
    bottomSideLabelImage.setBounds (boundsOf ("bottomSideLabelImage"));
    bottomSideLabelImage.setImage (picture (BinaryData::BottomSideLabel_png, BinaryData::BottomSideLabel_pngSize));
    addAndMakeVisible (bottomSideLabelImage);

    for (int channel = 1; channel <= 16; ++channel)
        channelCombo.addItem (juce::String (channel), channel);
    channelCombo.addItem ("Off", 17);
    channelCombo.setSelectedId (1, juce::dontSendNotification);
    addItems (variationCombo, { "Off", "PITCH", "LEVEL" });
    variationCombo.setSelectedId (1, juce::dontSendNotification);
    for (auto* box : { &channelCombo, &variationCombo })
    {
        box->setJustificationType (juce::Justification::centredLeft);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    for (auto* stepper : { &sideStepper, &bottomStepper })
    {
        stepper->slider.addListener (this);
        addChildComponent (stepper);
    }

    ledPanel.addListener (this);
    insertPanel.setEffectModPanel (&modPanels[2]);

    for (auto* panel : std::initializer_list<juce::Component*> { &oscPanel, &noisePanel, &insertPanel, &filterPanel, &ampPanel,
                                                                 &outputPanel, &effectSendPanel, &ledPanel, &accessPanel, &scalePanel })
        addAndMakeVisible (panel);
    for (auto& panel : modPanels)
        addAndMakeVisible (panel);

    keyboardState.addListener (this);
    device.addListener (this);

    recolour();
    refreshAll();
    resized();
}

MainContentComponent::~MainContentComponent()
{
    device.removeListener (this);
    keyboardState.removeListener (this);
    device.removeChangeListener (this);
    ledPanel.removeListener (this);
    for (auto* window : { &patternListWindow, &instrumentListWindow })
    {
        if (auto* w = window->getComponent())
        {
            w->exitModalState (0);
            delete w;
        }
    }
}

void MainContentComponent::configureLabel (juce::Label& label, float height, juce::Colour textColour, const juce::String& text)
{
    label.setFont (makeFont (height));
    label.setJustificationType (juce::Justification::topLeft);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setEditable (false, false);
    label.setColour (ZarvoColourIds::labelText, textColour);
    label.setColour (ZarvoColourIds::labelBackground, transparent);
    label.setText (text, juce::dontSendNotification);
}

void MainContentComponent::resized()
{
    const std::pair<juce::Component*, std::string_view> places[] = {
        { &patternNumberLabel, "patternNumberLabel" }, { &patternNameButton, "patternNameButton" },
        { &autosaveCombo, "autosaveCombo" },           { &barLengthCombo, "barLengthCombo" },
        { &quantizeCombo, "quantizeCombo" },           { &swingStepper, "swingStepper" },
        { &arpPanel, "arpPanel" },                     { &accelPanel, "accelPanel" },
        { &topInstrumentLabel, "topInstrumentLabel" }, { &instrumentLabel, "instrumentLabel" },
        { &tempoStepper, "tempoStepper" },             { &velocityStepper, "velocityStepper" },
        { &durationCombo, "durationCombo" },           { &stepQuantizeCombo, "stepQuantizeCombo" },
        { &lastStepStepper, "lastStepStepper" },       { &barDisplay, "barDisplay" },
        { &playButton, "playButton" },                 { &stopButton, "stopButton" },
        { &channelCombo, "channelCombo" },             { &variationCombo, "variationCombo" },
        { &sideStepper, "sideStepper" },               { &bottomStepper, "bottomStepper" },
        { &oscPanel, "oscPanel" },                     { &noisePanel, "noisePanel" },
        { &insertPanel, "insertPanel" },               { &filterPanel, "filterPanel" },
        { &ampPanel, "ampPanel" },                     { &outputPanel, "outputPanel" },
        { &effectSendPanel, "effectSendPanel" },       { &ledPanel, "ledPanel" },
        { &accessPanel, "accessPanel" },               { &scalePanel, "scalePanel" },
    };
    for (auto& [child, id] : places)
        child->setBounds (boundsOf (id));

    // 49 pixels from the right edge.
    const auto settings = boundsOf ("settingsButton");
    settingsButton.setBounds (getWidth() - 49, settings.getY(), settings.getWidth(), settings.getHeight());

    static constexpr const char* modIds[] = { "modPanels0", "modPanels1", "modPanels2", "modPanels3", "modPanels4", "modPanels5" };
    for (int k = 0; k < 6; ++k)
        modPanels[k].setBounds (boundsOf (modIds[k]));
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
        pianoRollViewport.setViewPosition (area.getX(), pianoRollViewport.getViewPositionY());
        // The piano roll may stop short of where the ruler went.
        rulerViewport.setViewPosition (pianoRollViewport.getViewPositionX(), rulerViewport.getViewPositionY());
        return;
    }
    keyboardViewport.setViewPosition (keyboardViewport.getViewPositionX(), area.getY());
    rulerViewport.setViewPosition (area.getX(), rulerViewport.getViewPositionY());
}

void MainContentComponent::setSettingsPictures (const char* normal, int normalSize, const char* over, int overSize)
{
    const auto n = picture (normal, normalSize);
    settingsButton.setStateImages (n, picture (over, overSize), n, n);
}
