// Macro playback timing at the virtual device's output: how far each step's
// report lands after the delay of the step before it, p50, p99 and max, for
// several delays, on a realtime thread where the system grants one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/KeyActions.h"
#include "platform/Realtime.h"
#include "store/ProfileStore.h"

namespace {

using Clock = std::chrono::steady_clock;
using keltrane::host::VHidevReport;

// Notes when each keyboard report is written.
class TimedOutput : public keltrane::host::VirtualInputOutput {
 public:
  bool Open(int*) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  bool WriteReport(const VHidevReport& report) override {
    std::lock_guard<std::mutex> hold(lock);
    if (report[1] == keltrane::host::kVHidevKeyboardPart) written.push_back(Clock::now());
    return true;
  }
  std::mutex lock;
  std::vector<Clock::time_point> written;
};

}  // namespace

int main() {
  using namespace keltrane;
  std::printf("player: %s\n", platform::Describe(platform::RaiseCurrentThread("bench player")).c_str());
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("macro-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  int status = 0;
  {
    ProfileStore store;
    if (!store.OpenOrCreate((dir / "model.db").string())) {
      std::printf("cannot open the store\n");
      return 1;
    }
    constexpr int kSteps = 400;
    for (const int delay : {5, 10, 25}) {
      MacroRecord macro;
      macro.name = "bench";
      macro.playTimes = 1;
      const int id = store.AddMacro(macro);
      std::vector<MacroStep> steps;
      for (int i = 0; i < kSteps; ++i) {
        MacroStep step;
        step.macroId = id;
        step.recordIndex = i;
        step.type = i % 2 == 0 ? kStepTypeKeyPressed : kStepTypeKeyReleased;
        step.value = 'A' + (i / 2) % 26;
        step.delayTime = delay;
        steps.push_back(step);
      }
      store.AddMacroSteps(steps);

      auto output = std::make_unique<TimedOutput>();
      TimedOutput* timed = output.get();
      std::vector<std::unique_ptr<host::VirtualInputOutput>> outputs;
      outputs.push_back(std::move(output));
      host::VHidev device(std::move(outputs), [](const std::string&) {});
      host::SoftwareKeyActions actions(device, {}, {}, nullptr);
      if (!actions.PlayMacro(store, id)) {
        std::printf("playback failed\n");
        status = 1;
        continue;
      }
      // The first keyboard report is the release before playback; the step
      // reports follow, then the release after the repetition.
      std::vector<double> lateMicros;
      const auto& w = timed->written;
      for (std::size_t i = 2; i + 1 < w.size() && i <= static_cast<std::size_t>(kSteps); ++i) {
        const double gap = std::chrono::duration<double, std::micro>(w[i] - w[i - 1]).count();
        lateMicros.push_back(gap - delay * 1000.0);
      }
      std::sort(lateMicros.begin(), lateMicros.end());
      const double p99 = lateMicros[lateMicros.size() * 99 / 100];
      std::printf("delay %3d ms  steps %4zu  late p50 %8.1f us  p99 %8.1f us  max %8.1f us  %s\n", delay,
                  lateMicros.size(), lateMicros[lateMicros.size() / 2], p99, lateMicros.back(),
                  p99 <= 1000.0 ? "within +1 ms" : "OVER +1 ms");
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
