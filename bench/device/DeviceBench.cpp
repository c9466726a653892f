// Figures of the keyboard link against the emulator: pacing of every named pause,
// the set-B macro write, host-driven colour frames, and the idle worker's CPU use.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "device/DeviceWorker.h"
#include "device/KeyboardOperations.h"
#include "tests/device/FakeKeyboard.h"
#include "tests/device/SimRig.h"

using namespace keltrane;
using namespace keltrane::testing;
using namespace std::chrono_literals;

namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void PrintGaps(const char* name, double specified, const std::vector<double>& gaps) {
  std::vector<double> over;
  for (double g : gaps) over.push_back(g - specified);
  std::printf("%-34s n=%4zu  min %+7.3f  p50 %+7.3f  p99 %+7.3f  max %+7.3f ms over %g ms\n", name, gaps.size(),
              *std::min_element(over.begin(), over.end()), Percentile(over, 50), Percentile(over, 99),
              *std::max_element(over.begin(), over.end()), specified);
}

std::vector<double> Gaps(const std::vector<sim::RecordedReport>& r, std::size_t from = 1) {
  std::vector<double> g;
  for (std::size_t i = from; i < r.size(); ++i) g.push_back(GapMs(r[i - 1], r[i]));
  return g;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0);
}

struct Ops {
  SimRig rig;
  std::shared_ptr<sim::EmulatedKeyboard> kbd;
  FakeKeyboardData data;
  FakeHost host;
  KeyboardOperations ops{rig.link, data, host, host, host};
  Ops(sim::KeyboardIdentity id, int type) {
    kbd = rig.Plug(std::move(id));
    rig.Open(type);
    host.type = type;
    host.kind = 0;
  }
};

void Pacing() {
  std::printf("== Pacing (gap between reports minus the specified pause)\n");
  {
    Ops o(K7Wired(), 201);
    for (int i = 0; i < 200; ++i) o.rig.link.SendFeature(protoB::EncodeVersionRequest());
    PrintGaps("feature report (SendFeature)", 16, Gaps(Writes(*o.kbd)));
  }
  {
    Ops o(K3Wired(), 150);
    std::vector<double> keyMap, colour, macro;
    for (int i = 0; i < 30; ++i) o.data.Map(0x04 + i, 2, 0x29);
    for (int round = 0; round < 25; ++round) {
      o.kbd->ClearReports();
      o.ops.WriteKeyAssignments();  // 20 ms, then four key-map packets 10 ms apart
      auto w = Writes(*o.kbd);
      auto g = Gaps(w);
      keyMap.insert(keyMap.end(), g.begin(), g.end());
      o.kbd->ClearReports();
      o.ops.WriteCustomColours();
      g = Gaps(Writes(*o.kbd));
      colour.insert(colour.end(), g.begin(), g.end());
    }
    PrintGaps("key-map packet (set A)", 10, keyMap);
    PrintGaps("colour table packet (set A)", 1, colour);
    o.data.mappings.clear();
    o.data.Macro(1, 1, 100);  // 200 steps: 11 packets
    o.data.Map(0x04, 3, 1);
    o.kbd->ClearReports();
    o.ops.WriteKeyAssignments();
    auto w = Writes(*o.kbd);
    for (std::size_t i = 1; i < w.size() && w[i].bytes[1] == 0x8E; ++i) macro.push_back(GapMs(w[i - 1], w[i]));
    PrintGaps("macro packet (set A)", 100, macro);
  }
  {
    Ops o(K7Wired(), 201);
    std::vector<double> gaps, totals;
    auto image = protoB::BuildMacroImage(1, 0x04, 1, protoB::ShortcutSteps(2));
    auto reports = protoB::EncodeMacroSlotReports(image);
    for (int round = 0; round < 20; ++round) {
      o.kbd->ClearReports();
      auto start = std::chrono::steady_clock::now();
      for (const auto& r : reports) o.rig.link.SendFeature(r);
      totals.push_back(Ms(std::chrono::steady_clock::now() - start));
      auto g = Gaps(Writes(*o.kbd));
      gaps.insert(gaps.end(), g.begin(), g.end());
    }
    PrintGaps("macro image report (set B)", 16, gaps);
    std::printf("set-B macro write, 28 reports:     min %.2f  p50 %.2f  max %.2f ms (design 448..470)\n",
                *std::min_element(totals.begin(), totals.end()), Percentile(totals, 50),
                *std::max_element(totals.begin(), totals.end()));
  }
  {
    Ops o(K7Wired(), 201);  // fresh keyboard: no slot to clear first
    o.data.Map(0x04, 7, 2);
    auto start = std::chrono::steady_clock::now();
    o.ops.WriteKeyAssignments();
    std::printf("set-B whole layer, one shortcut:   %.2f ms (slot table read 4x16, 16, 28x16)\n",
                Ms(std::chrono::steady_clock::now() - start));
  }
}

void ColourFrames() {
  std::printf("== Host-driven colour frames (set A, six packets 1 ms apart)\n");
  Ops o(K3Wired(), 150);
  o.host.liveColour = 0x00FF8040;
  std::vector<double> frame, spread;
  for (int i = 0; i < 300; ++i) {
    o.kbd->ClearReports();
    auto start = std::chrono::steady_clock::now();
    o.ops.LiveLightingFrame(0x200);
    frame.push_back(Ms(std::chrono::steady_clock::now() - start));
    auto w = Writes(*o.kbd);
    std::size_t first = w.size() - 6;
    spread.push_back(GapMs(w[first], w.back()));
  }
  std::printf("frame call (pauses + 6 writes):    p50 %.3f  p99 %.3f  max %.3f ms (limit 8)\n", Percentile(frame, 50),
              Percentile(frame, 99), *std::max_element(frame.begin(), frame.end()));
  std::printf("first to last packet:              p50 %.3f  p99 %.3f  max %.3f ms\n", Percentile(spread, 50),
              Percentile(spread, 99), *std::max_element(spread.begin(), spread.end()));
}

// The worker host for the live-lighting and idle figures.
class BenchWindow : public WorkerHost, public TaskHandlers, public DetectionHost {
 public:
  std::atomic<int> page{0};
  std::atomic<int> lightFlags{0};
  std::atomic<double> cpuAtStart{-1};
  std::atomic<double> cpuNow{0};
  std::atomic<bool> sample{false};
  bool DeviceConnected() override {
    if (sample) {
      double now = ThreadCpuMs();
      if (cpuAtStart < 0) cpuAtStart = now;
      cpuNow = now;
    }
    return true;
  }
  bool KeyboardPresent() override { return true; }
  bool WindowVisible() override { return true; }
  int DeviceType() override { return 150; }
  int PageIndex() override { return page; }
  int LightFlags() override { return lightFlags; }
  void EnableWindow(bool) override {}
  void CloseBusyDialog() override {}
  void StartVisualizer() override {}
  void CheckSoftwareVersion() override {}
  void CheckFirmwareVersion() override {}
  void DownloadSoftware() override {}
  void DownloadFirmwareTool() override {}
  void StartFirmwareTool() override {}
  void PlayMacro(int) override {}
  void SetKeyboardPresent(bool) override {}
  void SetDeviceConnected(bool) override {}
  std::vector<ConnectionCandidate> ConnectionEntries() override { return {}; }
  void MarkEntryPresent(std::size_t) override {}
  void ResetAllDeviceStates() override {}
  void SetDeviceState(int, int) override {}
  void SetConnectionKind(int) override {}
  void ShowConnected() override {}
  void ShowNoDevice() override {}
  void QueueTask(int) override {}
};

void WorkerFigures() {
  std::printf("== Worker\n");
  Ops o(K3Wired(), 150);
  o.host.liveColour = 0x00FF8040;
  BenchWindow window;
  DeviceWorker worker(o.rig.link, window, window, o.ops, window);
  window.page = DeviceWorker::kLightingPage;
  window.lightFlags = 0x200;
  worker.Start();
  std::this_thread::sleep_for(200ms);
  int before = o.kbd->State().framesShown;
  std::this_thread::sleep_for(3s);
  int frames = o.kbd->State().framesShown - before;
  std::printf("live lighting on the worker's pass: %.1f frames/s\n", frames / 3.0);
  worker.Stop();
  worker.Join();

  // Frames sent back to back from another thread while the worker keeps its pass
  // (with its own lighting tasks) going.
  window.page = 0;
  window.lightFlags = 0;
  LightSetting s;
  s.mode = 2;
  o.data.lights[2] = s;
  o.host.lightMode = 2;
  worker.Start();
  std::atomic<bool> stop{false};
  std::thread tasks([&] {
    while (!stop) {
      worker.QueueTask(7);
      std::this_thread::sleep_for(200ms);
    }
  });
  KeyboardOperations direct{o.rig.link, o.data, o.host, o.host, o.host};
  auto start = std::chrono::steady_clock::now();
  int sent = 0;
  while (std::chrono::steady_clock::now() - start < 3s) {
    direct.LiveLightingFrame(0x200);
    ++sent;
  }
  stop = true;
  tasks.join();
  std::printf("back-to-back frames beside the pass: %.1f frames/s\n", sent / Ms(std::chrono::steady_clock::now() - start) * 1000.0);
  worker.Stop();
  worker.Join();

  // Idle: keyboard attached, nothing queued, not on the lighting page.
  worker.Start();
  std::this_thread::sleep_for(300ms);
  window.sample = true;
  double processStart = ProcessCpuMs();
  auto wallStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(10s);
  double wall = Ms(std::chrono::steady_clock::now() - wallStart);
  double process = ProcessCpuMs() - processStart;
  double thread = window.cpuNow - window.cpuAtStart;
  worker.Stop();
  worker.Join();
  std::printf("idle worker thread CPU:            %.3f %% of one core (%.1f ms in %.0f ms)\n", thread / wall * 100.0,
              thread, wall);
  std::printf("idle process CPU (getrusage):      %.3f %% of one core\n", process / wall * 100.0);
}

}  // namespace

int main() {
  Pacing();
  ColourFrames();
  WorkerFigures();
  return 0;
}
