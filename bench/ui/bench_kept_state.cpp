// The keyboard plugged in again while the main window runs on the simulated keyboard: the time from the hot-plug
// notice to the last report of the stored lighting written again (the emulator forgets what the host set when it
// loses power). Needs DISPLAY (an Xvfb will do). Optional argument: the number of re-plugs (default 20).
#include <lumoui/Headless.h>
#include <lumoui/LumoUI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "WindowBench.h"
#include "device/TaskCodes.h"
#include "host/HotPlug.h"
#include "ui/KeyboardDlg.h"

using namespace LumoUI;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kInterfaceName = "HID#VID_1209&PID_0001&MI_01#HIDRAW7";

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::optional<bench_ui::WindowBench> started = bench_ui::StartWindowBench("kept-state");
  if (!started) return 1;
  keltrane::Simulation& sim = started->sim;
  int status = 0;
  {
    int lightingWrites = 0;
    keltrane::ui::KeyboardDlgOptions options;
    options.services.checkForUpdates = false;  // tests stay off the network
    options.services.simulate = true;
    options.installDriver = false;
    options.useTray = false;
    options.services.useSleepMonitor = false;
    options.services.onTaskPushed = [&](int code) { lightingWrites += code == keltrane::task::kWriteLighting; };
    keltrane::ui::KeyboardDlg window(options);
    if (!window.Open() || !Headless::PumpUntil([&] { return window.Connected() && window.InKeyboardView(); }, 10000)) {
      std::printf("the main window did not show the simulated keyboard\n");
      return 1;
    }
    auto idle = [&] { return window.Session().Worker().PendingTasks() == 0 && !window.Wait().IsOpen(); };
    Headless::PumpUntil(idle, 5000);
    Headless::PumpFor(300);

    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
      sim.bus->Unplug(sim.keyboard);
      window.Session().OnDeviceChange(keltrane::host::kDeviceChangeMessage, keltrane::host::kDeviceRemoveComplete,
                                      kInterfaceName);
      Headless::PumpUntil([&] { return !window.Connected() && idle(); }, 5000);
      // The restore writes at most once a second: keep the re-plugs further apart than that.
      Headless::PumpFor(1100);
      sim.bus->Plug(sim.keyboard);
      sim.keyboard->ClearReports();
      const int writesBefore = lightingWrites;
      const Clock::time_point notice = Clock::now();
      window.Session().OnDeviceChange(keltrane::host::kDeviceChangeMessage, keltrane::host::kDeviceArrival,
                                      kInterfaceName);
      if (!Headless::PumpUntil([&] { return lightingWrites > writesBefore && idle(); }, 5000)) {
        std::printf("run %d: the lighting was not written again\n", run);
        status = 1;
        break;
      }
      Headless::PumpFor(100);
      const auto reports = sim.keyboard->Reports();
      if (reports.empty()) {
        std::printf("run %d: no report reached the keyboard\n", run);
        status = 1;
        break;
      }
      latencies.push_back(std::chrono::duration<double, std::milli>(reports.back().time - notice).count());
    }
    if (!latencies.empty())
      std::printf(
          "re-plug: hot-plug notice to the last lighting report over %zu runs: median %.1f ms, p90 %.1f ms, "
          "worst %.1f ms (goal: at most 1000 ms)\n",
          latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.9),
          *std::max_element(latencies.begin(), latencies.end()));
    window.DestroyWindow();
  }
  std::filesystem::remove_all(started->root);
  return status;
}
