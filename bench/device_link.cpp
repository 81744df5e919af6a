// The device link against the emulated device in one process: a whole connection with its first
// downloads, a chunk round trip, uploads of both pattern parts, and the dispatch of one incoming
// position report. Medians are reported by running each benchmark with repetitions.
//
// The ports count what crosses them, so that the connection also gives what it would cost on a
// real link, where the exchanges follow one another (each waits for its answer):
// - serial MIDI at 31,250 baud, 10 bits on the wire for each byte: bytes x 10 / 31,250 s;
// - USB MIDI at full speed: sysex travels 3 bytes to a 4-byte event packet, at most 16 packets
//   (48 bytes) in a 64-byte bulk packet, and a device is served once a 1 ms frame, so each
//   message costs ceil(bytes / 48) frames of 1 ms. A lower bound: the devices' own processing is
//   not counted.

#include "VirtualMidiBus.h"
#include "ZarvoTestSeam.h"
#include "Zarvo.h"
#include "ZarvoEmulator.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Change messages and the scan timer need a message manager; nothing here pumps it.
void ensureMessageManager() { juce::MessageManager::getInstance(); }

ZarvoTimings benchTimings()
{
    ZarvoTimings t;
    t.scanIntervalMs = 60000;   // one scan, the constructor's
    return t;
}

void waitFor (const std::function<bool()>& condition)
{
    while (! condition())
        std::this_thread::yield();
}

// What crossed the ports in one direction.
struct Traffic
{
    std::atomic<int64_t> messages { 0 }, bytes { 0 }, usbFrames { 0 };

    void add (const juce::MidiMessage& m)
    {
        const int64_t size = m.getRawDataSize();
        ++messages;
        bytes += size;
        usbFrames += (size + 47) / 48;
    }
    void reset() { messages = bytes = usbFrames = 0; }
};

// The bus's ports, counting every message in each direction.
class CountingPorts : public MidiPorts
{
public:
    explicit CountingPorts (std::shared_ptr<VirtualMidiBus> b) : bus (std::move (b)) {}

    Traffic toDevice, fromDevice;

    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return bus->getOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return bus->getInputs(); }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        auto port = bus->openOutput (identifier);
        return port == nullptr ? nullptr : std::make_unique<CountingOutput> (std::move (port), toDevice);
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        // The counters outlive every input opened on them: they live as long as these ports.
        std::lock_guard<std::mutex> lock (mutex);
        relays.push_back (std::make_unique<CountingRelay> (callback, fromDevice));
        return bus->openInput (identifier, relays.back().get());
    }

private:
    struct CountingOutput : MidiOutputPort
    {
        CountingOutput (std::unique_ptr<MidiOutputPort> p, Traffic& t) : port (std::move (p)), traffic (t) {}
        void sendMessageNow (const juce::MidiMessage& m) override
        {
            traffic.add (m);
            port->sendMessageNow (m);
        }
        std::unique_ptr<MidiOutputPort> port;
        Traffic& traffic;
    };

    struct CountingRelay : juce::MidiInputCallback
    {
        CountingRelay (juce::MidiInputCallback* t, Traffic& c) : target (t), traffic (c) {}
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& m) override
        {
            traffic.add (m);
            target->handleIncomingMidiMessage (source, m);
        }
        juce::MidiInputCallback* target;
        Traffic& traffic;
    };

    std::shared_ptr<VirtualMidiBus> bus;
    std::mutex mutex;
    std::vector<std::unique_ptr<CountingRelay>> relays;
};

struct Connected
{
    Connected()
    {
        ensureMessageManager();
        zarvo = std::make_unique<Zarvo> (ports, benchTimings());
        waitFor ([this] { return zarvo->connectionState == ConnectionState::Connected; });
    }
    ~Connected() { zarvo.reset(); }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device { *bus };
    std::shared_ptr<CountingPorts> ports = std::make_shared<CountingPorts> (bus);
    std::unique_ptr<Zarvo> zarvo;
};

void BM_ConnectionWithFirstDownloads (benchmark::State& state)
{
    ensureMessageManager();
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device (*bus);
    auto ports = std::make_shared<CountingPorts> (bus);
    int64_t connections = 0;
    // The audio list lines would flood the report.
    std::fflush (stdout);
    const int savedStdout = dup (1);
    const int devNull = open ("/dev/null", O_WRONLY);
    dup2 (devNull, 1);
    for (auto _ : state)
    {
        Zarvo zarvo (ports, benchTimings());
        waitFor ([&] { return zarvo.connectionState != ConnectionState::Connecting; });
        if (zarvo.connectionState != ConnectionState::Connected)
            state.SkipWithError ("connection failed");
        state.PauseTiming();
        // Up to the connection's end, before the disconnect command.
        const auto to = ports->toDevice.bytes.load(), from = ports->fromDevice.bytes.load();
        const auto messages = ports->toDevice.messages + ports->fromDevice.messages;
        const auto frames = ports->toDevice.usbFrames + ports->fromDevice.usbFrames;
        ++connections;
        state.counters["bytes_to_device"] = (double) to;
        state.counters["bytes_from_device"] = (double) from;
        state.counters["messages"] = (double) messages;
        state.counters["serial_31250_ms"] = (double) (to + from) * 10.0 / 31250.0 * 1000.0;
        state.counters["usb_midi_ms"] = (double) frames;
        zarvo.disconnect();
        ports->toDevice.reset();
        ports->fromDevice.reset();
        state.ResumeTiming();
    }
    std::fflush (stdout);
    dup2 (savedStdout, 1);
    close (savedStdout);
    close (devNull);
}

// Both parts of a pattern, forced. The round trips are counted as they cross the ports: each
// message of the editor is answered by one of the device, so a download makes as many round trips
// as it has messages each way. Every download must succeed.
void BM_PatternDownload (benchmark::State& state)
{
    Connected link;
    link.ports->toDevice.reset();
    link.ports->fromDevice.reset();
    double seconds = 0;
    int64_t done = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        try
        {
            ok = ZarvoTestSeam (*link.zarvo).requestPattern (1, true);
        }
        catch (const std::exception&)
        {
        }
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (! ok)
        {
            state.SkipWithError ("a download failed");
            break;
        }
        ++done;
    }
    if (done == 0)
        return;
    const double toDevice = (double) link.ports->toDevice.messages / (double) done;
    const double fromDevice = (double) link.ports->fromDevice.messages / (double) done;
    state.counters["to_device"] = toDevice;
    state.counters["from_device"] = fromDevice;
    state.counters["per_round_trip_us"] = seconds * 1e6 / ((double) done * std::max (toDevice, fromDevice));
}

template <bool dataPart>
void BM_Upload (benchmark::State& state)
{
    Connected link;
    std::mutex mutex;
    std::condition_variable doneSignal;
    for (auto _ : state)
    {
        bool done = false, ok = false;
        auto onDone = [&] (bool result) {
            std::lock_guard<std::mutex> lock (mutex);
            done = true;
            ok = result;
            doneSignal.notify_all();
        };
        const bool started = dataPart ? link.zarvo->sendDataPattern (DataPart::Filter, onDone)
                                      : link.zarvo->sendRhythmPattern (onDone);
        if (! started)
        {
            state.SkipWithError ("upload refused");
            break;
        }
        std::unique_lock<std::mutex> lock (mutex);
        doneSignal.wait (lock, [&] { return done; });
        if (! ok)
            state.SkipWithError ("upload failed");
    }
}

void BM_DispatchPositionReport (benchmark::State& state)
{
    ensureMessageManager();
    Zarvo zarvo (std::make_shared<VirtualMidiBus>(), benchTimings());
    const auto report = ZarvoMessage::sysexOf (ZarvoSysex::command (ZarvoSysex::position, { 0x10, 0x02 }));
    for (auto _ : state)
        zarvo.handleIncomingMidiMessage (nullptr, report);
}
} // namespace

BENCHMARK (BM_ConnectionWithFirstDownloads)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PatternDownload)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Upload, true)->Name ("BM_UploadDataPart")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK_TEMPLATE (BM_Upload, false)->Name ("BM_UploadRhythmPart")->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_DispatchPositionReport)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
