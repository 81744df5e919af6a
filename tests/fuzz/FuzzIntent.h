#pragma once

#include "ZarvoEmulatorCore.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// What the user meant in one input of the target `several`: every byte an edit wrote (an edit
// the object took: one it refused, or that changed no byte, is none), with the last value
// written and when. At rest the device must hold that value, unless something that
// the model knows of excuses it:
// - the device changed the byte on its own side after the edit was made (a step note's event, a
//   sound choice, its own user's selection, an edit of its user while no editor was connected):
//   the emulated device numbers what it did, and each edit keeps the number reached when it was
//   made;
// - the error list named the edit as not taken ("Edit not taken by the device: pattern N, data
//   part bytes a-b", "... pad and MIDI settings, bytes a"); such a text stays in the list until
//   the user has seen it, whatever the connection does;
// - a quit listed the part and bytes among those that did not reach the device;
// - for the selection byte: the device's user and the window selected in the same pattern with
//   no rest between (the two crossed and have no order); a selection the device refused or left
//   unanswered (the error list says so); a selection whose connection ended after it (a
//   selection needs a connection and does not wait for the next); a selection that the device
//   took in another pattern, its user's switch of pattern having crossed it on the wire.
class FuzzIntent
{
public:
    enum class Block : uint8_t { data, rhythm, settings };

    struct Edit
    {
        Block block = Block::data;
        int pattern = -1;          // -1 for the settings block
        size_t offset = 0;         // within the part
        uint8_t value = 0;
        uint64_t order = 0;
        uint64_t deviceMark = 0;   // the emulated device's events numbered below this came before
        int span = 0;              // rests between steps split an input into spans
        bool bySelection = false;  // a selection call, not an edit of the record
        uint64_t connectionEndsBefore = 0;
    };

    void clear();
    void edit (Block block, int pattern, size_t offset, uint8_t value, uint64_t deviceMark, bool bySelection = false);
    // A selection of the window that is no intent (it may or may not have gone out): made while
    // not connected, or while a report moved the pattern it was for. Where it went out, it
    // replaced what the window selected there before.
    void windowSelected (int pattern, uint8_t value)
    {
        windowSelections.push_back ({ pattern, span });
        untracked.push_back ({ pattern, value, orders });
    }
    void deviceUserSelected (int pattern) { deviceSelections.push_back ({ pattern, span }); }
    void deviceUserSwitchedTo (int pattern) { switchedTo.push_back (pattern); }
    void rest() { ++span; }
    void connectionEnded() { ++connectionEnds; }
    // The device's user changed bytes while no editor was connected: as an event of the device.
    void deviceEditedOffline (int pattern, size_t recordOffset);
    void addErrors (const std::vector<std::string>& texts);
    void setQuitLines (std::vector<std::string> lines) { quitLines = std::move (lines); }

    bool hasEdits() const noexcept { return ! last.empty(); }
    size_t editCount() const noexcept { return last.size(); }
    // The selections of both users crossed in this pattern: the selection byte has no order there.
    bool selectionsCrossed (int pattern) const;

    // Checks every edited byte against what the device holds (deviceByte) and the emulated
    // device's events; returns one line for each that is lost without an excuse.
    template <class DeviceByte>
    std::vector<std::string> lostEdits (DeviceByte deviceByte, const std::vector<ZarvoEmulatorCore::Event>& events) const
    {
        std::vector<std::string> lost;
        for (auto& [key, e] : last)
        {
            const int held = deviceByte (e.block, e.pattern, e.offset);
            if (held == (int) e.value || excused (e, held, events))
                continue;
            lost.push_back (describe (e, held));
        }
        return lost;
    }

    const std::vector<std::string>& errors() const noexcept { return errorTexts; }

private:
    bool excused (const Edit& e, int held, const std::vector<ZarvoEmulatorCore::Event>& events) const;
    bool namedByError (const Edit& e) const;
    bool namedByQuit (const Edit& e) const;
    static bool errorSays (const std::vector<std::string>& texts, const std::string& start);
    std::string describe (const Edit& e, int held) const;

    std::map<std::tuple<int, int, size_t>, Edit> last;
    uint64_t orders = 0;
    int span = 0;
    uint64_t connectionEnds = 0;
    std::vector<std::pair<int, int>> windowSelections, deviceSelections;   // pattern, span
    std::vector<int> switchedTo;
    struct OfflineWrite
    {
        int pattern;
        size_t offset;
        uint64_t afterOrder;   // came after the edits numbered up to this
    };
    std::vector<OfflineWrite> offline;
    struct UntrackedSelection
    {
        int pattern;
        uint8_t value;
        uint64_t afterOrder;   // came after the edits numbered up to this
    };
    std::vector<UntrackedSelection> untracked;
    std::vector<std::string> errorTexts, quitLines;
};
