// The keltrane executable. The only option is --simulate: the keyboard emulator
// stands in for the HID bus, with a K7 Pro attached. Other arguments are ignored.
#include <cstring>
#include <memory>
#include <optional>

#include "app/Startup.h"
#include "device/DeviceLink.h"
#include "device/HidapiTransport.h"
#include "host/HotPlugTransport.h"
#include "sim/Simulation.h"

int main(int argc, char** argv) {
  std::optional<keltrane::Simulation> simulation;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--simulate") == 0 && !simulation) simulation = keltrane::InstallSimulation();
  if (!simulation) {
    // hidapi leaves the interface number of devices without a USB parent at -1; the
    // wrapper reads it from the kernel's physical path so the light channel is found.
    keltrane::DeviceLink::Instance().SetTransport(
        std::make_shared<keltrane::host::HidrawInterfaceTransport>(std::make_unique<keltrane::HidapiTransport>()));
  }
  return keltrane::RunProgram(argc, argv, keltrane::RunPlaceholderWindow);
}
