/*
 * Holds the display names for sounds, instrument categories, insert-effect parameters and device
 * controls as constant C-string tables in an anonymous namespace, and exposes each one as a
 * std::array of juce::String. Static asserts tie each table's length to the matching count in
 * ZarvoConstants.h, so a table and its count cannot drift apart without a compile error. Each
 * accessor keeps a function-local static built by makeStrings or makeInsertEffectLabels, and
 * returns a reference that stays valid until the program exits. The three insert-effect accessors
 * each read one column of the two-dimensional label table.
 */
#include "ZarvoConstants.h"

#include <iterator>

// The tables are plain text and numbers; each accessor turns its table into framework objects
// once, on its first call.

namespace
{
// N is deduced from the array reference, so the result holds exactly as many strings as the table
// holds texts, and no length is passed separately. Element i of the result is text i, so table
// positions stay usable as lookup indices.
template <size_t N>
std::array<juce::String, N> makeStrings (const char* const (&texts)[N])
{
    std::array<juce::String, N> strings;
    for (size_t i = 0; i < N; ++i)
        strings[i] = juce::String (texts[i]);
    return strings;
}

// Indexed by sound number. Each row of ten begins at the number in the comment above it, so entry
// 0 is "Saw" and the last row runs from 530 "Male Haa" to 538 "Off", giving 539 entries. Entry 538
// lines up with PatternLimits::soundOff, the number an instrument without sound carries. Sound
// numbers from 539 up name user audio files and have no entry here, so such a number used as an
// index would fall past the end.
constexpr const char* waveformTexts[] = {
    // 0
    "Saw", "Square", "Pulse", "Sine", "Triangle", "Saw + Square", "Saw + Pulse", "Saw + Sine", "Saw + Triangle", "Sine + Triangle",
    // 10
    "Saw Harmony", "Square Harmony", "Pulse Harmony", "Sine Harmony", "Tri Harmony", "Dual Saw", "Dual Square", "Dual Pulse", "Dual Sine", "Dual Triangle",
    // 20
    "Triple Saw", "Triple Square", "Triple Pulse", "Triple Sine", "Triple Triangle", "Oct Saw", "Oct Square", "Oct Pulse", "Oct Sine", "Oct Triangle",
    // 30
    "Ring Saw", "Ring Square", "Ring Pulse", "Ring Sine", "Ring Triangle", "Ring Dual Saw", "Ring Dual Square", "Ring Dual Pulse", "Ring Dual Sine", "Ring Dual Tri",
    // 40
    "Ring Oct Saw", "Ring Oct Square", "Ring Oct Pulse", "Ring Oct Sine", "Ring Oct Tri", "FM Saw", "FM Square", "FM Pulse", "FM Sine", "FM Triangle",
    // 50
    "FM Dual Saw", "FM Dual Square", "FM Dual Pulse", "FM Dual Sine", "FM Dual Triangle", "FM Oct Saw", "FM Oct Square", "FM Oct Pulse", "FM Oct Sine", "FM Oct Triangle",
    // 60
    "Sync Saw", "Sync Square", "Sync Pulse", "Sync Sine", "Sync Triangle", "Sync Dual Saw", "Sync Dual Square", "Sync Dual Pulse", "Sync Dual Sine", "Sync Dual Tri",
    // 70
    "Building Clap", "ClasRave Clap", "Dance Clap", "Disco Clap", "D&B Clap", "Breaks Clap", "Electro Clap", "Techno Clap 1", "HipHop Clap", "House Clap 1",
    // 80
    "Minimal Clap", "House Clap 2", "NY Clap", "Reggae Clap", "Short Clap", "SlapVerb Clap", "Step Clap", "Techno Clap 2", "Thug Clap", "Kit707 Clap",
    // 90
    "Kit808 Clap", "Kit909 Clap", "Trance Clap", "Trap Clap", "Short Crash", "Long Crash", "Splash Cymbal", "Disco Crash", "Disco Ride", "Dance Crash",
    // 100
    "Dance Ride", "D&B Crash", "D&B Ride", "Breaks Crash", "Breaks Ride", "Electro Crash", "Electro Ride", "Techno Crash", "Techno Ride", "HipHop Crash",
    // 110
    "HipHop Ride", "House Crash", "House Ride", "Minimal Crash", "Minimal Ride", "HR&HM Crash", "HR&HM Ride", "Jazz Crash", "Jazz Ride", "R&B Crash",
    // 120
    "R&B Ride", "Reggae Crash", "Reggae Ride", "Standard Ride", "Rock Crash", "Rock Ride", "Kit707 Crash", "Kit707 Ride", "Kit808 Crash", "Kit909 Crash",
    // 130
    "Kit909 Ride", "Trance Crash", "Trance Ride", "Berlin CloseHH", "Berlin OpenHH", "Chicago Hi-Hat", "ComputerNoise", "DeadLeaser Hat", "Disco CloseHH", "Disco OpenHH",
    // 140
    "Dance CloseHH", "Dance OpenHH", "D&B CloseHH", "D&B OpenHH", "Breaks CloseHH", "Breaks OpenHH", "Electro CloseHH", "Electro OpenHH", "Techno CloseHH", "Techno OpenHH",
    // 150
    "Feedback Hat", "Garage Hat", "GlitchTick Hat", "HardHouse Hat", "Standard OpenHH", "HipHop CloseHH", "HipHop OpenHH", "House CloseHH", "House OpenHH", "Minimal CloseHH",
    // 160
    "Minimal OpenHH", "HR&HM CloseHH", "HR&HM OpenHH", "Jazz CloseHH", "Jazz OpenHH", "London Hat", "Milano Hat", "NY Hat", "Paris Hat", "R&B CloseHH",
    // 170
    "R&B OpenHH", "Reggae CloseHH", "Reggae OpenHH", "Rock CloseHH", "Rock OpenHH", "Short Hi-Hat", "Kit707 CloseHH", "Kit707 OpenHH", "Kit808 CloseHH", "Kit808 OpenHH",
    // 180
    "Kit909 CloseHH", "Kit909 OpenHH", "Trance CloseHH 1", "Trance OpenHH 1", "Trance CloseHH 2", "Trance OpenHH 2", "Brass Hit 1", "Brass Hit 2", "Cluster", "E.Guitar 1",
    // 190
    "E.Guitar 2", "Hammond", "Orchestra Hit", "Piano Hit", "PianoJazz Hit", "Pulse", "SlideOrgan", "Strings Hit", "AltoSax", "AcousticBass",
    // 200
    "AcousticGuitar", "Bell", "BrassEnsemble", "Clav", "ElectricPiano", "E.Bass Finger", "E.Bass Pick", "E.Bass Slap", "ElectricGuitar", "DistGuitar",
    // 210
    "GuitarFeedback", "Kalimba", "MajorPartials", "MetalBell", "MinorPartials", "MutedStab", "OldMovieMinor", "Organ 1", "Organ 2", "Piano",
    // 220
    "StringsEnsemble", "TenorSax", "2Step Kick", "BigBeat Kick", "Blubber Kick", "BreakBeat Kick", "Breaks Kick", "Classic Kick", "Cyber Kick", "DeepDark Kick",
    // 230
    "DeepHouse Kick", "Disco Kick", "D&B Kick", "Dubstep Kick", "EDM Kick", "Electro Kick", "EuroBeat Kick", "EuroDance Kick", "EuroTrance Kick", "FrenchHouse Kick",
    // 240
    "Funk Kick", "Hardcore Kick", "HardHouse Kick", "HardTechno Kick", "HipHop Kick 1", "HipHop Kick 2", "Oldschool Kick", "HR&HM Kick", "Jazz Kick", "Jungle Kick",
    // 250
    "Kicker Kick", "Berlin Kick", "D Kick", "Muted Kick", "Lounge Kick", "MainRoom Kick", "Minimal Kick", "NuDisco Kick", "ProgHouse Kick", "R&B Kick",
    // 260
    "Reggae Kick", "Reggaeton Kick", "Rock Kick", "Sub Kick", "Synth Kick", "Techno Kick", "TechHouse Kick", "Kit707 Kick", "Kit808 Kick", "Kit909 Kick",
    // 270
    "Trap Kick", "TrapMe Kick", "TribalHouse Kick", "BellTree", "Bottle", "BrightData", "Cabasa Hit", "Cabasa Shake", "Castanets", "CementClick",
    // 280
    "Clave", "Conga Open", "Conga Close", "Conga Slap", "Cowbell", "Darbuka", "Davul Chember", "Davul Dum", "Davul Kasnak", "Davul Tek",
    // 290
    "Djembe", "Droplet", "GlitchClave", "Hi-Bongo", "Hi-Timbales", "Hi-Agogo", "IDM Prec.", "Lo-Bongo", "Lo-Timbales", "LongGuiro",
    // 300
    "LongWhistle", "Lo-Agogo", "Maracas", "MouthPop", "MuteCuica", "MuteSurdo", "MuteTriangle", "OpenCuica", "OpenSurdo", "OpenTriangle",
    // 310
    "OrganicPrec.", "Lo-Pop", "PlasticLid", "Hi-Pop", "Quijada", "Quijada Hit", "RimPercussion", "Riq Doum", "Riq Pa", "Riq Tak",
    // 320
    "Shaker 1", "Shaker 2", "Shaker Hit", "ShortData", "ShortGuiro", "ShortPercussion", "ShortWhistle", "Snap", "SquishyZap", "Sticks",
    // 330
    "SynthPercussion", "Tabla Ge", "Tabla Ke", "Tabla Na", "Tabla Te", "Jingle", "Tambourine", "Timpani", "Kit808 Cowbell", "Vibraslap",
    // 340
    "WindChime", "WoodBlock", "2Step RS", "2Step Snare", "BigBeat RS", "BigBeat Snare", "Breaks RS", "Breaks Snare", "Chicago Snare", "DeepHouse Snare",
    // 350
    "DeepHouse RS", "D&B RS", "D&B Snare", "Dubstep RS", "Dubstep Snare 1", "Dubstep Snare 2", "EDM Snare", "EDM RS", "Electro RS", "Electro Snare",
    // 360
    "EuroBeat RS", "EuroBeat Snare", "EuroDance RS", "EuroDance Snare", "EuroTrance RS", "EuroTranceSnare", "FlashBulb Snare", "Future Snare", "Garage Snare", "Hardcore RS",
    // 370
    "Hardcore Snare", "HardHouse RS", "HardHouse Snare", "HardTechnoRS", "HardTechnoSnare", "HH Snare", "HipHop RS", "HipHop Snare", "HR&HM RS", "HR&HM Snare",
    // 380
    "Jazz RS", "Jazz Snare", "Jazz Brush", "Jungle RS", "Jungle Snare", "MainRoom Snare", "Minimal RS", "Minimal Snare", "NuDisco RS", "NuDisco Snare",
    // 390
    "ProgHouse RS", "ProgHouse Snare", "R&B RS", "R&B Snare", "Reggae RS", "Reggae Snare", "Reggaeton RS", "Reggaeton Snare", "Rock RS", "Rock Snare",
    // 400
    "Gangsta Snare", "South Snare", "TechHouse RS", "TechHouse Snare", "Kit707 Snare", "Kit808 Snare", "Kit808 RS", "Kit909 Snare", "Kit909 RS", "Trap RS",
    // 410
    "Trap Snare", "TribalHouse RS", "TribalHouseSnare", "UK Snare", "Vintage Snare", "AngerBass", "DeepBass", "DubstepDirtBass", "FlatRicBass", "GarageFatBass",
    // 420
    "ParisBass", "PulseButtomBass", "SubspenseBass", "VoiceBass", "WarmSawBass", "AirCloud", "Alarm", "AlienWarning", "Arpness", "BeatBang",
    // 430
    "BlackStar", "BottleVox", "Closer", "CompBlip", "DangerZone", "ElectricSwipe", "EpicAir", "ForcedAir", "Lazer 1", "Lazer 2",
    // 440
    "Lazer 3", "LazerGun", "MarsInvaders", "MazG", "NoiseFloor", "Revange", "SawDown", "Shreakback", "SirenFX", "Spacer",
    // 450
    "StarGate", "TrapBounce", "TunyPluck", "Twister", "U Tone", "WideFive", "X Scape", "1980sAnalog5ths", "ClubChord", "DecadeChord",
    // 460
    "DubstepStab", "EdgeOfStab", "EDM MinorChord", "EDM Stab", "FadeChord", "FatMash", "FatPad", "FluteSpaceLead", "FutureSax", "LeadChord",
    // 470
    "LeadChordRave", "LeadDirt", "LeadDrop", "LegacyChord", "LowTech", "MetalicPad", "PartyChord", "PlasticTube", "PumpChord", "RaggaTone",
    // 480
    "RaveLead", "RaveStabLead", "SimpleChord", "StringBreath", "SubyChord", "SyncLift", "TechChord", "TightAnalog5ths", "80's Tom", "Acoustic Tom 1",
    // 490
    "Acoustic Tom 2", "DoubleElectroTom", "FrenchHouseTom", "Ind. Tribe Tom", "Industry Tom", "Long Tom", "NewWave Tom", "Noise Tom", "Synth Tom", "Kit707 Tom",
    // 500
    "Kit808 Tom", "Kit909 Tom", "Vintage Tom", "Ai-Low House", "Hey Trap", "Female Oh", "Male Oh", "Oh Garage", "Technologic Vox", "U DeepHouse",
    // 510
    "VocalStab", "Yah Dubstep", "Male Ahaa", "Male Ahaaw", "AncientWisdom", "Male Baaa", "Male Che", "Male ComeOn", "Male Doh", "Male Doo",
    // 520
    "Female Aan", "Female Ah", "Female Am", "Female Haa", "Female Ho", "Female On", "Female So", "Female Yo", "Female Your", "Ghostly",
    // 530
    "Male Haa", "Male Hey 1", "Male Hey 2", "Male Nahh", "Male Ohooo", "Male Paa", "Male Wao", "Male Whoo", "Off",
};

// There are fifteen names. "Basic" appears at indices 8 and 12, and "Hit" at 11 and 13, so a name
// alone does not identify a single index.
constexpr const char* categoryTexts[] = {
    "Kick", "Snare", "Clap", "HiHat", "Cymbal", "Tom", "Percussion", "Voice",
    "Basic", "Bass", "Fx", "Hit", "Basic", "Hit", "PCM",
};

// One row per effect id 1 to 11, then the empty entry: parameters 1, 2 and 3.
constexpr const char* insertEffectLabelTexts[][3] = {
    { "BIT", "SMPL", "BALANCE" },
    { "GAIN", "TONE", "LEVEL" },
    { "DEPTH", "RATE", "MIX" },
    { "RATE", "COLOR", "MIX" },
    { "DEPTH", "RATE", "MIX" },
    { "FREQ", "TONE", "BALANCE" },
    { "LOW", "MID", "HI" },
    { "DECAY", "TYPE", "BALANCE" },
    { "FREQ", "MIX", "" },
    { "DEPTH", "RATE", "" },
    { "SENSE", "ATTACK", "TONE" },
    { "", "", "" },
};

// There are twenty-three names, in index order, read only through deviceControlNames.
constexpr const char* deviceControlTexts[] = {
    "KNOB 1", "KNOB 2", "KNOB 3", "SELECT KNOB", "SELECT (Push)", "MIXER", "HOLD", ">", "<",
    "DELAY", "FILTER", "TEMPO", "CAPTURE", "CLEAR", "REC", "REVERB", "MASTER FX", "STEP",
    "INST", "SONG", "LOOPER", "KIT", "EDIT",
};


// Each count also sizes the array an accessor returns. Adding or removing a text without changing
// its count stops the build here.
static_assert (std::size (waveformTexts) == ZarvoConstants::waveformCount);
static_assert (std::size (categoryTexts) == ZarvoConstants::instrumentCategoryCount);
// This counts the rows of the label table: twelve, for effect ids 1 to 11 and then the all-empty
// row.
static_assert (std::size (insertEffectLabelTexts) == ZarvoConstants::insertEffectLabelCount);
static_assert (std::size (deviceControlTexts) == ZarvoConstants::deviceControlCount);

// Takes one column of the label table. The parameter must be 0, 1 or 2, which are the only values
// the three accessors below pass. For parameter 1, labels[0] is "SMPL", labels[2] is "RATE" and
// labels[11] is empty, and index i holds effect id i + 1.
std::array<juce::String, ZarvoConstants::insertEffectLabelCount> makeInsertEffectLabels (int parameter)
{
    std::array<juce::String, ZarvoConstants::insertEffectLabelCount> labels;
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = juce::String (insertEffectLabelTexts[i][parameter]);
    return labels;
}
} // namespace

// Index by sound number, 0 to 538. C++ runs the static's initialisation once, even when several
// threads make the first call together.
const std::array<juce::String, ZarvoConstants::waveformCount>& waveformNames()
{
    static const auto names = makeStrings (waveformTexts);
    return names;
}

// Same once-only static as waveformNames. The index is the position in categoryTexts, 0 to 14.
const std::array<juce::String, ZarvoConstants::instrumentCategoryCount>& instrumentCategoryNames()
{
    static const auto names = makeStrings (categoryTexts);
    return names;
}

// These are the first-parameter labels: index i is effect id i + 1, and index 11 is the all-empty
// row.
const std::array<juce::String, ZarvoConstants::insertEffectLabelCount>& insertEffectParamLabels1()
{
    static const auto labels = makeInsertEffectLabels (0);
    return labels;
}

// These are the second-parameter labels. For example, element 6 is "MID", for effect id 7.
const std::array<juce::String, ZarvoConstants::insertEffectLabelCount>& insertEffectParamLabels2()
{
    static const auto labels = makeInsertEffectLabels (1);
    return labels;
}

// These are the third-parameter labels. Elements 8 and 9 (effect ids 9 and 10) are empty, as is
// element 11.
const std::array<juce::String, ZarvoConstants::insertEffectLabelCount>& insertEffectParamLabels3()
{
    static const auto labels = makeInsertEffectLabels (2);
    return labels;
}

// These are the device control names by index, built once in the same way as the other tables.
const std::array<juce::String, ZarvoConstants::deviceControlCount>& deviceControlNames()
{
    static const auto names = makeStrings (deviceControlTexts);
    return names;
}
