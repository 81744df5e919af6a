#pragma once

#include <atomic>
#include <cstdint>

enum class ConnectionState : int
{
    Idle = 0,                  // no device found, or its ports vanished or were replaced
    Connecting = 1,            // an attempt runs; the port scan is paused
    Connected = 2,             // the handshake and the first downloads succeeded
    DisconnectedByDevice = 3,  // the device said goodbye; no scan for the rest of the run
    ConnectFailed = 4,         // the last attempt failed, or the device stopped answering; tried again at the next scan
};

// The connection fields of the device object. The message thread, the MIDI input thread and
// the device object's own threads all read and write them, hence the atomics. The ports live in the device object
// behind their own lock.
struct DeviceState
{
    std::atomic<ConnectionState> connectionState { ConnectionState::Idle };
    std::atomic<uint16_t> currentPattern { 0 };   // 0 to 383
    std::atomic<bool> stopping { false };          // set once, when the device object goes away
};
