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
#include "DevicePosition.h"
#include "DeviceCopy.h"
#include "EditedPart.h"

#include <juce_events/juce_events.h>
#include <array>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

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
enum class FollowUp : int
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
//   disconnect and everything the window calls. None of those waits for the device or for the
//   wire: an upload, a command, a step note, a sound choice, a selection, a pattern pick or a
//   settings upload is handed to the link thread and the call returns at once.
// - The link thread, owned by this object, runs every exchange with the device one at a time and
//   in order, and is the only thread that arms a request: the connection with its first
//   downloads, a pattern load (both parts), an announce with its upload, a command with the reply
//   and follow-up it owes, a step note with the rhythm part it brings back, the refreshes. An
//   exchange ends with a reply, a failure status or a time-out, and leaves nothing armed. A
//   device that answers busy is asked again from here after a pause (busyPollMs), a bounded
//   number of times an exchange (ZarvoTimings::busyAsksAgain). A transfer waits replyTimeoutMs
//   for each of its answers, not for the whole of it, so a slow line does not cut it short. The device counts as busy while a request is armed or a
//   busy-making exchange is queued or running; a selection and an edit mode are exchanges too
//   but do not count as busy.
// - The request routines (requestPattern, requestPatternNames, updateCurrentPatternData, the list
//   and settings downloads) block their caller until their exchange has run on the link thread;
//   on the link thread itself they run in place. The window never calls them.
// - The MIDI input thread runs handleIncomingMidiMessage and the message objects' handlers, which
//   also send acknowledgements and upload chunks. It waits for nothing but the wire (one message
//   going out on it), and never for the link thread or the message thread.
// - The delivery thread hands the device's selection and transport reports to the listeners
//   (a newer value replaces one not yet delivered) and closes the ports after the device's
//   goodbye. Position and current-pattern reports are told on the MIDI input thread; pattern data,
//   names and instrument names on the link thread.
// - Notes and transport go out in the order they were made (see ZarvoLink::sendShort).
// - Bytes go out one message at a time under the wire lock, which no window call waits for:
//   isOutputOpen() reads a flag, and a note finding the wire taken follows from the link thread.
// - The copy (DeviceCopy) has its own lock. The window edits it only through edit() and reads
//   values or copies of it; the link thread takes whole parts in and out. Nobody holds the lock
//   while waiting for the device or sending.
// - The destructor stops the scan, closes the ports and joins both threads.
//
// The copy and the device
// - One current pattern. currentPattern is what the window shows and edits. A pick and a report
//   of the device's own current pattern both set it, and the later of the two wins, whichever
//   order they come in. Since asking the device for a pattern makes that pattern current there,
//   the link thread brings the device back to currentPattern after every exchange that may have
//   moved it (a load of another pattern, or a report that crossed a request on the wire), so the
//   two agree whenever the link is at rest. A pick that a later pick or report superseded before
//   its load began is not loaded.
// - Every exchange acts on the pattern it was made for: an upload, a step note (and the rhythm
//   part it brings back), a sound choice, a selection, an edit mode and a command's follow-up
//   take the pattern that was current when the window asked, make it the device's current one
//   first when it is not, and write the copy of that pattern only.
// - No edit is lost. Each edit names its part and field (edit); each record part and the
//   settings block keep what the device confirmed in this connection (or nothing) and the user's
//   edits it lacks (EditedPart). A download takes the device's bytes and applies the pending
//   edits over them, field by field. A part with pending edits is due until its upload goes out,
//   and one upload of a part is out at a time: edits made meanwhile go with the next, which
//   carries the part as it stands then. Without a connection, what is due waits for the next
//   one. An unanswered upload goes out again after the next exchange the device answers, a
//   bounded number of times in a connection; then the error list names its fields and it waits
//   for the next connection or a new edit of the part.
// - What the link knows of the device lasts one connection: when the ports close, the device
//   says goodbye or a connection fails, every record counts as not loaded and is fetched before
//   it is shown as loaded or uploaded. A pending edit lives until the device took or refused an
//   upload that carried it: refused, its field shows the device's bytes again and the error list
//   names it (a text kept until the user has seen it); unanswered, it goes out again as above.
// - What the device reports is the device's: a selection its user made updates the copy and
//   what the link knows it holds, and is never sent back.
// - Where the device stands is one state machine (DevicePosition): requests sent, answers,
//   time-outs and reports feed it, and an exchange that acts on the device's pattern runs
//   through actOn, which leaves the record in doubt when a report crossed it.
//   A record whose follow-up download failed counts as not loaded and is downloaded before any
//   upload of it. A selection the device refuses is taken back out of the copy; one its own user
//   makes while an upload of that pattern's data part is out goes out again after the upload,
//   which may have written the older selection over it.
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
    // A connected device whose ports vanished, or whose names now belong to new ports (it was
    // plugged in again since the last look), is gone: its connection closes, and where its ports
    // are listed a new one starts at once. A connection whose exchanges the device leaves without
    // any answer timings.unansweredBeforeClosing times in a row is closed by the link thread,
    // as ConnectFailed, and tried again at the next scan.
    void timerCallback() override;
    // Opens the ports and queues the connection exchange, which calls onDone once with the result
    // (on the link thread).
    void connect (std::function<void (bool)> onDone);
    // Sends the disconnect command when the last connect succeeded and closes both ports.
    // connectionState keeps its value.
    void disconnect();
    // The shutdown's goodbye: lets the pending edits reach the device, for as long as it keeps
    // answering (a reply wait without a word from it ends the wait) and at most boundMs, then
    // disconnect(). Returns what did not reach the device, one line for each part (pattern and
    // fields), empty when everything did.
    std::vector<std::string> finishAndDisconnect (int boundMs);

    // ZarvoOutput: sending is safe from any thread, also while the ports close; it waits for the
    // wire. isOutputOpen never waits.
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
    // The link's work. The blocking downloads and what the link knows of the device are for
    // tests, benchmarks and the fuzzer, through ZarvoTestSeam: the window never waits for them.

    // True while a request message is armed, or a busy-making exchange is queued or running
    // (on the link thread itself only the first counts).
    bool isBusy() const;
    // The 384 names as they are. When they are not loaded, a download is queued whose result
    // reaches the listeners as patternNamesChanged.
    bool getPatternNames (std::vector<std::string>& out);
    // Makes index current and queues its load; refused (false) without an output or while busy.
    bool setCurrentPattern (int index);

    //==========================================================================
    // Edits. The window edits through edit() alone: it names the part (pattern and record part,
    // or the settings block), the field and its new bytes, and the call writes the copy, records
    // the edit and makes the part's upload due, under the copy's lock; the link thread then runs
    // what is due, on the pattern the edit named, whatever became current since. An edit stays
    // pending until the device took an upload that carried it or refused it: a download of the
    // part, in this connection or a later one, keeps it over the device's bytes. A part the
    // program has not yet had from the device in this run takes no edit (nobody saw its values),
    // nor does the rhythm part's event list (notes change through step notes). announce names,
    // for a data part, the block that changed. Any thread; never waits for the device.
    EditResult edit (PartRef part, size_t offset, const void* bytes, size_t width, DataPart announce = DataPart::PatternSettings);
    EditResult editSettings (size_t offset, uint8_t value);
    // Each part whose edits the device does not have yet: "pattern N, data part bytes a-b, ...".
    std::vector<std::string> describePendingEdits() const;

    //==========================================================================
    // Uploads and commands. Each returns at once and acts on the pattern current at the call. A
    // command, note or selection needs a connection (false or nothing sent without one). An
    // upload does not: asked while not connected, or cut off by its connection's end, it waits
    // for the next connection, which fetches the record and sends it with the edits over the
    // device's bytes. An upload's callback answers once, on the link thread, after its exchange
    // has ended (the device no longer busy with it): false when the device refused or failed it,
    // its record could not be loaded first (the error list then says), or its connection ended
    // before it ran (it goes out with the next one).

    // An upload of the current pattern's part without an edit (the window's edits make their own
    // uploads due); the part goes out as the copy holds it when it runs. False only when no
    // record is current.
    bool sendDataPattern (DataPart part, std::function<void (bool)> onDone = {});
    bool sendRhythmPattern (std::function<void (bool)> onDone = {});
    // Queues the announce (true) or refuses it (false); value -1 stands for the selected
    // instrument's sound. With refresh, the pattern's data part and the active audio list are
    // downloaded again afterwards, in the same exchange.
    bool setOscillator (int part, int value, bool refresh);
    // A note-on or play finding the device busy is dropped; a note-off or stop waits for it.
    void sendNote (uint8_t note, uint8_t instrument, uint8_t velocity);
    void sendStepNote (uint8_t note, uint8_t instrument, uint8_t velocity, uint16_t start);
    void sendTransport (uint8_t value);
    // The window's selection: stored and sent with its follow-up (the effect table); only 0-32
    // exist. A selection the device reports is the device's and is never sent back.
    void selectInstrument (uint8_t index);
    // The autosave mode: 7F, 7E or 7D; other values are not sent. The copy's autosave byte
    // follows once the device took it; a refusal is named in the error list.
    void sendEditMode (uint8_t value);
    // patternIndex: the pattern the command acts on, negative for an instrument command.
    void sendEditCommand (const std::vector<uint8_t>& command, int patternIndex);

    //==========================================================================
    // The copy and what is derived from it. Reads return values or copies; any thread.

    int resolvePatternIndex (int index);
    // A copy of a pattern's record (all zero when never loaded).
    const PatternRecord patternRecord (int index) const;
    // fn reads the record under the copy's lock and returns a value; no pointer may escape.
    template <typename Fn>
    auto readRecord (int index, Fn&& fn) const { return copy.read (index, std::forward<Fn> (fn)); }
    // Whether the program has had the part from the device in this run (it takes edits).
    bool hasBeenLoaded (PartRef part) const { return copy.hasBeenLoaded (part); }
    // The settings block, once it came from the device in this run.
    std::optional<DeviceCopy::Settings> settingsBlock() const;
    uint8_t selectedInstrument() const;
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

    const ZarvoTimings& getTimings() const noexcept { return timings; }

    // Waits until no exchange is queued or running, no short message waits and no report waits
    // for delivery; false when one still does after timeoutMs. A wait on a condition that the link
    // and delivery threads signal, for the shutdown and for harnesses that must see the object at
    // rest between steps.
    bool waitUntilIdle (int timeoutMs);

private:
    friend class ZarvoTestSeam;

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
    ZarvoSelectInstrumentRecv selectInstrumentRecvMessage;
    ZarvoRequestEffects requestEffectsMessage;
    ZarvoUpdateActiveAudioList updateActiveAudioListMessage;
    ZarvoSetOscillator setOscillatorMessage;
    ZarvoRecvTransport recvTransportMessage;

    // Derived from one table in the constructor: the messages whose pending flag makes the device
    // busy, and those offered every incoming message, in order (the first that takes it ends the
    // search).
    std::vector<ZarvoMessage*> requestMessages;
    std::vector<ZarvoMessage*> receiverMessages;


    // Downloads. They block the calling thread (never the message thread in the program) until
    // their exchange has run on the link thread; failures add their text to the error list and,
    // where noted, throw std::runtime_error with it.
    // Downloads both parts of a pattern (unless loaded and not forced); throws on failure.
    // False only without an output or when the object is going away.
    bool requestPattern (uint16_t index, bool forced);
    // Downloads the current pattern's data part; false on failure (never throws).
    bool updateCurrentPatternData();
    // Throws on failure; with notify, tells the listeners the new names.
    void requestPatternNames (bool notify);
    // Throw on failure.
    void requestRingSettings();
    void requestEffects();
    // Never throw: a failure is recorded and the last good list is traced.
    void requestAudioFileList();
    void requestActiveAudioFileList();
    // Whether the copy of the pattern holds both parts as the device confirmed them in this
    // connection, and nothing has made that doubtful since.
    bool isPatternLoaded (int index) const;
    // The device's current pattern as far as the link knows; -1 when it does not know.
    int deviceCurrentPattern() const;
    // An unanswered upload left the block in doubt: the device may hold it or what it held
    // before. Fetched again after the next exchange the device answers.
    bool isSettingsBlockInDoubt() const;
    // The scan's side of a connection attempt's end.
    void onConnectResult (bool ok);
    // Whether a port is open that is not the one listed under these identifiers now.
    bool portsReplaced (const juce::String& outputId, const juce::String& inputId);
    // After each request sent (link thread): whether the device answered it in any way (a reply
    // of any status, busy, part of a transfer, any message but its reports while the link
    // waited). Enough asks in a row without one close the connection.
    void countAnswer (bool answered);
    void closeSilentConnection();
    // Whether the message is one of the device's own reports, which answer no request.
    bool isReport (const ZarvoMessage* message) const;

    using Answer = ZarvoMessage::Answer;
    enum class Part { rhythm, data };
    enum class Outcome { whole, noReply, incorrect };

    // Exchanges, run on the link thread.
    void connectWorker (const std::function<void (bool)>& onDone);
    // Calls onDone on the link thread once the exchange that ran it no longer counts as busy.
    void reportAfterExchange (const std::function<void (bool)>& onDone, bool ok);
    void closeAfterGoodbye();

    // Sends the request that arm() makes and waits for its answer, asking again after a pause
    // while the device answers busy. Nothing stays armed when it returns.
    Answer exchange (ZarvoMessage& message, const std::function<juce::MidiMessage()>& arm);
    // Downloads one part of a pattern into its message; the device makes the pattern current.
    Outcome fetchPart (Part part, uint16_t index);
    // Both parts, each tried three times; throws with the third failure's text. False only
    // without an output or when the object is going away.
    bool downloadPattern (uint16_t index);
    // Downloads the data part of a pattern into the copy; false (recorded) when it failed, and
    // the record then counts as not loaded.
    bool updatePatternData (uint16_t index);
    // The link thread's side of one current pattern (see the class comment).
    void followCurrentPattern();
    // After each job: the device is brought back to the current pattern; once the device answers
    // again, a settings block that an unanswered upload left in doubt is fetched again and
    // uploads that went unanswered go out again.
    void catchUp();
    bool bringDeviceTo (uint16_t index);
    // Runs an exchange that acts on the device's current pattern, which must be index: brings
    // the device there first. When a report of the device's own pattern crossed it on the wire,
    // whatever it did may have landed elsewhere, and the record counts as not loaded. Nullopt
    // when the device could not be brought there (nothing sent).
    std::optional<Answer> actOn (uint16_t index, const std::function<Answer()>& run);
    // Asks for one part of a pattern, which moves the device there.
    Answer askForPart (ZarvoDataMessage& message, uint16_t index);
    void loadPick (uint16_t index);

    // The copy against what the device holds.
    void takeFromDevice (uint16_t index, Part part, const uint8_t* deviceBytes);
    // The record may differ from the device in ways the copy does not show: fetched before use.
    void doubt (uint16_t index);
    // Every record and the settings block: what the device holds is no longer known.
    void forgetDevice();
    static PartRef refOf (uint16_t index, Part part);

    // Uploads come from the copy: a part with pending edits (or an upload asked for) and none of
    // it out is due, and postDue hands each due part to the link while a connection stands. The
    // callbacks of sendDataPattern and sendRhythmPattern wait here for the upload that carries
    // their announce. True when it posted an exchange.
    bool postDue();
    void runUpload (PartRef part);
    // The callbacks of uploads that did not go out with this connection hear so.
    void answerUnsentUploads();
    // Under uploadsMutex.
    std::vector<std::function<void (bool)>> takeUploadCallbacks (PartRef part, int announce);
    bool askUpload (PartRef part, int announce, std::function<void (bool)> onDone);
    // Names the pending edits of a part whose tries ran out in this connection.
    void reportGivenUp (PartRef part);
    // On the instrument given, or (-1) the one selected in the record when it runs.
    Answer announce (int part, int value, uint16_t index, int instrument = -1);
    void soundChoice (int part, int value, bool refresh, uint16_t index, int instrument);
    void refreshAudioLists();
    void stepNoteExchange (const juce::MidiMessage& stepNote, uint16_t index);
    void selectionExchange (uint16_t index);
    void postSelection (uint16_t pattern);
    void commandExchange (const juce::MidiMessage& command, FollowUp followUp, uint16_t index);
    void editModeExchange (uint8_t value, uint16_t index);
    void runFollowUp (FollowUp action, uint16_t index);
    void ringSettingsUpload();

    // Queues an exchange for the link thread. It is dropped unrun (whenDropped runs instead) when
    // the connection it was queued in has ended by the time its turn comes. False when not queued
    // (the key waits).
    bool postExchange (std::string key, bool makesBusy, std::function<void()> fn, std::function<void()> whenDropped = {});
    enum class JobEnd { droppedWithItsConnection, runsInAnyConnection };
    // The one runner of the link's jobs (see postExchange): the connection's session, the drop of
    // an ended connection's job, and the catching up after it.
    ZarvoLink::Job linkJob (std::string key, bool makesBusy, std::function<void()> fn, JobEnd end,
                            std::function<void()> whenDropped = {}, std::function<void()> afterwards = {});
    // Runs fn on the link thread and waits for it; in place when called there. Exceptions
    // reach the caller. whenNotRun when the link is gone.
    template <typename Result>
    Result onLinkThread (std::function<Result()> fn, Result whenNotRun);
    void onLinkThread (std::function<void()> fn);
    // The link thread, started again if it could not be made earlier; false (recorded) if not.
    bool linkAvailable();
    void tellIdleWaiters();

    // Wakes the waiter of the exchange in flight: its ports are gone.
    void abandonExchange();
    void record (const std::string& text);                  // adds the text to the error list
    void recordLoss (const std::string& text);              // names what the user lost: kept until seen
    [[noreturn]] void failWith (const std::string& text);   // records the text and throws it
    void closePorts (bool sendDisconnectCommand);
    bool requestArmed() const;
    // Sends an exchange's request; false when the ports are gone.
    bool sendRequest (ZarvoMessage& message, const juce::MidiMessage& request);
    // Sends on the wire only when it is free at once (a note from the window).
    bool trySendNow (const juce::MidiMessage& message);

    // Sends a download's request and waits for the whole transfer, failing with the texts given.
    void runDownload (ZarvoDataMessage& message, const char* noReplyText, const char* incorrectText);
    using AudioListParser = void (*) (const uint8_t*, size_t, std::vector<AudioFileEntry>&);
    // Downloads one audio list; a failure is recorded and the list keeps what it had. Either way
    // the list goes to the trace, one line per entry, under the list's name.
    void downloadAudioList (ZarvoDataMessage& message, AudioListParser parse, std::vector<AudioFileEntry>& list,
                            const char* listName);
    void tellPatternDataChanged();

    const ZarvoTimings timings;
    std::shared_ptr<MidiPorts> ports;

    // One message on the wire at a time: held while bytes go out, and while the ports open and
    // close. No window call waits for it (notes only try it).
    std::mutex wireMutex;
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::unique_ptr<MidiInputPort> midiInput;
    std::atomic<bool> outputOpen { false }, inputOpen { false };
    // The identifiers of the ports open now, empty when none; set and cleared with the ports
    // (under wireMutex), and read by the scan under openIdsMutex alone.
    std::mutex openIdsMutex;
    juce::String openOutputId, openInputId;

    // Held by the port scan and by whatever else closes a connection and sets the state (the
    // device's goodbye, a connection that stopped answering): each sees the state and the ports
    // as the other left them.
    std::mutex scanMutex;
    // System-exclusive messages from the device so far that are not its reports (MIDI input
    // thread), and the asks in a row that it left without one (link thread; a new connection
    // starts it afresh).
    std::atomic<uint64_t> answersHeard { 0 };
    std::atomic<int> unansweredInARow { 0 };

    // Waits for the generic reply of a one-shot command (a selection, an edit mode, an edit
    // command), so that reply cannot be taken for the answer to the next exchange.
    ZarvoRespondenceMessage commandReply { {}, true };

    // The copy of the device's memory, the user's pending edits and what is due (its own lock).
    DeviceCopy copy;

    // Where the device stands; with currentPattern's writes, under currentMutex.
    mutable std::mutex currentMutex;
    DevicePosition position;

    // The callbacks of uploads asked for, by part and announce, until that upload ends.
    mutable std::mutex uploadsMutex;
    std::map<std::pair<PartRef, int>, std::vector<std::function<void (bool)>>> uploadCallbacks;
    // Those of the upload out now (link thread's runUpload, and an ask that it carries already).
    std::vector<std::function<void (bool)>> runningCallbacks;

    // What the last good downloads brought; a failed download leaves them as they were.
    mutable std::mutex listMutex;
    std::vector<std::string> patternNames;
    bool patternNamesLoaded = false;
    std::vector<AudioFileEntry> audioFiles, activeAudioFiles;
    std::array<uint8_t, 66> effectTypes {};
    // Whether the device answered the link's last exchange at all (busy counts), and with a
    // reply. Link thread.
    bool lastExchangeAnswered = false, lastExchangeReplied = false;
    // When the device last sent anything (on the timings' clock): the shutdown waits for a device
    // that answers, not for one that stopped.
    std::atomic<int64_t> lastHeardMs { 0 };

    // Counts connections opened and closed: an exchange queued in an earlier one is dropped, and
    // one that runs on into the next sends nothing more (jobSession, the link thread's own).
    std::atomic<uint64_t> session { 0 };
    uint64_t jobSession = 0;

    std::mutex idleMutex;
    std::condition_variable idleChanged;

    ZarvoLink link;
    ZarvoRelay relay;

    JUCE_DECLARE_NON_COPYABLE (Zarvo)
};
