// The target `several`: what a user and the device's own user do at once, the device answering
// everything, and the object checked against the device once the link is at rest.
#include "FuzzHarness.h"
#include "ZarvoTestSeam.h"
#include "SameBytes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
// Long enough for a few exchanges to pile up, short enough to keep an input quick.
constexpr size_t stepLimit = 48;
constexpr int waitForDeviceMs = 25;

// The requests a busy answer may meet: pattern loads, uploads, sound choices, settings uploads,
// step notes, selections.
constexpr uint8_t busyCommands[] = { ZarvoSysex::patternRequest, ZarvoSysex::patternUpload, ZarvoSysex::setOscillator,
                                     ZarvoSysex::ringSettingsData, ZarvoSysex::stepNote, ZarvoSysex::selectInstrument };

constexpr DataPart announceParts[] = { DataPart::Noise, DataPart::InsertEffect, DataPart::Filter, DataPart::AmpEnvelope,
                                       DataPart::Output, DataPart::EffectSend, DataPart::Modulation, DataPart::Scale,
                                       DataPart::InstrumentSettings, DataPart::PatternSettings };
} // namespace

void FuzzHarness::bringDeviceInStep()
{
    // Inputs of the other targets feed the object data the device never held: from here on,
    // the device holds what the object holds.
    auto lock = zarvo->lockStore();
    device->withMemory ([this] (ZarvoEmulatorMemory& m)
    {
        for (size_t i = 0; i < m.patterns.size(); ++i)
            if (ZarvoTestSeam (*zarvo).isPatternLoaded ((int) i))
                m.patterns[i] = zarvo->patternStore[i];
        // The device stays where the link believes it is: no report would tell the link of a
        // move made here. Where the link does not know, it brings the device along before it acts.
        const int believed = ZarvoTestSeam (*zarvo).deviceCurrentPattern();
        m.currentPattern = (uint16_t) (believed >= 0 ? believed : zarvo->currentPattern.load());
        if (const auto* settings = zarvo->ringSettingsData())
            std::memcpy (m.ringSettings.data(), settings, m.ringSettings.size());
        return 0;
    });
}

void FuzzHarness::editAndUpload (bool dataPart, uint16_t offset, uint8_t value, uint8_t announce)
{
    // As the window does: the edit goes into the record the user sees, then its upload is asked
    // for. A record that is not loaded yet takes no edit.
    {
        auto lock = zarvo->lockStore();
        auto* current = zarvo->currentPatternRecord();
        if (current == nullptr)
            return;
        auto& record = *current;
        const int pattern = (int) (current - zarvo->patternStore.data());
        if (! ZarvoTestSeam (*zarvo).isPatternLoaded (pattern))
            return;
        const size_t at = dataPart ? offset % sizeof (record.data) : offset % sizeof (record.rhythm);
        auto& byte = (dataPart ? bytesOf (record.data) : bytesOf (record.rhythm))[at];
        // A byte set to what it held is no edit: the device may change it meanwhile.
        if (byte != value && ! deviceWrites)
            lastEdit = { true, pattern, dataPart, at, value };
        byte = value;
        zarvo->noteEdit (&byte, 1);
    }
    if (dataPart)
        zarvo->sendDataPattern (announceParts[announce % std::size (announceParts)], uploadCallback());
    else
        zarvo->sendRhythmPattern (uploadCallback());
}

void FuzzHarness::passSelectionBack()
{
    if (viewListener->patternChanged.exchange (false))
        zarvo->currentPatternRecord();
    const auto selection = viewListener->selection.exchange (-1);
    if (selection >= 0)
        zarvo->selectInstrument ((uint8_t) selection);
}

void FuzzHarness::runStep (const FuzzStep& step)
{
    using Kind = FuzzStep::Kind;
    // These change the device's record on its own side, where an edit may have been, before or
    // after it: one queued before an edit may reach the device after it.
    if (step.kind == Kind::stepNote || step.kind == Kind::soundChoice || step.kind == Kind::selectInstrument
        || step.kind == Kind::reportSelection)
    {
        lastEdit.valid = false;
        deviceWrites = true;
    }
    if (step.kind == Kind::reportSelection)
        deviceUserSelects = true;
    switch (step.kind)
    {
        case Kind::pick:
            if (zarvo->setCurrentPattern (step.a % Zarvo::patternCount))
                zarvo->currentPatternRecord();   // the window shows the pattern picked
            break;
        case Kind::reportPattern: device->reportCurrentPattern ((uint16_t) (step.a % Zarvo::patternCount)); break;
        case Kind::reportSelection: device->reportInstrumentSelected ((uint8_t) (step.b % 33)); break;
        case Kind::reportPosition: device->reportPosition ((uint16_t) (step.a & 0x3FFF)); break;
        case Kind::editData: editAndUpload (true, step.a, step.b, step.b); break;
        case Kind::editRhythm: editAndUpload (false, step.a, step.b, 0); break;
        case Kind::stepNote:
            stepNotePattern = zarvo->currentPattern.load();
            zarvo->sendStepNote ((uint8_t) (36 + step.b % 48), (uint8_t) (step.b % 33), 100, step.a);
            break;
        case Kind::soundChoice: zarvo->setOscillator ((int) DataPart::Oscillator, step.a % 600, true); break;
        case Kind::selectInstrument: zarvo->selectInstrument ((uint8_t) (step.b % 33)); break;
        case Kind::editSettings:
        {
            {
                // As the settings overlay edits it: under the block's own lock.
                std::lock_guard<std::mutex> lock (zarvo->ringSettingsMessage.blockMutex);
                auto* settings = zarvo->ringSettingsData();
                if (settings == nullptr)
                    break;
                settings[step.a % ZarvoRingSettings::blockSize] = step.b;
            }
            zarvo->sendRingSettings();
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
            waitUntil ([&] { return device->received().size() >= before + more; }, waitForDeviceMs);
            break;
        }
        case Kind::settle: settle(); break;
        case Kind::busyOnce:
        {
            ZarvoEmulatorFault fault;
            fault.command = busyCommands[step.b % std::size (busyCommands)];
            fault.kind = ZarvoEmulatorFault::Kind::answerStatus;
            fault.value = ZarvoSysex::statusBusy;
            device->injectFault (fault);
            break;
        }
        case Kind::count: break;
    }
}

void FuzzHarness::runSeveral (const FuzzPlan& plan)
{
    setStage ("several: in step");
    settle();
    device->clearFaults();
    bringDeviceInStep();
    // An earlier input may have left the device on another pattern than the object's, as a load
    // the device never answered does: the user picks the pattern again.
    if (const int believed = ZarvoTestSeam (*zarvo).deviceCurrentPattern(); believed >= 0 && believed != zarvo->currentPattern.load())
    {
        zarvo->setCurrentPattern (zarvo->currentPattern.load());
        settle();
        bringDeviceInStep();
    }
    {
        std::lock_guard<std::mutex> lock (tapMutex);
        model.clear();
    }

    viewListener->selection = -1;
    viewListener->patternChanged = false;
    zarvo->currentPatternRecord();   // the window shows the current pattern
    lastEdit.valid = false;
    deviceWrites = deviceUserSelects = false;

    // Answers that reach the object after it may have given up on their requests are lost on the
    // way (ZarvoEmulator::isLateReply): a generic reply names no request, so one that came after
    // its request was given up would pass for the answer to the next, and neither the object nor
    // any editor could tell. What the device did on those requests stays done; the object must
    // find that out.
    device->stampReplies (true);

    setStage ("several: steps");
    for (size_t i = 0; i < plan.steps.size() && i < stepLimit; ++i)
    {
        runStep (plan.steps[i]);
        passSelectionBack();
    }

    setStage ("several: at rest");
    device->clearFaults();   // one that met no request stays out of later inputs
    device->holdReplies (false);
    settle();
    passSelectionBack();
    settle();
    device->stampReplies (false);
    checkAtRest();
}

void FuzzHarness::checkAtRest()
{
    const auto seen = takeModel();
    const bool uploadsSucceeded = checkUploads (seen, true);
    if (zarvo->connectionState != ConnectionState::Connected)
        fail ("the connection ended, though the device never said goodbye");

    std::string differences;
    {
        auto lock = zarvo->lockStore();
        const int current = zarvo->currentPattern.load();
        device->withMemory ([&] (ZarvoEmulatorMemory& m)
        {
            // The link may have failed to bring the device along (the user then has an error to
            // read), but it never believes the device is where it is not.
            const int believed = ZarvoTestSeam (*zarvo).deviceCurrentPattern();
            const bool told = ! zarvo->getLastError().empty() && zarvo->getLastError() != "No errors";
            if (m.currentPattern != current && (believed == current || ! told))
                differences += "\n    the object is on pattern " + std::to_string (current) + ", the device on "
                               + std::to_string (m.currentPattern);
            if (believed >= 0 && believed != (int) m.currentPattern)
                differences += "\n    the link believes the device is on pattern " + std::to_string (believed) + ", it is on "
                               + std::to_string (m.currentPattern);
            for (size_t i = 0; i < m.patterns.size(); ++i)
            {
                if (! ZarvoTestSeam (*zarvo).isPatternLoaded ((int) i))
                    continue;
                auto record = zarvo->patternStore[i];
                // Selections of the two users that cross on the wire have no order: either may be
                // the one that stays, on each side.
                if (deviceUserSelects)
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
                sameStretch (zarvo->audioFileListMessage, "audio list");
                sameStretch (zarvo->activeAudioFileListMessage, "active audio list");
            }
            if (lastEdit.valid && uploadsSucceeded)
            {
                const auto& record = zarvo->patternStore[(size_t) lastEdit.pattern];
                const auto* part = lastEdit.dataPart ? bytesOf (record.data) : bytesOf (record.rhythm);
                if (part[lastEdit.offset] != lastEdit.value)
                    differences += "\n    the last edit (pattern " + std::to_string (lastEdit.pattern) + ", "
                                   + (lastEdit.dataPart ? "data" : "rhythm") + " part, byte " + std::to_string (lastEdit.offset)
                                   + ") is gone from the copy";
            }
            // A block in doubt is the settings' not loaded: the user was told, and it is fetched
            // again once the device answers.
            const auto* settings = zarvo->ringSettingsData();
            if (settings != nullptr && ! ZarvoTestSeam (*zarvo).isSettingsBlockInDoubt() && std::memcmp (m.ringSettings.data(), settings, m.ringSettings.size()) != 0)
                differences += "\n    the settings block differs from the device's; "
                               + differingBytes (settings, m.ringSettings.data(), m.ringSettings.size());
            return 0;
        });
        takeStoreShadow();
    }
    if (! differences.empty())
    {
        std::vector<std::string> errors;
        zarvo->getErrors (errors);
        for (auto& e : errors)
            differences += "\n    error: " + e;
        fail ("at rest, the object and the device disagree:" + differences);
    }
    compareInStep (std::vector<bool> (Zarvo::patternCount, true));   // the steps may have named any
    takeShadows();
}
