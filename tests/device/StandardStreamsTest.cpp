// What the device library leaves on the program's standard streams: nothing on standard output,
// which belongs to the emulated program's message lines; and on a machine without a MIDI system
// one line of its own on standard error, however often the scan looks, in place of ALSA's
// complaint at every look.
#include "DeviceTestSupport.h"
#include "JuceMidiPorts.h"
#include "ZarvoTestSeam.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// Everything written to a standard stream's file descriptor while it lives, by whatever wrote it
// (ALSA writes straight to standard error).
class StreamCapture
{
public:
    explicit StreamCapture (FILE* s) : stream (s), fd (fileno (s))
    {
        std::fflush (stream);
        saved = dup (fd);
        file = std::tmpfile();
        if (saved >= 0 && file != nullptr)
            dup2 (fileno (file), fd);
    }
    ~StreamCapture()
    {
        restore();
        if (file != nullptr)
            std::fclose (file);
    }
    StreamCapture (const StreamCapture&) = delete;
    StreamCapture& operator= (const StreamCapture&) = delete;

    bool isCapturing() const { return saved >= 0 && file != nullptr; }

    // What was written; the stream is its own again from here on.
    std::string text()
    {
        restore();
        std::string out;
        if (file == nullptr)
            return out;
        std::rewind (file);
        char buffer[4096];
        for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
            out.append (buffer, n);
        return out;
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush (stream);
        dup2 (saved, fd);
        close (saved);
        saved = -1;
    }

    FILE* stream;
    int fd, saved = -1;
    FILE* file = nullptr;
};

// The program's ports on a machine whose sequencer is missing, counting the scan's looks.
class PortsWithoutMidiSystem : public MidiPorts
{
public:
    static constexpr const char* sequencer = "/nonexistent/snd/seq";
    std::atomic<int> looks { 0 };

    juce::Array<juce::MidiDeviceInfo> getOutputs() override
    {
        ++looks;
        return ports.getOutputs();
    }
    juce::Array<juce::MidiDeviceInfo> getInputs() override { return ports.getInputs(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override { return ports.openOutput (identifier); }
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        return ports.openInput (identifier, callback);
    }

private:
    JuceMidiPorts ports { juce::File (sequencer) };
};
} // namespace

TEST (StandardStreams, WithoutAMidiSystemTenScansSayItInOneLineOnStandardErrorAndNothingMore)
{
    auto ports = std::make_shared<PortsWithoutMidiSystem>();
    StreamCapture standardError (stderr);
    ASSERT_TRUE (standardError.isCapturing());
    bool scanned = false;
    ConnectionState state = ConnectionState::Connected;
    {
        // Ten looks are twenty seconds of the program's scan.
        Zarvo zarvo (ports, fastTimings());
        scanned = pumpUntil ([&] { return ports->looks >= 10; }, 30000);
        state = zarvo.connectionState;
    }
    const auto said = standardError.text();
    ASSERT_TRUE (scanned);
    EXPECT_EQ (state, ConnectionState::Idle);
    EXPECT_EQ (said, std::string ("No MIDI system found (") + PortsWithoutMidiSystem::sequencer
                         + " is missing): the device cannot be reached.\n");
}

TEST (StandardStreams, TheDeviceLinkWritesNothingOnStandardOutput)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    ZarvoEmulator device (*bus);
    const auto listsAsked = [&] {
        return device.countReceived (ZarvoSysex::sysexAudioFileListRequest)
               + device.countReceived (ZarvoSysex::sysexActiveAudioFileListRequest);
    };
    StreamCapture standardOutput (stdout);
    ASSERT_TRUE (standardOutput.isCapturing());
    bool connected = false, refreshed = false;
    std::vector<AudioFileEntry> files, activeFiles;
    {
        // A connection downloads both audio lists; the device's report of a changed list brings
        // them again.
        Zarvo zarvo (bus, fastTimings());
        connected = pumpUntil ([&] { return zarvo.connectionState == ConnectionState::Connected && zarvo.waitUntilIdle (0); });
        device.reportActiveAudioListChanged();
        refreshed = pumpUntil ([&] { return listsAsked() == 4 && zarvo.waitUntilIdle (0); });
        zarvo.getAudioFiles (files);
        zarvo.getActiveAudioFiles (activeFiles);
    }
    const auto written = standardOutput.text();
    ASSERT_TRUE (connected);
    ASSERT_TRUE (refreshed);
    ASSERT_FALSE (files.empty() || activeFiles.empty()) << "both lists came with files in them";
    EXPECT_EQ (written, "");
}
