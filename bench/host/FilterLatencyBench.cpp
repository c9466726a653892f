// Added latency of a remapped key inside the engine: from a key event read off
// the keyboard to the virtual device's report written, p50 and p99, on a quiet
// machine and with every core kept busy.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "host/HidUsbFilter.h"
#include "host/VHidev.h"
#include "platform/Realtime.h"

namespace {

using Clock = std::chrono::steady_clock;
using keltrane::host::VHidevReport;

// Notes when each report is written.
class TimedOutput : public keltrane::host::VirtualInputOutput {
 public:
  bool Open(int*) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  bool WriteReport(const VHidevReport&) override {
    std::lock_guard<std::mutex> hold(lock);
    written.push_back(Clock::now());
    return true;
  }
  std::mutex lock;
  std::vector<Clock::time_point> written;
};

// The program's observer in short: a reported key presses or releases its usage.
struct KeyPresser {
  keltrane::host::VHidev* device;
  int OnKey(std::uint8_t, std::uint16_t keyCode, int pressed) {
    device->SetKey(keyCode, pressed != 0);
    return 0;
  }
};

void Measure(const char* label, int events) {
  auto timed = std::make_unique<TimedOutput>();
  TimedOutput* output = timed.get();
  std::vector<std::unique_ptr<keltrane::host::VirtualInputOutput>> outputs;
  outputs.push_back(std::move(timed));
  keltrane::host::VHidev device(std::move(outputs), nullptr);
  device.FindVirtualDevice();
  keltrane::host::KeyFilterCore core([](int code) { return code; });
  core.SetAvailable(true);
  keltrane::host::HidUsbFilter monitor(&core, nullptr, keltrane::host::TimeCriticalThreadStart("filter monitor"));
  KeyPresser presser{&device};
  monitor.AddObserver(&presser, &KeyPresser::OnKey);
  monitor.ConfigureFilter({keltrane::KeyMapping{.keyCode = KEY_A, .macroType = 2, .macroValue = 4}});

  std::vector<Clock::time_point> read;
  std::vector<keltrane::host::InputEvent> passed;
  for (int i = 0; i < events; ++i) {
    const keltrane::host::InputEvent frame[] = {{EV_KEY, KEY_A, i % 2 == 0 ? 1 : 0}, {EV_SYN, SYN_REPORT, 0}};
    read.push_back(Clock::now());
    core.Feed(0, frame, 2, &passed);
    // One key at a time, as a typist makes them.
    while (true) {
      std::lock_guard<std::mutex> hold(output->lock);
      if (output->written.size() == read.size()) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  monitor.StopMonitor();
  std::vector<double> micros;
  for (std::size_t i = 0; i < read.size(); ++i) {
    micros.push_back(std::chrono::duration<double, std::micro>(output->written[i] - read[i]).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("%-10s events %6d  p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", label, events, micros[micros.size() / 2],
              micros[micros.size() * 99 / 100], micros.back());
}

}  // namespace

int main() {
  // The reader stands for the engine's own thread, which runs time-critical too.
  std::printf("reader: %s\n",
              keltrane::platform::Describe(keltrane::platform::RaiseCurrentThread("bench reader")).c_str());
  Measure("quiet", 4000);
  std::atomic<bool> busy{true};
  std::vector<std::thread> load;
  for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
    load.emplace_back([&] {
      volatile std::uint64_t spin = 0;
      while (busy.load(std::memory_order_relaxed)) spin = spin + 1;
    });
  }
  Measure("cpu load", 4000);
  busy = false;
  for (std::thread& t : load) t.join();
  return 0;
}
