#pragma once

#include "VirtualMidiBus.h"
#include "ZarvoEmulator.h"

// The emulated device that this test program's device object is plugged into, for its whole run.
ZarvoEmulator& emulatedDevice();
