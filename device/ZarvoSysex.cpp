/*
 * Builds the protocol's command and reply bodies and defines the fixed bodies used as requests and
 * reply templates. command() puts manufacturerId 00 70 63 and the command byte in front of the
 * given bytes; respondence() builds the generic reply.
 */
#include "ZarvoSysex.h"

namespace ZarvoSysex
{
// Example: command (ringSettingsRequest, { 0x00 }) yields 7D 00 70 63 15 00, six bytes.
SysexBody command (uint8_t commandByte, std::initializer_list<uint8_t> rest)
{
    SysexBody body;
    body.reserve (5 + rest.size());
    for (auto b : { manufacturerId, (uint8_t) 0x00, (uint8_t) 0x70, (uint8_t) 0x63, commandByte })
        body.push_back (b);
    for (auto b : rest)
        body.push_back (b);
    return body;
}

SysexBody respondence (uint8_t status) { return { manufacturerId, 0x00, 0x70, 0x00, status }; }

// 0x7E opens a MIDI universal non-real-time message, in which 06 01 is the general identity
// request and 06 02 its reply.
const SysexBody identityRequest { 0x7E, 0x00, 0x06, 0x01 };
const SysexBody identityReply { 0x7E, 0x00, 0x06, 0x02, manufacturerId, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
// These are initialised dynamically, in order within this file. Code in other files must not read
// them during its own static initialisation, because the order between files is not fixed.
const SysexBody sysexConnect = command (connect);
const SysexBody sysexDisconnect = command (disconnect);
const SysexBody sysexRingSettingsRequest = command (ringSettingsRequest, { 0x00 });
const SysexBody sysexRingSettingsData = command (ringSettingsData, { 0x00, 0x00, 0x00 });
const SysexBody sysexUploadDone = command (uploadDone);
const SysexBody sysexDataEnd = command (dataEnd);
const SysexBody sysexDataChunk = command (dataChunk);
// respondence (0) gives 7D 00 70 00 00, with the status byte at statusIndex 4.
const SysexBody sysexRespondence = respondence (0);
const SysexBody sysexPosition = command (position, { 0x00, 0x00 });
const SysexBody sysexSelectInstrument = command (selectInstrument, { 0x00 });
const SysexBody sysexCurrentPattern = command (currentPattern, { 0x00, 0x00 });
const SysexBody sysexPatternListRequest = command (patternListRequest);
const SysexBody sysexAudioFileListRequest = command (audioFileListRequest);
const SysexBody sysexUpdateActiveAudioList = command (updateActiveAudioList);
const SysexBody sysexActiveAudioFileListRequest = command (activeAudioFileListRequest);
const SysexBody sysexRequestEffects = command (requestEffects, { 0x00 });
const SysexBody sysexEffectsReply = command (effectsReply, { 0x00 });
const SysexBody sysexRecvTransport = command (transport, { 0x00 });
} // namespace ZarvoSysex
