// Writes the fuzzer's seed corpus: every reply and report the emulated device sends in a normal
// connection and in each exchange the fuzzer arms, as inputs of the fuzzer's format, plus the
// regression inputs, each a fault the device link must keep handling. Files of other names in the
// folder are left alone.
//
//   zarvo_fuzz_corpus tests/fuzz/corpus
#include "FuzzHarness.h"
#include "SevenBitPacking.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace
{
FuzzHarness* harness = nullptr;   // lives for the process

struct Writer
{
    juce::File folder;
    int files = 0;

    void write (const juce::String& name, const std::vector<uint8_t>& bytes)
    {
        folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        ++files;
    }
};

std::vector<uint8_t> framed (const SysexBody& body)
{
    std::vector<uint8_t> out { 0xF0 };
    out.insert (out.end(), body.begin(), body.end());
    out.push_back (0xF7);
    return out;
}

// The parameter each target is recorded with: pattern 1, a data part, an instrument.
uint8_t paramFor (FuzzTarget target) { return target == FuzzTarget::followUp ? 0 : 1; }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    Writer out { juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) };
    out.folder.createDirectory();

    harness = new FuzzHarness (FuzzHarness::Options {});

    // The connection and the reports, each reply on its own, unarmed.
    int n = 0;
    for (auto& body : harness->recordedReplies())
        out.write ("seed-connection-" + juce::String (n++).paddedLeft ('0', 3),
                   FuzzInputWriter (FuzzTarget::none, 0).sysex (body).bytes());

    // The device's goodbye, which the harness does not send on its own.
    out.write ("seed-connection-disconnect", FuzzInputWriter (FuzzTarget::none, 0).sysex (ZarvoSysex::sysexDisconnect).bytes());

    // Each exchange: its replies other than chunks one by one with the exchange armed (the
    // connection's give every chunk on its own already), then all of them in a row, small enough
    // to mutate quickly: chunks as chunk operations that carry the start of their data, and the
    // first 4096 bytes of the same as one byte stream. A new connection's own replies stop at the
    // first chunk: the emulated device sends the rest once the input is through.
    for (int t = 1; t < (int) FuzzTarget::several; ++t)
    {
        const auto target = (FuzzTarget) t;
        const auto param = paramFor (target);
        const auto messages = harness->recordExchange (target, param);
        const juce::String name = fuzzTargetName (target);
        const bool connection = target == FuzzTarget::identity || target == FuzzTarget::connect;

        FuzzInputWriter all (target, param);
        std::vector<uint8_t> stream;
        int k = 0;
        for (auto& body : messages)
        {
            const bool chunk = body.size() >= 10 && std::equal (ZarvoSysex::sysexDataChunk.begin(), ZarvoSysex::sysexDataChunk.end(), body.begin());
            if (chunk && connection)
                break;
            if (! chunk)
            {
                out.write ("seed-" + name + "-" + juce::String (k++).paddedLeft ('0', 3),
                           FuzzInputWriter (target, param).sysex (body).bytes());
                all.sysex (body);
            }
            else
            {
                std::vector<uint8_t> data (unpackedSize ((uint32_t) body.size() - 10));
                unpackSevenBit (data.data(), body.data() + 10, (uint32_t) body.size() - 10);
                data.resize (std::min<size_t> (data.size(), 64));
                std::vector<uint8_t> arguments { 0, (uint8_t) data.size() };
                arguments.insert (arguments.end(), data.begin(), data.end());
                all.op (FuzzOp::nextChunk, arguments);
            }
            const auto bytes = framed (body);
            stream.insert (stream.end(), bytes.begin(), bytes.end());
        }
        out.write ("seed-" + name + "-whole", all.bytes());
        stream.resize (std::min<size_t> (stream.size(), 4096));
        out.write ("seed-" + name + "-stream", FuzzInputWriter (target, param).stream (stream).bytes());
    }

    // Regression inputs: a system-exclusive message cut short by the next one reaches the
    // device object as a lone F0, with a download pending.
    out.write ("regression-lone-f0-rhythm-download", FuzzInputWriter (FuzzTarget::rhythmDownload, 1).shortMessage ({ 0xF0 }).bytes());
    out.write ("regression-lone-f0-effects", FuzzInputWriter (FuzzTarget::effects, 1).shortMessage ({ 0xF0 }).bytes());
    out.write ("regression-lone-f0-stream-names",
               FuzzInputWriter (FuzzTarget::patternNames, 1).stream ({ 0xF0, 0xF0, 0x90 }).bytes());
    out.write ("regression-lone-f0-stream-effects",
               FuzzInputWriter (FuzzTarget::effects, 1).stream ({ 0xF0, 0x7D, 0xF0, 0x90, 0x3C }).bytes());

    // A chunk set with a hole: only the last chunk of a data part, then the end marker; and a
    // first chunk whose length field claims more than it carries. Neither may leave zeros in the
    // store where nothing arrived.
    out.write ("regression-hole-only-last-chunk",
               FuzzInputWriter (FuzzTarget::dataDownload, 1)
                   .op (FuzzOp::chunk, { 0x00, 0x28, 0x00, 0x40, 0x02, 0x40, 0x01, 1, 0x5A })   // 5120, 320 bytes
                   .op (FuzzOp::endMarker, {})
                   .bytes());
    out.write ("regression-hole-short-chunk",
               FuzzInputWriter (FuzzTarget::rhythmDownload, 1)
                   .op (FuzzOp::chunk, { 0x00, 0x00, 0x00, 0x00, 0x48, 0x0A, 0x00, 1, 0x33 })   // 0, claims 9216, carries 10
                   .op (FuzzOp::chunk, { 0x00, 0x48, 0x00, 0x14, 0x00, 0x14, 0x00, 1, 0x44 })   // 9216, 20 bytes
                   .op (FuzzOp::endMarker, {})
                   .bytes());

    // A play position that the harness's listener throws on, told on the MIDI input thread.
    out.write ("seed-report-position-that-throws", FuzzInputWriter (FuzzTarget::none, 0).op (FuzzOp::report, { 0, 17 + 61, 0 }).bytes());

    // Patterns past 255, which byte 1 alone does not reach.
    out.write ("seed-rhythm-download-pattern-300", FuzzInputWriter::aboutPattern (FuzzTarget::rhythmDownload, 300).bytes());
    out.write ("seed-step-note-pattern-383", FuzzInputWriter::aboutPattern (FuzzTarget::stepNote, 383).bytes());
    out.write ("seed-data-upload-pattern-256", FuzzInputWriter::aboutPattern (FuzzTarget::dataUpload, 256).bytes());

    // A whole data part with its second chunk sent twice, as a device does that missed an
    // acknowledgement.
    {
        FuzzInputWriter w (FuzzTarget::dataDownload, 1);
        w.op (FuzzOp::nextChunk, { 0, 2, 0x11, 0x22 }).op (FuzzOp::nextChunk, { 0, 2, 0x33, 0x44 });
        w.op (FuzzOp::repeatChunk, { 2, 0x55, 0x66 });
        for (int i = 0; i < 4; ++i)
            w.op (FuzzOp::nextChunk, { 0, 1, (uint8_t) (0x10 * i) });
        out.write ("seed-data-download-repeated-chunk", w.op (FuzzOp::endMarker, {}).bytes());
    }

    // Several exchanges at once: each step alone, then the races that lose a user's work.
    using Kind = FuzzStep::Kind;
    const struct
    {
        const char* name;
        std::vector<FuzzStep> steps;
    } several[] = {
        { "pick", { { Kind::pick, 300, 0 } } },
        { "report-pattern", { { Kind::reportPattern, 7, 0 } } },
        { "report-selection", { { Kind::reportSelection, 0, 3 } } },
        { "position-that-throws", { { Kind::reportPosition, 17 + 61, 0 } } },
        { "edit-data", { { Kind::editData, 100, 0x55 } } },
        { "edit-rhythm", { { Kind::editRhythm, 200, 0x44 } } },
        { "step-note", { { Kind::stepNote, 120, 5 } } },
        { "sound-choice", { { Kind::soundChoice, 12, 0 } } },
        { "select", { { Kind::selectInstrument, 0, 2 } } },
        { "settings", { { Kind::editSettings, 10, 0x33 } } },
        { "pick-crosses-report", { { Kind::pick, 50, 0 }, { Kind::reportPattern, 60, 0 }, { Kind::stepNote, 0, 1 }, { Kind::soundChoice, 3, 0 } } },
        { "edit-during-upload", { { Kind::hold, 0, 0 }, { Kind::editData, 100, 0x56 }, { Kind::waitForDevice, 0, 0 },
                                  { Kind::release, 0, 0 }, { Kind::waitForDevice, 0, 0 }, { Kind::editData, 300, 0x57 },
                                  { Kind::releaseAll, 0, 0 } } },
        { "settings-during-upload", { { Kind::hold, 0, 0 }, { Kind::editSettings, 10, 0x34 }, { Kind::editSettings, 11, 0x35 },
                                      { Kind::release, 0, 1 }, { Kind::releaseAll, 0, 0 } } },
        { "selection-then-pick", { { Kind::reportPattern, 1, 0 }, { Kind::settle, 0, 0 }, { Kind::reportSelection, 0, 17 }, { Kind::pick, 0, 0 } } },
        { "busy-once", { { Kind::busyOnce, 0, 1 }, { Kind::editData, 121, 0x77 }, { Kind::busyOnce, 0, 0 }, { Kind::pick, 3, 0 } } },
        { "edit-during-load", { { Kind::hold, 0, 0 }, { Kind::pick, 0, 0 }, { Kind::waitForDevice, 0, 0 }, { Kind::editRhythm, 40, 0x12 },
                                { Kind::release, 0, 3 }, { Kind::settle, 0, 0 } } },
        // A pattern whose first load is held back: the window's edit of it is refused until it came.
        { "edit-before-first-load", { { Kind::hold, 0, 0 }, { Kind::pick, 20, 0 }, { Kind::waitForDevice, 0, 0 }, { Kind::editData, 100, 0x58 },
                                      { Kind::editRhythm, 3, 0x05 }, { Kind::releaseAll, 0, 0 }, { Kind::settle, 0, 0 },
                                      { Kind::editData, 100, 0x59 } } },
        // Failure paths: each refusal, a settings and a list reply of the wrong size, the ports
        // going and coming back, a goodbye, a reconnection with edits during its downloads, a
        // quit with edits pending, and edits dragged through another value first.
        { "upload-refused", { { Kind::failOnce, 0 + 12 * 3, 0 }, { Kind::editData, 130, 0x21 } } },
        { "refusal-kept-over-goodbye", { { Kind::failOnce, 0 + 12 * 3, 0 }, { Kind::editData, 130, 0x21 }, { Kind::settle, 0, 0 },
                                         { Kind::goodbye, 0, 0 }, { Kind::settle, 0, 0 }, { Kind::reconnect, 0, 0 } } },
        { "announce-refused", { { Kind::failOnce, 1 + 12 * 1, 0 }, { Kind::editData, 131, 0x22 } } },
        { "chunk-refused", { { Kind::failOnce, 2 + 12 * 2, 1 }, { Kind::editRhythm, 2000, 0x23 } } },
        { "selection-refused", { { Kind::failOnce, 3 + 12 * 2, 0 }, { Kind::selectInstrument, 0, 5 } } },
        { "settings-refused", { { Kind::failOnce, 4 + 12 * 4, 0 }, { Kind::editSettings, 20, 0x24 } } },
        { "load-refused", { { Kind::failOnce, 5 + 12 * 2, 0 }, { Kind::pick, 9, 0 }, { Kind::editData, 132, 0x25 } } },
        { "upload-unanswered", { { Kind::failOnce, 0, 8 }, { Kind::editData, 133, 0x26 } } },
        { "upload-goodbye", { { Kind::failOnce, 0, 12 + 16 }, { Kind::editData, 134, 0x27 } } },
        { "settings-short", { { Kind::settingsReply, 2, 0 }, { Kind::editSettings, 30, 0x28 } } },
        { "settings-long", { { Kind::settingsReply, 0x100 + 12, 0 } } },
        { "list-short", { { Kind::listReply, 0, 1 }, { Kind::listReply, 1, 4 }, { Kind::listReply, 2, 2 } } },
        { "edit-later", { { Kind::editData, 0x8000 + 140, 0x29 }, { Kind::editRhythm, 0x8000 + 41, 0x2A }, { Kind::upload, 0, 1 },
                          { Kind::upload, 0, 0 } } },
        { "edit-sound", { { Kind::editSound, 0x0123, 2 }, { Kind::soundChoice, 7, 0 }, { Kind::editSound, 0x0105, 0x82 },
                          { Kind::upload, 0, 1 } } },
        { "unplug-edit-plug", { { Kind::pick, 5, 0 }, { Kind::settle, 0, 0 }, { Kind::unplug, 0, 0 }, { Kind::editData, 150, 0x2B },
                                { Kind::offlineEdit, 1, 3 }, { Kind::plugIn, 0, 0 }, { Kind::editData, 151, 0x2C } } },
        { "upload-cut-by-unplug", { { Kind::hold, 0, 0 }, { Kind::editData, 152, 0x2D }, { Kind::waitForDevice, 0, 0 },
                                    { Kind::unplug, 0, 0 }, { Kind::releaseAll, 0, 0 }, { Kind::plugIn, 0, 0 } } },
        { "goodbye-reconnect", { { Kind::editData, 153, 0x2E }, { Kind::goodbye, 0, 0 }, { Kind::settle, 0, 0 }, { Kind::editData, 154, 0x2F },
                                 { Kind::reconnect, 0, 0 }, { Kind::editRhythm, 42, 0x30 } } },
        { "offline-edit-picked", { { Kind::pick, 6, 0 }, { Kind::settle, 0, 0 }, { Kind::pick, 7, 0 }, { Kind::settle, 0, 0 },
                                   { Kind::unplug, 0, 0 }, { Kind::offlineEdit, 1, 9 }, { Kind::offlineEdit, 1, 10 }, { Kind::plugIn, 0, 0 },
                                   { Kind::settle, 0, 0 }, { Kind::pick, 6, 0 } } },
        { "quit-pending", { { Kind::hold, 0, 0 }, { Kind::editData, 155, 0x31 }, { Kind::editSettings, 40, 0x32 }, { Kind::quit, 0, 0 } } },
        { "quit-clean", { { Kind::editData, 156, 0x33 }, { Kind::settle, 0, 0 }, { Kind::quit, 0, 0 } } },
    };
    for (auto& input : several)
    {
        FuzzInputWriter w (FuzzTarget::several, 0);
        for (auto& step : input.steps)
            w.step (step.kind, step.a, step.b);
        out.write (juce::String ("seed-several-") + input.name, w.bytes());
    }

    std::printf ("%d corpus files written to %s\n", out.files, out.folder.getFullPathName().toRawUTF8());
    return 0;
}
