// Simulated keyboard mode.
#include "sim/Simulation.h"

#include "device/DeviceLink.h"

namespace keltrane {

Simulation InstallSimulation() {
  Simulation s;
  s.bus = std::make_shared<sim::EmulatorTransport>();
  sim::KeyboardIdentity id;
  id.vendorId = 0x1209;
  id.productId = 0x0001;
  id.product = "Keltrane K7 Pro";
  s.keyboard = std::make_shared<sim::EmulatedKeyboard>(id);
  s.bus->Plug(s.keyboard);
  DeviceLink::Instance().SetTransport(s.bus);
  return s;
}

}  // namespace keltrane
