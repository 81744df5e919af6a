#pragma once

#include <cstdint>
#include <vector>

// The system-exclusive vocabulary of the device. Bodies are stored without F0 and F7.
// Numbers wider than 7 bits travel as 7-bit groups, lowest first.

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
SysexBody command (uint8_t commandByte, std::initializer_list<uint8_t> rest = {});

// Byte index of the status in a generic reply, manufacturerId 00 70 00 <status>.
constexpr int statusIndex = 4;
// The status the device answers when it cannot take a request now.
constexpr uint8_t statusBusy = 126;
constexpr uint8_t statusIllegalDataSize = 7;

// The generic reply manufacturerId 00 70 00 <status>.
SysexBody respondence (uint8_t status = 0);

extern const SysexBody identityRequest;       // 7E 00 06 01
extern const SysexBody identityReply;         // 7E 00 06 02 manufacturerId 70 00 00 00 v v v v
extern const SysexBody sysexConnect;
extern const SysexBody sysexDisconnect;
extern const SysexBody sysexRingSettingsRequest;
extern const SysexBody sysexRingSettingsData;
extern const SysexBody sysexUploadDone;
extern const SysexBody sysexDataEnd;
extern const SysexBody sysexDataChunk;
extern const SysexBody sysexRespondence;
extern const SysexBody sysexPosition;
extern const SysexBody sysexSelectInstrument;
extern const SysexBody sysexCurrentPattern;
extern const SysexBody sysexPatternListRequest;
extern const SysexBody sysexAudioFileListRequest;
extern const SysexBody sysexUpdateActiveAudioList;
extern const SysexBody sysexActiveAudioFileListRequest;
extern const SysexBody sysexRequestEffects;
extern const SysexBody sysexEffectsReply;
extern const SysexBody sysexRecvTransport;
} // namespace ZarvoSysex
