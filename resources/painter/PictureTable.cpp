/*
 * Defines the picture table that the header declares without a bound, one row per picture:
 * resource name, pixel size, paint function, ink, text and pixel format. Many rows share one paint
 * function and differ only in ink, so a button's hover, off and on pictures come from one drawing
 * in three colours (emptyRing in hoverGrey, normalGrey and white, for instance). An ink list that
 * names fewer than three colours leaves the rest at zero. Sizes are pixels, and the paint function
 * draws in half those units, so a 44 by 48 button is drawn in a 22 by 24 area. Only OscKickIcon is
 * stored as grey with alpha; every other row is RGBA.
 */
#include "PictureRecipe.h"

#include "ArtColours.h"
#include "BackgroundArt.h"
#include "ButtonArt.h"
#include "CategoryArt.h"
#include "SettingsArt.h"
#include "WaveArt.h"

#include <iterator>

namespace zarvo::art
{

using namespace colours;

// Every picture the program carries: resource name (without _png), pixel size, what paints
// it. resources/CMakeLists.txt reads the names from the rows below, one row per line.
// Twins that must stay byte-identical (the loading and failed settings buttons) share a row's
// contents exactly.
const PictureRecipe pictureTable[] = {
    { "ArpBtnOff_Hover", 44, 44, emptyRing, { hoverGrey }, "", PixelFormat::colour },
    { "ArpBtnOff_Off", 44, 44, emptyRing, { normalGrey }, "", PixelFormat::colour },
    { "ArpBtnOff_On", 44, 44, emptyRing, { white }, "", PixelFormat::colour },
    { "ArpBtnOn_Hover", 44, 48, powerSymbol, { hoverGrey }, "", PixelFormat::colour },
    { "ArpBtnOn_Off", 44, 48, powerSymbol, { normalGrey }, "", PixelFormat::colour },
    { "ArpBtnOn_On", 44, 48, powerSymbol, { arpGreen }, "", PixelFormat::colour },
    { "ArpLatchOn_Hover", 44, 48, latchSymbol, { hoverGrey }, "", PixelFormat::colour },
    { "ArpLatchOn_Off", 44, 48, latchSymbol, { normalGrey }, "", PixelFormat::colour },
    { "ArpLatchOn_On", 44, 48, latchSymbol, { arpGreen }, "", PixelFormat::colour },
    { "Background", 2298, 1400, mainBackground, {}, "", PixelFormat::colour },
    { "BsicSynthFMIcon", 54, 54, cutOutLabel, {}, "FM", PixelFormat::colour },
    { "BsicSynthOffIcon", 54, 54, framedWord, {}, "OFF", PixelFormat::colour },
    { "BsicSynthOscOne", 54, 34, whiteCaption, {}, "OSC 1", PixelFormat::colour },
    { "BsicSynthOscThree", 54, 34, whiteCaption, {}, "OSC 3", PixelFormat::colour },
    { "BsicSynthOscTwo", 54, 34, whiteCaption, {}, "OSC 2", PixelFormat::colour },
    { "BsicSynthPulse", 54, 54, pulseWave, {}, "", PixelFormat::colour },
    { "BsicSynthRingIcon", 54, 54, cutOutLabel, {}, "RING", PixelFormat::colour },
    { "BsicSynthSaw", 54, 54, sawWave, {}, "", PixelFormat::colour },
    { "BsicSynthSine", 54, 54, sineWave, {}, "", PixelFormat::colour },
    { "BsicSynthSquare", 54, 54, squareWave, {}, "", PixelFormat::colour },
    { "BsicSynthSyncIcon", 54, 54, cutOutLabel, {}, "SYNC", PixelFormat::colour },
    { "BsicSynthTriangle", 54, 54, triangleWave, {}, "", PixelFormat::colour },
    { "BottomSideLabel", 166, 42, rowCaption, {}, "SIDE / BOTTOM", PixelFormat::colour },
    { "MIDILabel", 74, 42, rowCaption, {}, "MIDI", PixelFormat::colour },
    { "ModEditBtn_Hover", 26, 24, mixerSliders, { 0x4d000000 }, "", PixelFormat::colour },
    { "ModEditBtn_Off", 26, 24, mixerSliders, { 0 }, "", PixelFormat::colour },
    { "ModEditBtn_On", 26, 24, mixerSliders, { 0x99000000 }, "", PixelFormat::colour },
    { "Note", 16, 36, musicalNote, { hoverGrey }, "", PixelFormat::colour },
    { "PlayBtn_Hover", 94, 94, playButton, { hoverGrey, white }, "", PixelFormat::colour },
    { "PlayBtn_Off", 94, 94, playButton, { normalGrey, white }, "", PixelFormat::colour },
    { "PlayBtn_On", 94, 94, playPauseDisc, { playDisc, playRim, playSymbol }, "", PixelFormat::colour },
    { "SettingsBtn_Hover", 62, 62, gear, { hoverGrey, 0 }, "", PixelFormat::colour },
    { "SettingsBtn", 62, 62, gear, { normalGrey, 0 }, "", PixelFormat::colour },
    { "SettingsBtnCon_Hover", 62, 62, gear, { hoverGrey, connectedGreen }, "", PixelFormat::colour },
    { "SettingsBtnCon", 62, 62, gear, { normalGrey, connectedGreen }, "", PixelFormat::colour },
    { "SettingsBtnFail_Hover", 62, 62, gear, { normalGrey, failedRed }, "", PixelFormat::colour },
    { "SettingsBtnFail", 62, 62, gear, { normalGrey, failedRed }, "", PixelFormat::colour },
    { "SettingsBtnLoading_Hover", 62, 62, gear, { normalGrey, connectingOrange }, "", PixelFormat::colour },
    { "SettingsBtnLoading", 62, 62, gear, { normalGrey, connectingOrange }, "", PixelFormat::colour },
    { "SettingsBackground", 2298, 1400, settingsBackground, {}, "", PixelFormat::colour },
    { "SettingsClose_Hover", 50, 50, closeCross, { hoverGrey }, "", PixelFormat::colour },
    { "SettingsClose_On", 50, 50, closeCross, { closeDown }, "", PixelFormat::colour },
    { "SettingsClose", 50, 50, closeCross, { normalGrey }, "", PixelFormat::colour },
    { "SettingsMidiValueBg", 78, 74, valueColumnCaption, {}, "VALUE", PixelFormat::colour },
    { "SettingsMinMaxBg", 818, 74, controllerColumnCaptions, {}, "", PixelFormat::colour },
    { "SettingsXAxis", 250, 136, xAxisTilt, { xAxisGreen }, "X AXIS", PixelFormat::colour },
    { "SettingsYAxis", 250, 136, yAxisTilt, { yAxisViolet }, "Y AXIS", PixelFormat::colour },
    { "StopBtn_Hover", 94, 94, stopButton, { hoverGrey, white }, "", PixelFormat::colour },
    { "StopBtn_Off", 94, 94, stopButton, { normalGrey, normalGrey }, "", PixelFormat::colour },
    { "StopBtn_On", 94, 94, stopButton, { normalGrey, white }, "", PixelFormat::colour },
    { "InsertEffectIcon", 80, 62, effectPedal, {}, "", PixelFormat::colour },
    { "NoiseIcon", 80, 62, noiseBurst, {}, "", PixelFormat::colour },
    { "OscClapIcon", 170, 76, clappingHands, {}, "", PixelFormat::colour },
    { "OscCymbalIcon", 170, 76, cymbalOnStand, {}, "", PixelFormat::colour },
    { "OscHiHatIcon", 174, 75, hiHat, {}, "", PixelFormat::colour },
    { "OscInstrtmentBasicIcon", 170, 76, saxophone, {}, "", PixelFormat::colour },
    { "OscInstrumentHitIcon", 170, 76, violin, {}, "", PixelFormat::colour },
    { "OscKickIcon", 170, 76, bassDrum, {}, "", PixelFormat::grey },
    { "OscPercussionIcon", 170, 76, congasAndBongos, {}, "", PixelFormat::colour },
    { "OscSnareIcon", 170, 76, snareDrum, {}, "", PixelFormat::colour },
    { "OscSynthBassIcon", 170, 76, modularSynth, {}, "", PixelFormat::colour },
    { "OscSynthBasicIcon", 170, 76, overlappingWaves, {}, "", PixelFormat::colour },
    { "OscSynthBasicIcon_EditMode", 170, 76, oscillatorOverview, {}, "", PixelFormat::colour },
    { "OscSynthFXIcon", 170, 76, keyboardSynth, {}, "", PixelFormat::colour },
    { "OscSynthHitIcon", 170, 76, keyboardSynthWithDisplay, {}, "", PixelFormat::colour },
    { "OscTomIcon", 170, 76, twoToms, {}, "", PixelFormat::colour },
    { "OscUserPCM", 170, 76, recordedSample, {}, "", PixelFormat::colour },
    { "OscVoiceIcon", 170, 76, mouthAndMicrophone, {}, "", PixelFormat::colour },
};

// std::size takes the element count from the initializer at compile time, so adding or removing a
// row changes pictureCount with no other edit. The header declares the array without a bound, so
// code that sees only the header learns the length from this constant.
const std::size_t pictureCount = std::size (pictureTable);

} // namespace zarvo::art
