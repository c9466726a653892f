// The keltrane executable. The only option is --simulate: the keyboard emulator
// stands in for the HID bus, with a K7 Pro attached. Other arguments are ignored.
#include "app/Startup.h"
#include "sim/Simulation.h"

#include <cstring>
#include <optional>

int main(int argc, char** argv) {
  std::optional<keltrane::Simulation> simulation;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--simulate") == 0 && !simulation) simulation = keltrane::InstallSimulation();
  return keltrane::RunProgram(argc, argv, keltrane::RunPlaceholderWindow);
}
