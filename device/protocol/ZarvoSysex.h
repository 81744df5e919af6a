#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// The system-exclusive vocabulary of the device. Bodies are stored without F0 and F7.
// Numbers wider than 7 bits travel as 7-bit groups, lowest first.
// The templates are inline variables so that they are ready before any static that uses them.

using SysexBody = std::vector<uint8_t>;

// The device's one-byte MIDI manufacturer identifier: 0x7D, the value MIDI sets aside for
// non-commercial use. Every command and reply of the protocol starts with it.
constexpr uint8_t manufacturerId = 0x7D;

// The name under which the device's ports appear, among the outputs and the inputs alike.
constexpr const char* devicePortName = "ZV-70";

namespace ZarvoSysex
{
// Command bytes, after manufacturerId 00 70 63.
enum Command : uint8_t
{
    patternRequest = 0x00,
    patternUpload = 0x01,
    audioFileListRequest = 0x02,
    uploadDone = 0x03,
    patternListRequest = 0x04,
    copyInstrument = 0x05,
    swapInstruments = 0x06,
    eraseInstrument = 0x07,
    copyPattern = 0x08,
    erasePattern = 0x09,
    renamePattern = 0x0A,
    activeAudioFileListRequest = 0x0B,
    updateActiveAudioList = 0x0C,
    stepNote = 0x10,
    note = 0x11,
    selectInstrument = 0x12,
    position = 0x13,
    transport = 0x14,
    ringSettingsRequest = 0x15,
    ringSettingsData = 0x16,
    connect = 0x18,
    disconnect = 0x19,
    setOscillator = 0x1B,
    currentPattern = 0x1D,
    requestEffects = 0x1E,
    effectsReply = 0x1F,
    dataChunk = 0x20,
    dataEnd = 0x21,
};

// manufacturerId 00 70 63 <command> followed by the given bytes.
inline SysexBody command (uint8_t commandByte, std::initializer_list<uint8_t> rest = {})
{
    SysexBody body;
    body.reserve (5 + rest.size());
    for (auto b : { manufacturerId, (uint8_t) 0x00, (uint8_t) 0x70, (uint8_t) 0x63, commandByte })
        body.push_back (b);
    for (auto b : rest)
        body.push_back (b);
    return body;
}

// Byte index of the status in a generic reply, manufacturerId 00 70 00 <status>.
constexpr int statusIndex = 4;
// The status the device answers when it cannot take a request now.
constexpr uint8_t statusBusy = 126;
constexpr uint8_t statusIllegalDataSize = 7;

// The generic reply manufacturerId 00 70 00 <status>.
inline SysexBody respondence (uint8_t status = 0) { return { manufacturerId, 0x00, 0x70, 0x00, status }; }

inline const SysexBody identityRequest { 0x7E, 0x00, 0x06, 0x01 };       // 7E 00 06 01
inline const SysexBody identityReply { 0x7E, 0x00, 0x06, 0x02, manufacturerId, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };         // 7E 00 06 02 manufacturerId 70 00 00 00 v v v v
inline const SysexBody sysexConnect = command (connect);
inline const SysexBody sysexDisconnect = command (disconnect);
inline const SysexBody sysexRingSettingsRequest = command (ringSettingsRequest, { 0x00 });
inline const SysexBody sysexRingSettingsData = command (ringSettingsData, { 0x00, 0x00, 0x00 });
inline const SysexBody sysexUploadDone = command (uploadDone);
inline const SysexBody sysexDataEnd = command (dataEnd);
inline const SysexBody sysexDataChunk = command (dataChunk);
inline const SysexBody sysexRespondence = respondence (0);
inline const SysexBody sysexPosition = command (position, { 0x00, 0x00 });
inline const SysexBody sysexSelectInstrument = command (selectInstrument, { 0x00 });
inline const SysexBody sysexCurrentPattern = command (currentPattern, { 0x00, 0x00 });
inline const SysexBody sysexPatternListRequest = command (patternListRequest);
inline const SysexBody sysexAudioFileListRequest = command (audioFileListRequest);
inline const SysexBody sysexUpdateActiveAudioList = command (updateActiveAudioList);
inline const SysexBody sysexActiveAudioFileListRequest = command (activeAudioFileListRequest);
inline const SysexBody sysexRequestEffects = command (requestEffects, { 0x00 });
inline const SysexBody sysexEffectsReply = command (effectsReply, { 0x00 });
inline const SysexBody sysexRecvTransport = command (transport, { 0x00 });
} // namespace ZarvoSysex
