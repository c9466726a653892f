// Shared start of the window benchmarks on the X server: private folders, the toolkit on GTK with the shipped data,
// and the keyboard emulator as the HID bus with its keyboard plugged in.
#pragma once

#include <lumoui/LumoUI.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "TestPaths.h"
#include "app/AppState.h"
#include "platform/Paths.h"
#include "sim/Simulation.h"

namespace bench_ui {

struct WindowBench {
  keltrane::Simulation sim;
  std::filesystem::path root;  // the private folders; the bench removes them at its end
};

// Sets everything up for a bench named `name`; nullopt, after a line on standard output, when there is no display.
// The private folders keep the bench away from the user's data.
inline std::optional<WindowBench> StartWindowBench(const char* name) {
  using namespace LumoUI;
  if (!std::getenv("DISPLAY")) {
    std::printf("DISPLAY is not set: start Xvfb and set DISPLAY\n");
    return std::nullopt;
  }
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     (std::string("keltrane-bench-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "config");
  std::filesystem::create_directories(root / "data");
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  const std::string data = std::string(KELTRANE_DATA_DIR) + "/";
  keltrane::platform::SetModuleFolderForTesting(data);
  keltrane::SetDeviceName("Keltrane");
  if (!Manager::SetBackend(BackendKind::Gtk)) {
    std::printf("GTK cannot open the display\n");
    return std::nullopt;
  }
  Manager::SetResourcePath(data);
  Manager::InitGdiplus();
  keltrane::Simulation sim = keltrane::InstallSimulation();
  sim.bus->Plug(sim.keyboard);
  return WindowBench{std::move(sim), root};
}

}  // namespace bench_ui
