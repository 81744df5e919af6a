#pragma once

#include "AudioFileEntry.h"
#include "DeviceState.h"
#include "ErrorReporter.h"
#include "MidiPorts.h"
#include "PatternRecord.h"
#include "ThreadSafeBroadcaster.h"
#include "ZarvoCommands.h"
#include "ZarvoConnect.h"
#include "ZarvoIdentity.h"
#include "ZarvoListDownloads.h"
#include "ZarvoLink.h"
#include "ZarvoListener.h"
#include "ZarvoOutput.h"
#include "ZarvoPatternReq.h"
#include "ZarvoRelay.h"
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
// Threads
// - The message thread runs construction, the port scan (timerCallback), connect, the shutdown's
//   disconnect and everything the window calls. None of those waits for the device: an upload, a
//   command, a pattern pick or a settings upload is checked (refused while busy where that rule
//   applies) and handed to the link thread, and the call returns at once.
// - The link thread, owned by this object, runs every exchange with the device one at a time and
//   in order: the connection with its first downloads, a pattern load (both parts), an announce
//   with its upload, a command with the reply and follow-up it owes, a step note with the rhythm
//   part it brings back, the refreshes. An exchange ends with a reply, a failure status or a
//   time-out, and leaves nothing armed. The store is written only at the end of a whole,
//   successful exchange, under the store lock. The device counts as busy while a request is
//   armed or an exchange is queued or running; a selection and an edit mode are exchanges too
//   (their reply and follow-up are waited for there) but do not count as busy.
// - The request routines (requestPattern, requestPatternNames, updateCurrentPatternData, the list
//   and settings downloads) block their caller until their exchange has run on the link thread;
//   on the link thread itself they run in place. The window never calls them on the message
//   thread; getPatternNames only queues a download when the names are not loaded.
// - The MIDI input thread runs handleIncomingMidiMessage and the message objects' handlers, which
//   also send acknowledgements and upload chunks. It never waits for another thread.
// - The delivery thread hands the device's selection and transport reports to the listeners
//   (a newer value replaces one not yet delivered) and closes the ports after the device's
//   goodbye. Position and current-pattern reports are told on the MIDI input thread; pattern data,
//   names and instrument names on the link thread.
// - Notes and transport go out in the order they were made (see ZarvoLink::sendShort).
// - The store's records are edited in place by the window under lockStore(); the accessors that
//   read record contents take the same (re-entrant) lock themselves. No thread holds it while it
//   waits for the device.
// - The destructor stops the scan, closes the ports and joins both threads.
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
    // Opens the ports and queues the connection exchange, which calls onDone once with the result
    // (on the link thread).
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
    // Downloads. They block the calling thread (never the message thread in the program) until
    // their exchange has run on the link thread; failures add their text to the error list and,
    // where noted, throw std::runtime_error with it.

    // True while a request message is armed, or a busy-making exchange is queued or running
    // (on the link thread itself only the first counts).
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
    // The 384 names as they are. When they are not loaded, a download is queued whose result
    // reaches the listeners as patternNamesChanged (on the link thread the download runs in
    // place, and a failure gives false).
    bool getPatternNames (std::vector<std::string>& out);
    // Makes index current and queues its load; refused (false) without an output or while busy.
    bool setCurrentPattern (int index);

    //==========================================================================
    // Uploads and commands. Each returns at once. Refused ones send nothing and record nothing;
    // an upload that is refused (also later, when its pattern cannot be loaded) drops its
    // callback; otherwise the callback answers once, on the link thread, after the upload's
    // exchange has ended (the device no longer busy with it).

    // True when the upload was queued; it snapshots the record when its turn comes.
    bool sendDataPattern (DataPart part, std::function<void (bool)> onDone = {});
    bool sendRhythmPattern (std::function<void (bool)> onDone = {});
    // Queues the announce (true) or refuses it (false); value -1 stands for the selected
    // instrument's sound. With refresh, the current pattern's data part and the active audio list
    // are downloaded again afterwards, in the same exchange.
    bool setOscillator (int part, int value, bool refresh);
    // Queued behind what runs, then sent once the device is free (nothing when it stays busy).
    void sendDataPatternLater (DataPart part);
    void sendRhythmPatternLater();
    void sendInsertEffectDataLater();
    bool sendInsertEffectData();
    // A note-on or play finding the device busy is dropped; a note-off or stop waits for it.
    void sendNote (uint8_t note, uint8_t instrument, uint8_t velocity);
    void sendStepNote (uint8_t note, uint8_t instrument, uint8_t velocity, uint16_t start);
    void sendTransport (uint8_t value);
    // Stores the selection and sends it with its follow-up (the effect table); only 0-32 exist.
    void selectInstrument (uint8_t index);
    void sendEditMode (uint8_t value);
    // patternIndex: the pattern the command acts on, negative for an instrument command.
    void sendEditCommand (const std::vector<uint8_t>& command, int patternIndex);
    void sendRingSettings();
    uint8_t* ringSettingsData();

    //==========================================================================
    // The pattern store and what is derived from it. The records are edited in place on the
    // message thread under lockStore(); the link thread copies whole records in, and snapshots
    // parts for an upload, under the same lock. The pointers returned are used under it.

    int resolvePatternIndex (int index);
    // The current pattern's record, or null while the current index names none.
    PatternRecord* currentPatternRecord();
    uint8_t selectedInstrument() const;
    _INSTRUMENT_ENTRY* selectedInstrumentEntry();
    _INSERT_EFFECT_ENTRY* selectedInsertEffect();
    int instrumentColourIndex (uint8_t instrument);
    int findFreeInsertEffectSlot();
    int countInsertEffectUsers (std::set<int>* users = nullptr);
    // The sound name of each instrument of the current pattern. A user file that is not in the
    // active list gets a placeholder naming its number, or with emptyWhenMissing an empty name.
    void collectInstrumentNames (std::vector<std::string>& names, bool emptyWhenMissing = false);
    void getAudioFiles (std::vector<AudioFileEntry>& out) const;
    void getActiveAudioFiles (std::vector<AudioFileEntry>& out) const;
    // The insert-effect types of the last good effects download (11 entries of 6 bytes).
    std::array<uint8_t, 66> effectTypeTable() const;

    // Re-entrant: a holder may call the accessors above.
    std::unique_lock<std::recursive_mutex> lockStore() { return std::unique_lock<std::recursive_mutex> (storeMutex); }

    const ZarvoTimings& getTimings() const noexcept { return timings; }

    // Waits until no exchange is queued or running and no report waits for delivery; false when
    // one still does after timeoutMs. For harnesses that must see the object at rest between steps.
    bool waitForWorkers (int timeoutMs);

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
    // The follow-up owed by the last command queued or in flight; None once it ran.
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
    // One poll of waitWhileBusy; tests count them. The constructor may start a connection on
    // the link thread at once, so a subclass is called there only when no device is plugged in
    // while it is being made.
    virtual void pollSleep (int milliseconds);

private:
    // Exchanges, run on the link thread.
    void connectWorker (const std::function<void (bool)>& onDone);
    // Calls onDone on the link thread once the exchange that ran it no longer counts as busy.
    void reportAfterExchange (const std::function<void (bool)>& onDone, bool ok);
    void closeAfterGoodbye();
    void loadPattern (uint16_t index, bool forced);
    void uploadPart (ZarvoSendDataMessage& message, int announcePart, bool dataPart, uint16_t index,
                     const std::function<void (bool)>& onDone);
    bool announce (int part, int value);
    // Sends an upload's request, waits for it to end and records the upload's failure texts;
    // true when it succeeded.
    bool awaitUpload (ZarvoRespondenceMessage& message, const juce::MidiMessage& request);
    void refreshAfterSoundChange();
    void refreshAudioLists();
    void stepNoteExchange (const juce::MidiMessage& stepNote, uint16_t index);
    void commandExchange (const juce::MidiMessage& command, PendingAction followUp);
    void runFollowUp (PendingAction action);
    void ringSettingsUpload (const std::array<uint8_t, ZarvoRingSettings::blockSize>& block);
    void onDataSent (bool ok);

    // Queues an exchange for the link thread. It is dropped unrun when the connection it was
    // queued in has ended by the time its turn comes. False when not queued (the key waits).
    bool postExchange (std::string key, bool makesBusy, std::function<void()> fn);
    // Runs fn on the link thread and waits for it; in place when called there. Exceptions
    // reach the caller. whenNotRun when the link is gone.
    template <typename Result>
    Result onLinkThread (std::function<Result()> fn, Result whenNotRun);
    void onLinkThread (std::function<void()> fn);
    // The link thread, started again if it could not be made earlier; false (recorded) if not.
    bool linkAvailable();

    // Sends a request and waits for its answer; false at once when it could not be sent.
    bool sendAndWait (ZarvoMessage& message, const juce::MidiMessage& request);
    // Wakes the waiter of the exchange in flight: its ports are gone.
    void abandonExchange();
    [[noreturn]] void failWith (const std::string& text);   // records the text and throws it
    void closePorts (bool sendDisconnectCommand);
    // A request left armed after its exchange ended no longer counts as outstanding.
    static void endExchange (std::initializer_list<ZarvoMessage*> messages);
    bool requestArmed() const;

    enum class Outcome { whole, noReply, incorrect };
    // Sends a download's request and waits for the whole transfer; nothing stays armed.
    Outcome fetch (ZarvoDataMessage& message, const juce::MidiMessage& request);
    // The same, failing with the texts given.
    void runDownload (ZarvoDataMessage& message, const juce::MidiMessage& request, const char* noReplyText,
                      const char* incorrectText);
    using AudioListParser = void (*) (const uint8_t*, size_t, std::vector<AudioFileEntry>&);
    // Downloads one audio list; a failure is recorded and the list keeps what it had. Either way
    // the list is printed, one line per entry.
    void downloadAudioList (ZarvoDataMessage& message, AudioListParser parse, std::vector<AudioFileEntry>& list,
                            const char* lineFormat);
    void tellPatternDataChanged();

    const ZarvoTimings timings;
    std::shared_ptr<MidiPorts> ports;

    mutable std::mutex portMutex;   // guards both ports; held while sending
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::unique_ptr<MidiInputPort> midiInput;

    // Waits for the generic reply of a one-shot command (a selection, an edit mode, an edit
    // command), so that reply cannot be taken for the answer to the next exchange.
    ZarvoRespondenceMessage commandReply { {}, true };

    mutable std::recursive_mutex storeMutex;
    // What the last good downloads brought; a failed download leaves them as they were.
    mutable std::mutex listMutex;
    std::vector<std::string> patternNames;
    bool patternNamesLoaded = false;
    std::vector<AudioFileEntry> audioFiles, activeAudioFiles;
    std::array<uint8_t, 66> effectTypes {};
    // The settings block held a good download once; a later failed one leaves it as it was.
    std::atomic<bool> ringSettingsLoaded { false };

    // Counts connections opened and closed: an exchange queued in an earlier one is dropped.
    std::atomic<uint64_t> session { 0 };

    ZarvoLink link;
    ZarvoRelay relay;

    JUCE_DECLARE_NON_COPYABLE (Zarvo)
};
