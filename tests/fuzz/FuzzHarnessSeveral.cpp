// The target `several`: what a user and the device's own user do at once, the device answering
// everything (or failing as the input says), and the object checked against the device and
// against what the user meant once the link is at rest.
#include "FuzzHarness.h"
#include "ZarvoTestSeam.h"
#include "SameBytes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Long enough for a few exchanges to pile up, short enough to keep an input quick.
constexpr size_t stepLimit = 48;
constexpr int waitForDeviceMs = 25;
// A quit waits this long for the last edits; a device that stops answering ends it sooner.
constexpr int quitBoundMs = 1000;

// The requests a busy answer may meet: pattern loads, uploads, sound choices, settings uploads,
// step notes, selections.
constexpr uint8_t busyCommands[] = { ZarvoSysex::patternRequest, ZarvoSysex::patternUpload, ZarvoSysex::setOscillator,
                                     ZarvoSysex::ringSettingsData, ZarvoSysex::stepNote, ZarvoSysex::selectInstrument };

// The requests a failure may meet, each in turn: every exchange of the steps, an upload's chunks too.
constexpr uint8_t failCommands[] = { ZarvoSysex::patternUpload, ZarvoSysex::setOscillator, ZarvoSysex::dataChunk,
                                     ZarvoSysex::selectInstrument, ZarvoSysex::ringSettingsData, ZarvoSysex::patternRequest,
                                     ZarvoSysex::ringSettingsRequest, ZarvoSysex::stepNote, ZarvoSysex::audioFileListRequest,
                                     ZarvoSysex::activeAudioFileListRequest, ZarvoSysex::patternListRequest,
                                     ZarvoSysex::requestEffects };
// Busy, and the failure statuses the device sends.
constexpr uint8_t failStatuses[] = { ZarvoSysex::statusBusy, 5, 6, 7, 10, 127 };

constexpr uint8_t listCommands[] = { ZarvoSysex::audioFileListRequest, ZarvoSysex::activeAudioFileListRequest,
                                     ZarvoSysex::patternListRequest };

constexpr DataPart announceParts[] = { DataPart::Noise, DataPart::InsertEffect, DataPart::Filter, DataPart::AmpEnvelope,
                                       DataPart::Output, DataPart::EffectSend, DataPart::Modulation, DataPart::Scale,
                                       DataPart::InstrumentSettings, DataPart::PatternSettings };

constexpr size_t selectionByte = offsetof (_DATA_PATTERN_BODY, selectedInstrument);
} // namespace

bool FuzzHarness::freshDevice()
{
    // Each input starts as the program does, whatever earlier inputs did: a device with its own
    // content, and a device object made anew that connects to it. Nothing of the inputs before
    // is left to decide how this one ends.
    zarvo->removeListener (viewListener.get());
    zarvo->setErrorObserver ({});
    zarvo.reset();
    device->plugIn();
    device->restart (initialMemory);
    makeObject();
    zarvo->addListener (viewListener.get());
    if (zarvo->connectionState != ConnectionState::Connected)
        fail ("the object does not connect to the device at the start of the input: " + zarvo->getLastError());
    // What the object held before is no measure for the checks of this input.
    takeStoreShadow();
    return true;
}

std::function<void (bool)> FuzzHarness::askedCallback (int pattern, int part)
{
    AskedUpload a;
    a.pattern = pattern;
    a.part = part;
    a.deviceMark = device->eventsSoFar();
    size_t index;
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        index = asked.size();
        asked.push_back (a);
    }
    return [this, index, generation = askedGeneration] (bool ok)
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        if (generation != askedGeneration || index >= asked.size())
            return;   // asked in an earlier input
        ++asked[index].answers;
        asked[index].ok = ok;
    };
}

void FuzzHarness::uploadPart (int pattern, bool dataPart, DataPart announcePart)
{
    if (dataPart)
        zarvo->sendDataPattern (announcePart, askedCallback (pattern, 1));
    else
        zarvo->sendRhythmPattern (askedCallback (pattern, 0));
}

void FuzzHarness::askUpload (bool dataPart, uint8_t announce)
{
    // An upload asked without an edit, of a part the window shows (one it has had from the device).
    const int pattern = (int) zarvo->currentPattern.load();
    if (pattern >= Zarvo::patternCount || ! zarvo->hasBeenLoaded (dataPart ? PartRef::data (pattern) : PartRef::rhythm (pattern)))
        return;
    uploadPart (pattern, dataPart, announceParts[announce % std::size (announceParts)]);
}

void FuzzHarness::windowEdits (PartRef part, const FuzzField& field, size_t byteInField, uint8_t value, DataPart announce, bool drag)
{
    // As a control of the window writes its field: the whole field, through the one edit call,
    // into the pattern it shows. A drag passes through another value first.
    uint8_t bytes[2] = {};
    if (part.part == CopyPart::settings)
    {
        const auto block = zarvo->settingsBlock();
        if (block)
            bytes[0] = (*block)[field.offset];
    }
    else
        zarvo->readRecord (part.pattern, [&] (const PatternRecord& r) {
            const auto* at = (part.part == CopyPart::data ? bytesOf (r.data) : bytesOf (r.rhythm)) + field.offset;
            std::memcpy (bytes, at, field.width);
            return 0;
        });
    if (drag)
    {
        uint8_t passing[2] = { bytes[0], bytes[1] };
        passing[byteInField] = (uint8_t) ((value + 1) % (field.highest + 1));
        editField (part, field, passing, announce);
    }
    bytes[byteInField] = value;
    editField (part, field, bytes, announce);
}

void FuzzHarness::editField (PartRef part, const FuzzField& field, const uint8_t* bytes, DataPart announce)
{
    // Nothing of the object's runs between steps: what it has had from the device stays so
    // until the call.
    const bool loaded = zarvo->hasBeenLoaded (part);
    const auto mark = device->eventsSoFar();
    const auto result = part.part == CopyPart::settings ? zarvo->editSettings (field.offset, bytes[0])
                                                        : zarvo->edit (part, field.offset, bytes, field.width, announce);
    static const char* const results[] = { "edited", "unchanged", "notLoaded", "eventList", "outside" };
    const auto where = std::string (part.part == CopyPart::settings ? "the settings block" : "pattern " + std::to_string (part.pattern))
                       + ", byte " + std::to_string (field.offset) + ": " + results[(int) result];
    if (result == EditResult::eventList || result == EditResult::outside)
        fail ("the window's edit of a field it shows was refused as outside what it may edit, " + where);
    if (loaded != (result != EditResult::notLoaded))
        fail (std::string ("an edit of a part ") + (loaded ? "the program has had from the device was refused as not loaded, "
                                                           : "the program never had from the device in this run was taken, ")
              + where);
    // A refused edit, or one that changed no byte, is no edit: nothing to reach the device.
    if (result != EditResult::edited)
        return;
    const auto block = part.part == CopyPart::data ? FuzzIntent::Block::data
                       : part.part == CopyPart::rhythm ? FuzzIntent::Block::rhythm : FuzzIntent::Block::settings;
    for (size_t k = 0; k < field.width; ++k)
        intent.edit (block, part.part == CopyPart::settings ? -1 : part.pattern, field.offset + k, bytes[k], mark);
}

void FuzzHarness::editRecord (CopyPart which, uint16_t offset, uint8_t value, uint8_t announce, bool drag)
{
    const int pattern = (int) zarvo->currentPattern.load();
    if (pattern >= Zarvo::patternCount)
        return;
    const auto at = (size_t) offset % DeviceCopy::sizeOf (which);
    const auto& field = fuzzFieldAt (which, at);
    // The byte of the field the step names; the first when the step named no field's byte.
    const size_t byteInField = at >= field.offset && at < field.offset + field.width ? at - field.offset : 0;
    windowEdits ({ which, pattern }, field, byteInField, value, announceParts[announce % std::size (announceParts)], drag);
}

void FuzzHarness::editSound (uint8_t instrument, uint16_t value, bool drag)
{
    // A 16-bit field written whole: both its bytes are one edit.
    const int pattern = (int) zarvo->currentPattern.load();
    if (pattern >= Zarvo::patternCount)
        return;
    const FuzzField field { CopyPart::data, DataPatternOffset::instruments + (size_t) (instrument % PatternLimits::instrumentCount)
                                                                                * sizeof (_INSTRUMENT_ENTRY) + InstrumentEntryOffset::soundNumber,
                            2 };
    uint8_t bytes[2];
    setU16 (bytes, value);
    if (drag)
    {
        uint8_t passing[2];
        setU16 (passing, (uint16_t) (value + 1));
        editField (PartRef::data (pattern), field, passing, DataPart::InstrumentSettings);
    }
    editField (PartRef::data (pattern), field, bytes, DataPart::InstrumentSettings);
}

void FuzzHarness::windowSelects (uint8_t instrument)
{
    // The selection goes to the pattern current when the object reads it, which a report of the
    // device's user may change at any moment: read before and after, and where the two differ the
    // selection is meant for either (it counts as a selection in both, an intent in neither).
    const int before = (int) zarvo->currentPattern.load();
    // The window offers no instruments to choose from in a pattern it has not had from the device.
    if (before >= Zarvo::patternCount || ! zarvo->hasBeenLoaded (PartRef::data (before)))
        return;
    const auto mark = device->eventsSoFar();
    const bool goesOut = zarvo->isOutputOpen();
    zarvo->selectInstrument (instrument);
    const int after = (int) zarvo->currentPattern.load();
    if (before == after && goesOut && before < Zarvo::patternCount)
        intent.edit (FuzzIntent::Block::data, before, selectionByte, instrument, mark, true);
    else
    {
        intent.windowSelected (before, instrument);
        intent.windowSelected (after, instrument);
    }
}

void FuzzHarness::pollErrors()
{
    std::vector<std::string> errors;
    {
        std::lock_guard<std::mutex> lock (errorTapMutex);
        errors.swap (errorsSeen);
    }
    intent.addErrors (errors);
}

bool FuzzHarness::runStep (const FuzzStep& step)
{
    using Kind = FuzzStep::Kind;
    switch (step.kind)
    {
        case Kind::pick:
            if (zarvo->setCurrentPattern (step.a % Zarvo::patternCount))
                pickedPatterns.push_back (step.a % Zarvo::patternCount);
            break;
        case Kind::reportPattern:
            intent.deviceUserSwitchedTo (step.a % Zarvo::patternCount);
            device->reportCurrentPattern ((uint16_t) (step.a % Zarvo::patternCount));
            break;
        case Kind::reportSelection:
        {
            const int on = device->withMemory ([] (ZarvoEmulatorMemory& m) { return (int) m.currentPattern; });
            intent.deviceUserSelected (on);
            device->reportInstrumentSelected ((uint8_t) (step.b % 33));
            break;
        }
        case Kind::reportPosition: device->reportPosition ((uint16_t) (step.a & 0x3FFF)); break;
        case Kind::editData: editRecord (CopyPart::data, step.a & 0x7FFF, step.b, step.b, (step.a & 0x8000) != 0); break;
        case Kind::editRhythm: editRecord (CopyPart::rhythm, step.a & 0x7FFF, step.b, 0, (step.a & 0x8000) != 0); break;
        case Kind::stepNote:
            stepNotePattern = zarvo->currentPattern.load();
            zarvo->sendStepNote ((uint8_t) (36 + step.b % 48), (uint8_t) (step.b % 33), 100, step.a);
            break;
        case Kind::soundChoice: zarvo->setOscillator ((int) DataPart::Oscillator, step.a % 600, true); break;
        case Kind::selectInstrument:
        {
            windowSelects ((uint8_t) (step.b % 33));
            break;
        }
        case Kind::editSettings:
        {
            // As the settings overlay stores a list's choice, connected or not.
            const auto& field = fuzzFieldAt (CopyPart::settings, step.a % DeviceCopy::settingsSize);
            windowEdits (PartRef::settings(), field, 0, (uint8_t) (step.b % (field.highest + 1)), DataPart::PatternSettings, false);
            break;
        }
        case Kind::hold: device->holdReplies (true); break;
        case Kind::release:
            device->releaseHeldReplies ((size_t) (step.b % 4 + 1));
            break;
        case Kind::releaseAll:
            device->holdReplies (false);
            break;
        case Kind::waitForDevice:
        {
            const auto before = device->received().size();
            const auto more = (size_t) (step.b % 4 + 1);
            drive ([&] { return device->received().size() >= before + more; }, true, clock.nowMs() + waitForDeviceMs);
            break;
        }
        case Kind::settle:
            settle();
            intent.rest();
            break;
        case Kind::busyOnce:
        {
            ZarvoEmulatorFault fault;
            fault.command = busyCommands[step.b % std::size (busyCommands)];
            fault.kind = ZarvoEmulatorFault::Kind::answerStatus;
            fault.value = ZarvoSysex::statusBusy;
            device->injectFault (fault);
            break;
        }
        case Kind::upload: askUpload ((step.b & 1) != 0, (uint8_t) (step.b / 2)); break;
        case Kind::editSound: editSound (step.b, step.a, (step.b & 0x80) != 0); break;
        case Kind::failOnce:
        {
            ZarvoEmulatorFault fault;
            fault.command = failCommands[step.a % std::size (failCommands)];
            fault.skip = step.b % 4;
            switch (step.b / 4 % 4)
            {
                case 0: case 1:
                    fault.kind = ZarvoEmulatorFault::Kind::answerStatus;
                    fault.value = failStatuses[step.a / std::size (failCommands) % std::size (failStatuses)];
                    break;
                case 2:
                    fault.kind = ZarvoEmulatorFault::Kind::goSilentAfter;
                    fault.value = step.b / 16 % 3;
                    break;
                default:
                    // A goodbye in the middle of a transfer.
                    fault.kind = ZarvoEmulatorFault::Kind::disconnectAfter;
                    fault.value = step.b / 16 % 3;
                    break;
            }
            device->injectFault (fault);
            break;
        }
        case Kind::settingsReply:
        {
            ZarvoEmulatorFault fault;
            fault.command = ZarvoSysex::ringSettingsRequest;
            // 219 packed bytes carry the 191 of the block; the length field says 191.
            const int delta = (int) (step.a % 16) - 8;
            if ((step.a & 0x100) != 0)
                fault.kind = ZarvoEmulatorFault::Kind::settingsLengthField, fault.value = 191 + (delta == 0 ? 1 : delta);
            else
                fault.kind = ZarvoEmulatorFault::Kind::settingsPackedCount, fault.value = 219 + (delta == 0 ? -1 : delta * 4);
            device->injectFault (fault);
            callOnLink ([this] { ZarvoTestSeam (*zarvo).requestRingSettings(); });   // a failure is in the error list
            break;
        }
        case Kind::listReply:
        {
            ZarvoEmulatorFault fault;
            const auto which = step.a % std::size (listCommands);
            fault.command = listCommands[which];
            static constexpr ZarvoEmulatorFault::Kind kinds[] = { ZarvoEmulatorFault::Kind::endTransferEarly,
                                                                  ZarvoEmulatorFault::Kind::skipChunk,
                                                                  ZarvoEmulatorFault::Kind::shortChunk,
                                                                  ZarvoEmulatorFault::Kind::chunkOutOfBounds };
            fault.kind = kinds[step.b % std::size (kinds)];
            fault.value = step.b / 4 % 8;
            device->injectFault (fault);
            callOnLink ([this, which] {   // a failure is in the error list
                if (which == 0)
                    ZarvoTestSeam (*zarvo).requestAudioFileList();
                else if (which == 1)
                    ZarvoTestSeam (*zarvo).requestActiveAudioFileList();
                else
                    ZarvoTestSeam (*zarvo).requestPatternNames (true);
            });
            break;
        }
        case Kind::unplug:
            pollErrors();
            if (device->isPluggedIn())
                intent.connectionEnded();
            device->unplug();
            // The scan's timer waits while an attempt to connect runs, and looks once it ended: a
            // device plugged in again later must not find the object on the ports it had.
            drive ([this] { return zarvo->connectionState != ConnectionState::Connecting; });
            scanPorts();
            break;
        case Kind::plugIn:
            pollErrors();
            device->plugIn();
            scanPorts();
            break;
        case Kind::goodbye:
            pollErrors();
            intent.connectionEnded();
            device->reportDisconnect();
            break;
        case Kind::reconnect:
            // The window offers a connect once it shows the device as not connected: not while an
            // attempt runs, nor while it still shows a connection the device has said goodbye to.
            if (zarvo->connectionState == ConnectionState::Connecting || zarvo->connectionState == ConnectionState::Connected)
                break;
            pollErrors();
            intent.connectionEnded();
            startConnection();
            break;
        case Kind::quit:
        {
            pollErrors();
            intent.connectionEnded();
            // The device answers everything from here: what the quit leaves is what it could not
            // send in its bound, not what the steps held back.
            device->clearFaults();
            device->holdReplies (false);
            std::vector<std::string> notSent;
            callDriving ([&] { notSent = zarvo->finishAndDisconnect (quitBoundMs); });
            intent.setQuitLines (notSent);
            settle();
            pollErrors();
            checkIntent ("after a quit");
            intent.setQuitLines ({});
            return false;
        }
        case Kind::offlineEdit:
        {
            // Only while no editor is connected: a connected device tells of no such change.
            if (device->isPluggedIn() && device->isConnected())
                break;
            int pattern;
            switch (step.a % 3)
            {
                case 0: pattern = (int) zarvo->currentPattern.load(); break;
                case 1: pattern = pickedPatterns.empty() ? 0 : pickedPatterns[(step.a / 3) % pickedPatterns.size()]; break;
                default: pattern = (step.a / 3) % Zarvo::patternCount; break;
            }
            if (pattern >= Zarvo::patternCount)
                break;
            const auto at = (size_t) ((step.a >> 2) * 509u + step.b * 57u) % sizeof (PatternRecord);
            device->withMemory ([&] (ZarvoEmulatorMemory& m) { bytesOf (m.patterns[(size_t) pattern])[at] ^= (uint8_t) (step.b | 1); return 0; });
            intent.deviceEditedOffline (pattern, at);
            break;
        }
        case Kind::count: break;
    }
    return true;
}

void FuzzHarness::scanPorts()
{
    // The scan's timer is stopped while an attempt runs, which restarts it when it ends.
    if (zarvo->connectionState == ConnectionState::Connecting)
        return;
    zarvo->timerCallback();
    // A scan that finds the device not connected connects anew: what needed the old connection
    // (a selection on its way) ended with it.
    if (zarvo->connectionState == ConnectionState::Connecting)
        intent.connectionEnded();
}

bool FuzzHarness::ensureConnected()
{
    device->plugIn();
    if (zarvo->connectionState == ConnectionState::Connected && zarvo->isOutputOpen() && device->isConnected())
        return true;
    pollErrors();
    intent.connectionEnded();
    return connectAndWait();
}

void FuzzHarness::askAgainForWaitingEdits()
{
    // The object tries an upload the device left unanswered a few times and then keeps it for the
    // next connection, or until the user asks again: the user picks the pattern and asks for its
    // upload (a part with edits, or one whose upload was asked for without an edit and has not
    // answered yet); for the settings block, which has no such ask, connects again.
    bool settingsWait = false;
    std::set<std::pair<int, bool>> parts;   // pattern, data part
    for (auto& line : zarvo->describePendingEdits())
    {
        int number = 0;
        char part[16] = {};
        if (std::sscanf (line.c_str(), "pattern %d, %15s part", &number, part) != 2)
            settingsWait = true;
        else if (number >= 1 && number <= Zarvo::patternCount)
            parts.insert ({ number - 1, std::string (part) == "data" });
    }
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        for (auto& a : asked)
            if (a.answers == 0)
                parts.insert ({ a.pattern, a.part == 1 });
    }
    for (auto [pattern, dataPart] : parts)
    {
        settle();
        if ((int) zarvo->currentPattern.load() != pattern && zarvo->setCurrentPattern (pattern))
        {
            settle();
            pickedPatterns.push_back (pattern);
        }
        if ((int) zarvo->currentPattern.load() != pattern)
            continue;
        uploadPart (pattern, dataPart, DataPart::InstrumentSettings);
    }
    if (! settingsWait)
        return;
    settle();
    pollErrors();
    intent.connectionEnded();
    zarvo->disconnect();
    connectAndWait();
}

bool FuzzHarness::flushEdits()
{
    // An unanswered upload goes out again after the next exchange the device replies to: the user
    // goes on working, which here is one exchange more, until nothing waits. An edit goes out at
    // most three times before the user asks again; a few rounds more than that must do. What
    // waits: edits, and uploads asked for without an edit.
    const auto nothingWaits = [this] {
        return ! ZarvoTestSeam (*zarvo).copy().hasPendingEdits() && ! ZarvoTestSeam (*zarvo).isSettingsBlockInDoubt();
    };
    for (int round = 0; round < 6; ++round)
    {
        settle();
        pollErrors();
        if (nothingWaits())
            return true;
        if (! ensureConnected())
            return false;
        if (round > 0)
            askAgainForWaitingEdits();
        callOnLink ([this] {
            ZarvoTestSeam (*zarvo).requestEffects();
            if (ZarvoTestSeam (*zarvo).isSettingsBlockInDoubt())
                ZarvoTestSeam (*zarvo).requestRingSettings();   // the overlay is opened again
        });
    }
    settle();
    pollErrors();
    return nothingWaits();
}

void FuzzHarness::runSeveral (const FuzzPlan& plan)
{
    setStage ("several: a fresh device");
    device->clearFaults();
    device->holdReplies (false);
    settle();
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        asked.clear();
        ++askedGeneration;
    }
    intent.clear();
    pickedPatterns.clear();
    if (! freshDevice())
        return;
    {
        std::lock_guard<std::mutex> lock (tapMutex);
        model.clear();
    }
    zarvo->clearErrors();
    {
        std::lock_guard<std::mutex> lock (errorTapMutex);
        errorsSeen.clear();
        errorMarks.clear();
    }

    // Answers that reach the object after it may have given up on their requests are lost on the
    // way (ZarvoEmulator::isLateReply): a generic reply names no request, so one that came after
    // its request was given up would pass for the answer to the next, and neither the object nor
    // any editor could tell. What the device did on those requests stays done; the object must
    // find that out.
    device->stampReplies (true);

    setStage ("several: steps");
    stepsText.clear();
    for (size_t i = 0; i < plan.steps.size() && i < stepLimit; ++i)
    {
        static const char* const kinds[] = { "pick", "reportPattern", "reportSelection", "reportPosition", "editData", "editRhythm",
                                             "stepNote", "soundChoice", "selectInstrument", "editSettings", "hold", "release",
                                             "releaseAll", "waitForDevice", "settle", "busyOnce", "upload", "editSound", "failOnce",
                                             "settingsReply", "listReply", "unplug", "plugIn", "goodbye", "reconnect", "quit",
                                             "offlineEdit" };
        static_assert (std::size (kinds) == (size_t) FuzzStep::Kind::count);
        stepsText += std::string ("\n    ") + kinds[(size_t) plan.steps[i].kind] + " " + std::to_string (plan.steps[i].a) + " "
                     + std::to_string (plan.steps[i].b);
        const bool goOn = runStep (plan.steps[i]);
        // The step's consequences run until they wait for time, which stands still between steps.
        drive (nullptr, false);
        pollErrors();
        checkEditsOnTheirWay ("after a step");
        if (! goOn)
            break;
    }

    setStage ("several: at rest");
    device->clearFaults();   // one that met no request stays out of later inputs
    device->holdReplies (false);
    settle();
    checkEditsOnTheirWay ("at rest");
    device->stampReplies (false);
    intent.rest();
    if (! ensureConnected())
        fail ("the object does not connect again at the end of the input: " + zarvo->getLastError());
    if (! flushEdits())
    {
        std::string lines;
        for (auto& l : zarvo->describePendingEdits())
            lines += "\n    " + l;
        for (auto& e : intent.errors())
            lines += "\n    error: " + e;
        fail (std::string ("edits still wait to go out, though the device answers (it is ") + (device->isPluggedIn() ? "plugged in" : "unplugged")
              + (device->isHolding() ? ", holds its replies" : "") + (device->isConnected() ? ", connected" : ", not connected") + "; " + std::to_string (ports->dropped()) + " replies dropped so far, "
              + std::to_string (device->received().size()) + " messages received):" + lines);
    }
    checkAtRest();
}

void FuzzHarness::checkEditsOnTheirWay (const char* when)
{
    // Whenever nothing runs: an edit is never pending without its upload due, out, or kept after
    // its tries ran out (and named in the error list).
    if (ZarvoTestSeam (*zarvo).copy().everyPendingEditIsOnItsWay())
        return;
    std::string lines;
    for (auto& l : zarvo->describePendingEdits())
        lines += "\n    pending: " + l;
    for (auto& e : intent.errors())
        lines += "\n    error: " + e;
    fail (std::string ("an edit is pending without being on its way (") + when + "):" + lines);
}

void FuzzHarness::checkIntent (const char* when)
{
    const auto events = device->events();
    const auto lost = intent.lostEdits (
        [this] (FuzzIntent::Block block, int pattern, size_t offset)
        {
            return device->withMemory ([&] (ZarvoEmulatorMemory& m)
            {
                if (block == FuzzIntent::Block::settings)
                    return (int) m.ringSettings[offset];
                return (int) (block == FuzzIntent::Block::data ? m.dataPart ((size_t) pattern) : m.rhythmPart ((size_t) pattern))[offset];
            });
        },
        events);
    if (lost.empty())
        return;
    std::string text = std::string ("what the user meant did not reach the device ") + when + ":";
    for (size_t i = 0; i < lost.size() && i < 12; ++i)
        text += "\n    " + lost[i];
    if (lost.size() > 12)
        text += "\n    ... " + std::to_string (lost.size() - 12) + " more";
    for (auto& e : intent.errors())
        text += "\n    error: " + e;
    // What the device did that bears on it: selections, uploads taken and refusals, numbered.
    int shown = 0;
    for (auto& e : events)
    {
        using Kind = ZarvoEmulatorCore::Event::Kind;
        if (e.kind == Kind::wrote || ++shown > 40)
            continue;
        static const char* const kinds[] = { "wrote", "took an upload of part", "refused command", "took a selection of" };
        text += "\n    device event " + std::to_string (e.number) + ": " + kinds[(int) e.kind] + " "
                + std::to_string (e.kind == Kind::uploadTaken ? (int) e.offset : e.kind == Kind::failureStatus ? (int) e.command : (int) e.status)
                + " in pattern " + std::to_string (e.pattern);
    }
    fail (text);
}

void FuzzHarness::checkUploadAnswers()
{
    // Every callback answers once; true only when the device took an upload of its pattern and
    // part after it was asked for.
    std::vector<AskedUpload> all;
    {
        std::lock_guard<std::mutex> lock (callbackMutex);
        all = asked;
    }
    const auto events = device->events();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& a = all[i];
        const std::string which = "the upload asked for " + std::to_string (i + 1) + " of " + std::to_string (all.size()) + " (pattern "
                                  + std::to_string (a.pattern) + ", " + (a.part == 0 ? "rhythm" : "data") + " part)";
        if (a.answers != 1)
        {
            std::string lines;
            for (auto& l : zarvo->describePendingEdits())
                lines += "\n    pending: " + l;
            for (auto& e : intent.errors())
                lines += "\n    error: " + e;
            fail (which + ": its callback answered " + std::to_string (a.answers) + " times" + lines);
        }
        if (! a.ok)
            continue;
        const bool taken = std::any_of (events.begin(), events.end(), [&] (const ZarvoEmulatorCore::Event& e) {
            return e.kind == ZarvoEmulatorCore::Event::Kind::uploadTaken && e.pattern == a.pattern && (int) e.offset == a.part
                   && e.number >= a.deviceMark;
        });
        if (! taken)
            fail (which + ": its callback said the device took it, but the device took no upload of that part since");
    }
}

void FuzzHarness::checkRefusalsTold()
{
    std::vector<uint64_t> marks;
    {
        std::lock_guard<std::mutex> lock (errorTapMutex);
        marks = errorMarks;
    }
    // A refused download is asked again, and only the last failure of a few in a row is the user's
    // to hear of; what the user changed (uploads, the settings, selections, sound choices) is
    // refused for good at once.
    static constexpr uint8_t toldAtOnce[] = { ZarvoSysex::patternUpload, ZarvoSysex::dataChunk, ZarvoSysex::ringSettingsData,
                                              ZarvoSysex::selectInstrument, ZarvoSysex::setOscillator };
    for (auto& e : device->events())
    {
        if (e.kind != ZarvoEmulatorCore::Event::Kind::failureStatus
            || std::find (std::begin (toldAtOnce), std::end (toldAtOnce), e.command) == std::end (toldAtOnce))
            continue;
        if (std::none_of (marks.begin(), marks.end(), [&] (uint64_t mark) { return mark > e.number; }))
        {
            char text[160];
            std::snprintf (text, sizeof text, "the device refused a request (command 0x%02X, status %d, on pattern %d), and no text in the "
                           "error list followed", e.command, e.status, e.pattern);
            fail (text);
        }
    }
}

void FuzzHarness::checkLossesKept()
{
    // A text that names what the user lost stays in the list, whatever the connection did since,
    // until the user has seen it; the harness never says it has.
    static const char* const losses[] = { "Edit not taken by the device: ", "Edit not answered by the device", "Autosave ",
                                          "Instrument command not taken", "Pattern list command not taken" };
    pollErrors();
    std::vector<std::string> kept;
    zarvo->getErrors (kept);
    for (auto& text : intent.errors())
        if (std::any_of (std::begin (losses), std::end (losses), [&] (const char* head) { return text.rfind (head, 0) == 0; })
            && std::find (kept.begin(), kept.end(), text) == kept.end())
            fail ("a text that named what the user lost left the error list before the user saw it: " + text);
}

void FuzzHarness::checkAtRest()
{
    takeModel();
    checkEditsOnTheirWay ("at rest, the edits sent");
    checkUploadAnswers();
    checkRefusalsTold();
    checkLossesKept();
    checkIntent ("at rest");
    if (intent.hasEdits())
        ++intentChecks;

    std::string differences;
    {
        // What the object holds, read before the device's lock is taken: the shadow is the copy
        // from here on, and the object does not run.
        takeStoreShadow();
        const int current = zarvo->currentPattern.load();
        const int believed = ZarvoTestSeam (*zarvo).deviceCurrentPattern();
        std::vector<bool> loaded ((size_t) Zarvo::patternCount);
        for (int p = 0; p < Zarvo::patternCount; ++p)
            loaded[(size_t) p] = ZarvoTestSeam (*zarvo).isPatternLoaded (p);
        const auto settings = zarvo->settingsBlock();
        const bool settingsInDoubt = ZarvoTestSeam (*zarvo).isSettingsBlockInDoubt();
        device->withMemory ([&] (ZarvoEmulatorMemory& m)
        {
            // The link may have failed to bring the device along (the user then has an error to
            // read), but it never believes the device is where it is not.
            const bool told = ! intent.errors().empty();
            if (m.currentPattern != current && (believed == current || ! told))
                differences += "\n    the object is on pattern " + std::to_string (current) + ", the device on "
                               + std::to_string (m.currentPattern);
            if (believed >= 0 && believed != (int) m.currentPattern)
                differences += "\n    the link believes the device is on pattern " + std::to_string (believed) + ", it is on "
                               + std::to_string (m.currentPattern);
            for (size_t i = 0; i < m.patterns.size(); ++i)
            {
                if (! loaded[i])
                    continue;
                auto record = shadow[i];
                // Selections of the two users that cross on the wire have no order: either may be
                // the one that stays, on each side. Only in the pattern where they crossed.
                if (intent.selectionsCrossed ((int) i))
                    record.data.selectedInstrument = m.patterns[i].data.selectedInstrument;
                if (sameBytes (&record, &m.patterns[i], sizeof (PatternRecord)))
                    continue;
                const auto* a = bytesOf (record);
                const auto* b = bytesOf (m.patterns[i]);
                size_t first = 0;
                while (a[first] == b[first])
                    ++first;
                const bool data = first < sizeof (record.data);
                const auto offset = data ? first : first - PatternRecordOffset::rhythmPart;
                char text[200];
                std::snprintf (text, sizeof text, "\n    pattern %zu: its %s part differs from the device's from byte %zu on "
                               "(0x%02X in the copy, 0x%02X on the device)", i, data ? "data" : "rhythm", offset, a[first], b[first]);
                differences += text;
                // A chunk of another pattern's transfer taken into this one shows as a stretch of 1024
                // bytes that equals the same stretch of that pattern.
                const auto partStart = data ? PatternRecordOffset::dataPart : PatternRecordOffset::rhythmPart;
                const auto partSize = data ? sizeof (record.data) : sizeof (record.rhythm);
                const auto chunkStart = partStart + (first - partStart) / 1024 * 1024;
                const auto chunkLength = std::min<size_t> (1024, partStart + partSize - chunkStart);
                for (size_t k = 0; k < m.patterns.size(); ++k)
                    if (k != i && std::memcmp (a + chunkStart, bytesOf (m.patterns[k]) + chunkStart, chunkLength) == 0)
                        differences += "; the chunk there equals the device's pattern " + std::to_string (k) + "'s";
                // Or the same stretch of another transfer of chunks: one of the audio lists.
                const auto inPart = chunkStart - partStart;
                const auto sameStretch = [&] (ZarvoDataMessage& list, const char* name)
                {
                    list.withPayload ([&] (const uint8_t* bytes, uint32_t size)
                    {
                        if (inPart + chunkLength <= size && std::memcmp (a + chunkStart, bytes + inPart, chunkLength) == 0)
                            differences += std::string ("; the chunk there equals the same stretch of the ") + name;
                        return 0;
                    });
                };
                sameStretch (ZarvoTestSeam (*zarvo).audioFileListMessage(), "audio list");
                sameStretch (ZarvoTestSeam (*zarvo).activeAudioFileListMessage(), "active audio list");
            }
            // Fetched again once the device answered (flushEdits): never in doubt here.
            if (! settings)
                differences += "\n    the settings block is not loaded";
            else if (settingsInDoubt)
                differences += "\n    the settings block is still in doubt";
            else if (std::memcmp (m.ringSettings.data(), settings->data(), m.ringSettings.size()) != 0)
                differences += "\n    the settings block differs from the device's; "
                               + differingBytes (settings->data(), m.ringSettings.data(), m.ringSettings.size());
            // The lists as the device holds them, unless their last download failed (the user was
            // told, and the last good list stays).
            const auto said = [this] (const char* what) {
                return std::any_of (intent.errors().begin(), intent.errors().end(),
                                    [&] (const std::string& e) { return e.find (what) != std::string::npos; });
            };
            std::vector<std::string> names, deviceNames;
            if (zarvo->getPatternNames (names) && ! said ("Pattern Name List"))
            {
                parsePatternNames (m.patternNames.data(), m.patternNames.size(), deviceNames);
                if (names != deviceNames)
                    differences += "\n    the pattern names differ from the device's";
            }
            if (! said ("Audio file list"))
            {
                std::vector<AudioFileEntry> files, deviceFiles;
                zarvo->getAudioFiles (files);
                parseAudioFileList (m.audioFileList.data(), m.audioFileList.size(), deviceFiles);
                if (files != deviceFiles)
                    differences += "\n    the audio file list differs from the device's";
                zarvo->getActiveAudioFiles (files);
                deviceFiles.clear();
                parseActiveAudioFileList (m.activeAudioFileList.data(), m.activeAudioFileList.size(), deviceFiles);
                if (files != deviceFiles)
                {
                    differences += "\n    the active audio file list differs from the device's (" + std::to_string (files.size()) + " entries against "
                                   + std::to_string (deviceFiles.size());
                    for (size_t k = 0; k < std::min (files.size(), deviceFiles.size()); ++k)
                        if (files[k] != deviceFiles[k])
                        {
                            differences += "; entry " + std::to_string (k) + ": " + files[k].name + " " + std::to_string (files[k].index) + " against "
                                           + deviceFiles[k].name + " " + std::to_string (deviceFiles[k].index);
                            break;
                        }
                    differences += ")";
                }
            }
            return 0;
        });
    }
    if (! differences.empty())
    {
        for (auto& e : intent.errors())
            differences += "\n    error: " + e;
        fail ("at rest, the object and the device disagree:" + differences);
    }
    compareInStep (std::vector<bool> (Zarvo::patternCount, true));   // the steps may have named any
    takeShadows();
}
