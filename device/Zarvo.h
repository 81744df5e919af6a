#pragma once

#include "AudioFileEntry.h"
#include "DeviceState.h"
#include "ErrorReporter.h"
#include "MidiPorts.h"
#include "PatternRecord.h"
#include "ThreadSafeBroadcaster.h"
#include "WorkerSet.h"
#include "ZarvoCommands.h"
#include "ZarvoConnect.h"
#include "ZarvoIdentity.h"
#include "ZarvoListDownloads.h"
#include "ZarvoListener.h"
#include "ZarvoOutput.h"
#include "ZarvoPatternReq.h"
#include "ZarvoReports.h"
#include "ZarvoRingSettings.h"
#include "ZarvoSendRingSettings.h"
#include "ZarvoSetOscillator.h"
#include "ZarvoTimings.h"

#include <juce_events/juce_events.h>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

// The block of a pattern that an upload changed; named in the announce before the upload.
enum class DataPart : int
{
    Noise = 2,
    InsertEffect = 3,
    Filter = 4,
    AmpEnvelope = 5,
    Output = 6,
    EffectSend = 7,
    Modulation = 8,
    Scale = 9,
    InstrumentSettings = 10,
    PatternSettings = 33,
    Oscillator = 55,   // announced as 0 or 1, from the selected instrument's sound
};

// The follow-up owed after an edit command or an instrument selection.
enum class PendingAction : int
{
    None = 0,
    InstrumentEdited = 1,
    CurrentPatternEdited = 2,
    OtherPatternEdited = 3,
    InstrumentSelected = 4,
};

// The program's one link to the device: finds its ports by name, connects, keeps the copy of
// its data, and tells the user interface what changed.
//
// Threads:
// - construction, the port scan (timerCallback), connect and the shutdown's disconnect run on
//   the message thread; change messages arrive there;
// - the connection, the disconnection and the background loads run on short-lived workers that
//   the destructor waits for;
// - incoming MIDI arrives on the input port's thread (handleIncomingMidiMessage), which also
//   sends acknowledgements and upload chunks;
// - the request routines block their calling thread (at most busyPollCount polls, then the
//   reply timeout); connectionState, currentPattern and the busy test may be read anywhere.
// ZarvoListener calls arrive as that interface documents.
class Zarvo : public juce::ChangeBroadcaster,
              public juce::Timer,
              public ErrorReporter,
              public juce::MidiInputCallback,
              public ZarvoListener,
              public ThreadSafeBroadcaster<ZarvoListener*>,
              public DeviceState,
              public ZarvoOutput
{
public:
    static constexpr int patternCount = 384;

    // The program's device object, on the ports given to useInstancePorts (JUCE's by default).
    // Made on first use; the first call, normally on the message thread, starts the port scan.
    static Zarvo& getInstance();
    // Must come before the first getInstance(): the emulated application plugs in its own ports.
    static void useInstancePorts (std::shared_ptr<MidiPorts> ports);

    // A device object of its own on the given ports, for tests.
    explicit Zarvo (std::shared_ptr<MidiPorts> ports, ZarvoTimings timings = {});
    ~Zarvo() override;

    //==========================================================================
    // Connection

    // The port scan; run every scanIntervalMs on the message thread, and once by the constructor.
    void timerCallback() override;
    // Opens the ports and starts the connection worker, which calls onDone once with the result.
    void connect (std::function<void (bool)> onDone);
    void onConnectResult (bool ok);
    // Sends the disconnect command when the last connect succeeded and closes both ports.
    // connectionState keeps its value.
    void disconnect();

    // ZarvoOutput: sending is safe from any thread, also while the ports close.
    bool sendToDevice (const juce::MidiMessage& message) override;
    bool isOutputOpen() const override;
    bool isInputOpen() const;

    //==========================================================================
    // Incoming MIDI and the device's reports (MIDI input thread)

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void positionChanged (uint16_t position) override;
    void currentPatternChanged (uint16_t patternIndex) override;
    void patternDataChanged() override;
    void deviceDisconnected() override;
    void instrumentSelected (uint8_t instrument) override;
    void transportChanged (int value) override;

    //==========================================================================
    // Downloads. They block the calling thread; failures add their text to the error list
    // and, where noted, throw std::runtime_error with it.

    // True while any request message is pending.
    bool isBusy() const;
    // True when the device is free, after at most busyPollCount - 1 polls.
    bool waitWhileBusy();
    // Downloads both parts of a pattern (unless loaded and not forced); throws on failure.
    // False only without an output or when the object is going away.
    bool requestPattern (uint16_t index, bool forced);
    // Downloads the current pattern's data part; null on failure (never throws).
    PatternRecord* updateCurrentPatternData();
    // Throws on failure; with notify, tells the listeners the new names.
    void requestPatternNames (bool notify);
    // Skipped silently while busy; throw on failure.
    void requestRingSettings();
    void requestEffects();
    // Never throw: a failure is recorded and the last good list is printed.
    void requestAudioFileList();
    void requestActiveAudioFileList();
    // The 384 names, downloaded once on the calling thread if need be. False on failure.
    bool getPatternNames (std::vector<std::string>& out);
    // Makes index current and loads it on a worker; refused (false) without an output or while busy.
    bool setCurrentPattern (int index);

    //==========================================================================
    // Uploads and commands. Refused ones send nothing and record nothing; an upload that is
    // refused drops its callback, one that fails answers it once with false.

    bool sendDataPattern (DataPart part, std::function<void (bool)> onDone = {});
    bool sendRhythmPattern (std::function<void (bool)> onDone = {});
    // The announce; value -1 stands for the selected instrument's sound. With refresh, the
    // current pattern and the active audio list are downloaded again afterwards.
    bool setOscillator (int part, int value, bool refresh);
    // On a worker, once the device is free (nothing is sent when it stays busy).
    void sendDataPatternLater (DataPart part);
    void sendRhythmPatternLater();
    void sendInsertEffectDataLater();
    bool sendInsertEffectData();
    void sendNote (uint8_t note, uint8_t instrument, uint8_t velocity);
    void sendStepNote (uint8_t note, uint8_t instrument, uint8_t velocity, uint16_t start);
    void sendTransport (uint8_t value);
    void selectInstrument (uint8_t index);
    void sendEditMode (uint8_t value);
    // patternIndex: the pattern the command acts on, negative for an instrument command.
    void sendEditCommand (const std::vector<uint8_t>& command, int patternIndex);
    void sendRingSettings();
    uint8_t* ringSettingsData();

    //==========================================================================
    // The pattern store and what is derived from it. The records are edited in place on the
    // message thread; the device object copies whole parts in and out under storeMutex.

    int resolvePatternIndex (int index);
    PatternRecord* patternRecordOf (int index);
    _RHYTHM_PATTERN_VER2* rhythmPartOf (int index);
    uint8_t selectedInstrument() const;
    _INSTRUMENT_ENTRY* selectedInstrumentEntry();
    _INSERT_EFFECT_ENTRY* selectedInsertEffect();
    int instrumentColourIndex (uint8_t instrument);
    int findFreeInsertEffectSlot();
    int countInsertEffectUsers (std::set<int>* users = nullptr);
    // The sound name of each instrument of the current pattern. A user file that is not in the
    // active list gets a placeholder naming its number, or with emptyWhenMissing an empty name.
    // Takes the store lock itself: call it without holding lockStore().
    void collectInstrumentNames (std::vector<std::string>& names, bool emptyWhenMissing = false);
    void getAudioFiles (std::vector<AudioFileEntry>& out) const;
    void getActiveAudioFiles (std::vector<AudioFileEntry>& out) const;
    // The insert-effect types of the last good effects download (11 entries of 6 bytes).
    std::array<uint8_t, 66> effectTypeTable() const;

    std::unique_lock<std::mutex> lockStore() { return std::unique_lock<std::mutex> (storeMutex); }

    const ZarvoTimings& getTimings() const noexcept { return timings; }

    // Waits until none of the object's workers runs; false when one still runs after timeoutMs.
    // For harnesses that must see the object at rest between two steps.
    bool waitForWorkers (int timeoutMs) { return workers.waitForAll (timeoutMs); }

    //==========================================================================
    // The message objects, in construction order.
    ZarvoIdentity identityMessage;
    ZarvoConnect connectMessage;
    ZarvoPosition positionMessage;
    ZarvoDisconnectRecv disconnectRecvMessage;
    ZarvoCurrentPattern currentPatternMessage;
    ZarvoPatternNameList patternNameListMessage;
    ZarvoRingSettings ringSettingsMessage;
    ZarvoSendRingSettings sendRingSettingsMessage;
    ZarvoAudioFileList audioFileListMessage;
    ZarvoActiveAudioFileList activeAudioFileListMessage;
    ZarvoPatternReq<_DATA_PATTERN_BODY, 1> dataPatternReq;
    ZarvoPatternReq<_RHYTHM_PATTERN_VER2, 0> rhythmPatternReq;
    ZarvoSendPatternReq<_DATA_PATTERN_BODY, 1> sendDataPatternReq;
    ZarvoSendPatternReq<_RHYTHM_PATTERN_VER2, 0> sendRhythmPatternReq;
    ZarvoRespondenceListener respondenceListener;
    std::atomic<PendingAction> pendingAction { PendingAction::None };
    ZarvoSelectInstrumentRecv selectInstrumentRecvMessage;
    ZarvoRequestEffects requestEffectsMessage;
    ZarvoUpdateActiveAudioList updateActiveAudioListMessage;
    ZarvoSetOscillator setOscillatorMessage;
    ZarvoRecvTransport recvTransportMessage;

    // The messages whose pending flag makes the device busy.
    std::vector<ZarvoMessage*> requestMessages;
    // Offered every incoming message, in this order; the first that takes it ends the search.
    std::vector<ZarvoMessage*> receiverMessages;

    PatternStore patternStore;

protected:
    // One poll of waitWhileBusy; tests count them.
    virtual void pollSleep (int milliseconds);

private:
    void connectWorker (std::function<void (bool)> onDone);
    void disconnectWorker();
    void patternLoadWorker();
    void activeAudioListRefreshWorker();
    void pendingActionWorker();
    void sendWaitWorker (ZarvoSendDataMessage& message, std::function<void (bool)> onDone);
    void oscillatorRefreshWorker();
    void onDataSent (bool ok);
    bool startUpload (ZarvoSendDataMessage& message, int announcePart, bool dataPart, std::function<void (bool)> onDone);
    // Sends a note-off or a stop at once, or as soon as the device is free: dropping one would
    // leave a note sounding or the sequencer running.
    void sendWhenFree (const juce::MidiMessage& message);
    // Chunked downloads share one chunk header, so only one runs at a time: this waits for another
    // that is still receiving to end (one silent for a reply timeout is dropped), then arms this
    // one and returns its request.
    // A step note arms the rhythm download this way without sending the request.
    juce::MidiMessage armDownload (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm);
    [[noreturn]] void failWith (const std::string& text);   // records the text and throws it
    void closePorts (bool sendDisconnectCommand);
    void startWorker (std::function<void()> fn);

    // armDownload, then the request goes out.
    bool sendDownloadRequest (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm);
    // Sends, waits and checks a download; fails with the texts given.
    void runDownload (ZarvoDataMessage& message, const std::function<juce::MidiMessage()>& arm,
                      const char* noReplyText, const char* incorrectText);
    using AudioListParser = void (*) (const uint8_t*, size_t, std::vector<AudioFileEntry>&);
    // Downloads one audio list; a failure is recorded and the list keeps what it had. Either way
    // the list is printed, one line per entry.
    void downloadAudioList (ZarvoDataMessage& message, AudioListParser parse, std::vector<AudioFileEntry>& list,
                            const char* lineFormat);

    const ZarvoTimings timings;
    std::shared_ptr<MidiPorts> ports;

    mutable std::mutex portMutex;   // guards both ports; held while sending
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::unique_ptr<MidiInputPort> midiInput;

    std::mutex downloadMutex;
    // The busy test, the announce and the start of an upload are one step.
    std::recursive_mutex sendStartMutex;
    std::vector<ZarvoDataMessage*> chunkedDownloads;

    std::mutex storeMutex;
    // What the last good downloads brought; a failed download leaves them as they were.
    mutable std::mutex listMutex;
    std::vector<std::string> patternNames;
    bool patternNamesLoaded = false;
    std::vector<AudioFileEntry> audioFiles, activeAudioFiles;
    std::array<uint8_t, 66> effectTypes {};
    // The settings block held a good download once; a later failed one leaves it as it was.
    std::atomic<bool> ringSettingsLoaded { false };

    WorkerSet workers;   // waited for by the destructor before the rest goes away

    JUCE_DECLARE_NON_COPYABLE (Zarvo)
};
