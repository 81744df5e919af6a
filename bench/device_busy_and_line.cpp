// Two figures of the link under a slow or unwilling device, at the program's own timings:
// - how many requests go out to a device that answers busy for 2.5 s, during a names download and
//   during a pattern load (goal: at most 100), and whether the exchange then completed;
// - the worst time of a window call while uploads run over a port that takes a serial link's line
//   time for every message it sends, 10 bits a byte at 31,250 baud (goal: under 5 ms).
// Each is printed as counters of one benchmark run.

#include "DeviceBenchLink.h"
#include "ZarvoTestSeam.h"

#include <benchmark/benchmark.h>

namespace
{
using Clock = std::chrono::steady_clock;
double msSince (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }

// The bus's ports, with an output that may take the line time of each message before passing it
// on, and that counts the messages whose body starts with a given prefix.
class WatchedPorts : public MidiPorts
{
public:
    explicit WatchedPorts (std::shared_ptr<VirtualMidiBus> b) : bus (std::move (b)) {}

    std::atomic<bool> paceLikeSerial { false };
    std::atomic<int64_t> matching { 0 };
    void watchFor (SysexBody prefix)
    {
        std::lock_guard<std::mutex> lock (mutex);
        watched = std::move (prefix);
        matching = 0;
    }

    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return bus->getOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return bus->getInputs(); }
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        return bus->openInput (identifier, callback);
    }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        auto port = bus->openOutput (identifier);
        return port == nullptr ? nullptr : std::make_unique<Output> (std::move (port), *this);
    }

private:
    struct Output : MidiOutputPort
    {
        Output (std::unique_ptr<MidiOutputPort> p, WatchedPorts& o) : port (std::move (p)), owner (o) {}
        void sendMessageNow (const juce::MidiMessage& m) override
        {
            if (owner.paceLikeSerial)
                std::this_thread::sleep_for (std::chrono::microseconds ((int64_t) m.getRawDataSize() * 10 * 1000000 / 31250));
            owner.count (m);
            port->sendMessageNow (m);
        }
        std::unique_ptr<MidiOutputPort> port;
        WatchedPorts& owner;
    };

    void count (const juce::MidiMessage& m)
    {
        const auto body = ZarvoMessage::bodyOf (m);
        std::lock_guard<std::mutex> lock (mutex);
        if (! watched.empty() && body.size() >= watched.size() && std::equal (watched.begin(), watched.end(), body.begin()))
            ++matching;
    }

    std::shared_ptr<VirtualMidiBus> bus;
    std::mutex mutex;
    SysexBody watched;
};

// The link on the watched ports.
struct WatchedLink
{
    // The device and the editor keep a record of every message; a flood must not grow it without end.
    void forgetTraffic()
    {
        link.device.clearReceived();
        bus->clearWireLog();
    }

    std::shared_ptr<VirtualMidiBus> bus = std::make_shared<VirtualMidiBus>();
    std::shared_ptr<WatchedPorts> ports = std::make_shared<WatchedPorts> (bus);
    BenchLink link { bus, ports };
};

// The watched link, connected; null (the benchmark skipped) when it could not connect.
std::unique_ptr<WatchedLink> connectOrSkip (benchmark::State& state)
{
    auto watched = std::make_unique<WatchedLink>();
    if (watched->link.connected)
        return watched;
    state.SkipWithError ("no connection");
    return nullptr;
}

//==============================================================================
// Far beyond the goal, and few enough that a flood of resends ends in well under a second.
constexpr int64_t requestCap = 100000;
constexpr int busyForMs = 2500;

// state.range (0): 0 a names download, 1 a pattern load (its rhythm part's request is counted).
void BM_RequestsToADeviceBusyFor2500ms (benchmark::State& state)
{
    auto watched = connectOrSkip (state);
    if (watched == nullptr)
        return;
    auto& z = *watched->link.zarvo;
    const bool names = state.range (0) == 0;
    const uint8_t command = names ? ZarvoSysex::patternListRequest : ZarvoSysex::patternRequest;
    double requests = 0, requestsInAll = 0, capped = 0, completed = 0, busyMs = 0, exchangeMs = 0;
    for (auto _ : state)
    {
        watched->forgetTraffic();
        watched->ports->watchFor (names ? ZarvoSysex::command (command) : ZarvoSysex::command (command, { 0 }));
        watched->link.device.injectFault ({ command, ZarvoEmulatorFault::Kind::answerStatus, ZarvoSysex::statusBusy, -1 });

        const auto start = Clock::now();
        std::atomic<bool> ok { false };
        std::thread caller ([&] {
            try
            {
                if (names)
                    ZarvoTestSeam (z).requestPatternNames (false);
                else if (! ZarvoTestSeam (z).requestPattern (1, true))
                    throw std::runtime_error ("not run");
                ok = true;
            }
            catch (const std::exception&)
            {
            }
        });

        // The device is busy for 2.5 s, or until the count passes the cap, whichever comes first.
        while (msSince (start) < busyForMs && watched->ports->matching < requestCap)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            watched->forgetTraffic();
        }
        watched->link.device.clearFaults();
        busyMs = msSince (start);
        requests = (double) watched->ports->matching.load();
        capped = requests >= (double) requestCap ? 1 : 0;

        caller.join();
        exchangeMs = msSince (start);
        requestsInAll = (double) watched->ports->matching.load();
        completed = ok ? 1 : 0;
        z.waitUntilIdle (20000);
    }
    state.counters["requests_while_busy"] = requests;
    state.counters["requests_in_all"] = requestsInAll;
    state.counters["stopped_at_cap"] = capped;
    state.counters["busy_ms"] = busyMs;
    state.counters["requests_per_s"] = busyMs > 0 ? requests * 1000.0 / busyMs : 0;
    state.counters["completed"] = completed;
    state.counters["exchange_ms"] = exchangeMs;
    state.SetLabel (std::string (names ? "names download" : "pattern load") + (capped > 0 ? ": the device stopped being busy once the cap was passed" : ""));
}

//==============================================================================
struct WorstCall
{
    void time (const char* what, const std::function<void()>& call)
    {
        const auto start = Clock::now();
        call();
        const auto ms = msSince (start);
        if (ms > worstMs)
        {
            worstMs = ms;
            worstName = what;
        }
    }
    double worstMs = 0;
    std::string worstName;
};

// Window calls beside uploads of both parts over the paced port, for as long as the uploads run.
void BM_WindowCallsWhileUploadsCrossASerialLine (benchmark::State& state)
{
    // Before the link: an upload's answer may come while the link is being taken down.
    std::atomic<int> answered { 0 }, succeeded { 0 };
    const auto onDone = [&] (bool ok) {
        succeeded += ok ? 1 : 0;
        ++answered;
    };
    auto watched = connectOrSkip (state);
    if (watched == nullptr)
        return;
    auto& z = *watched->link.zarvo;
    watched->ports->paceLikeSerial = true;
    WorstCall worst;
    int uploads = 0, rounds = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int part = 0; part < 2; ++part)
        {
            if (! waitUntil ([&] { return ! z.isBusy(); }, 20000))
                break;
            const bool sent = part == 0 ? z.sendDataPattern (DataPart::Filter, onDone) : z.sendRhythmPattern (onDone);
            uploads += sent ? 1 : 0;
            // Every few milliseconds, as a user moving a slider and playing notes would, until
            // the upload has answered.
            while (sent && answered < uploads && msSince (start) < 30000)
            {
                worst.time ("edit", [&] { editAsTheWindowDoes (z); });
                worst.time ("sendDataPattern", [&] { z.sendDataPattern (DataPart::Output); });
                worst.time ("isOutputOpen", [&] { z.isOutputOpen(); });
                worst.time ("isBusy", [&] { z.isBusy(); });
                worst.time ("sendNote on", [&] { z.sendNote (60, 1, 100); });
                worst.time ("sendNote off", [&] { z.sendNote (60, 1, 0); });
                worst.time ("sendTransport stop", [&] { z.sendTransport (1); });
                worst.time ("setCurrentPattern", [&] { z.setCurrentPattern (z.currentPattern); });
                worst.time ("selectInstrument", [&] { z.selectInstrument (2); });
                worst.time ("editSettings", [&] { editSettingsAsTheWindowDoes (z); });
                worst.time ("settingsBlock", [&] { z.settingsBlock(); });
                worst.time ("store accessors", [&] { std::vector<std::string> n; z.collectInstrumentNames (n); });
                ++rounds;
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }
        z.waitUntilIdle (30000);
    }
    watched->ports->paceLikeSerial = false;
    state.counters["worst_call_ms"] = worst.worstMs;
    state.counters["uploads"] = uploads;
    state.counters["uploads_ok"] = succeeded.load();
    state.counters["rounds_of_calls"] = rounds;
    state.SetLabel ("worst: " + worst.worstName);
}
} // namespace

BENCHMARK (BM_RequestsToADeviceBusyFor2500ms)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (BM_WindowCallsWhileUploadsCrossASerialLine)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
