// Simulated keyboard mode: the keyboard emulator as the HID transport of the
// process-wide device link, with a type-201 keyboard attached.
#pragma once

#include <memory>

#include "sim/EmulatedKeyboard.h"
#include "sim/EmulatorTransport.h"

namespace keltrane {

struct Simulation {
  std::shared_ptr<sim::EmulatorTransport> bus;      // plug and unplug keyboards here
  std::shared_ptr<sim::EmulatedKeyboard> keyboard;  // the attached K7 Pro (wired)
};

// Installs the emulator as the transport of DeviceLink::Instance() and plugs in a
// "Keltrane K7 Pro" on its wired identity (vendor 0x1209, product 0x0001). Call it
// before the device worker starts. The catalogue still decides which ids are
// accepted. Never fails.
Simulation InstallSimulation();

}  // namespace keltrane
