// Figures of the keyboard link against the emulator: pacing of every named pause,
// the set-B macro write, host-driven colour frames and the idle worker's CPU use,
// on a quiet machine and with every core kept busy, side by side.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceWorker.h"
#include "device/KeyboardOperations.h"
#include "platform/Realtime.h"
#include "tests/device/FakeKeyboard.h"
#include "tests/device/SimRig.h"
#include "tests/platform/FakeSchedulingCalls.h"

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
double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

std::vector<double> Gaps(const std::vector<sim::RecordedReport>& r) {
  std::vector<double> g;
  for (std::size_t i = 1; i < r.size(); ++i) g.push_back(GapMs(r[i - 1], r[i]));
  return g;
}

// Each gap minus the pause it should be.
std::vector<double> Over(std::vector<double> gaps, double specified) {
  for (double& g : gaps) g -= specified;
  return gaps;
}

void Append(std::vector<double>& to, const std::vector<double>& from) { to.insert(to.end(), from.begin(), from.end()); }

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The figures of one run.
struct Figures {
  std::string measuring;  // scheduling of the thread that runs the operations
  std::string worker;     // scheduling of the device worker
  std::vector<double> feature, keyMap, colourPacket, macroA, macroB;  // ms over the pause
  std::vector<double> macroWriteB;                                    // ms
  double wholeLayerB = 0;
  std::vector<double> frameCall, frameSpread;  // ms
  double liveFps = 0, backToBackFps = 0;
  double idleWorkerCpu = 0;  // % of one core
};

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

void Pacing(Figures& f) {
  {
    Ops o(K7Wired(), 201);
    for (int i = 0; i < 200; ++i) o.rig.link.SendFeature(protoB::EncodeVersionRequest());
    f.feature = Over(Gaps(Writes(*o.kbd)), 16);
  }
  {
    Ops o(K3Wired(), 150);
    for (int i = 0; i < 30; ++i) o.data.Map(0x04 + i, 2, 0x29);
    for (int round = 0; round < 25; ++round) {
      o.kbd->ClearReports();
      o.ops.WriteKeyAssignments();  // 20 ms, then four key-map packets 10 ms apart
      Append(f.keyMap, Over(Gaps(Writes(*o.kbd)), 10));
      o.kbd->ClearReports();
      o.ops.WriteCustomColours();
      Append(f.colourPacket, Over(Gaps(Writes(*o.kbd)), 1));
    }
    o.data.mappings.clear();
    o.data.Macro(1, 1, 100);  // 200 steps: 11 packets
    o.data.Map(0x04, 3, 1);
    o.kbd->ClearReports();
    o.ops.WriteKeyAssignments();
    auto w = Writes(*o.kbd);
    for (std::size_t i = 1; i < w.size() && w[i].bytes[1] == 0x8E; ++i) f.macroA.push_back(GapMs(w[i - 1], w[i]) - 100);
  }
  {
    Ops o(K7Wired(), 201);
    auto image = protoB::BuildMacroImage(1, 0x04, 1, protoB::ShortcutSteps(2));
    auto reports = protoB::EncodeMacroSlotReports(image);
    for (int round = 0; round < 12; ++round) {
      o.kbd->ClearReports();
      auto start = std::chrono::steady_clock::now();
      for (const auto& r : reports) o.rig.link.SendFeature(r);
      f.macroWriteB.push_back(Ms(std::chrono::steady_clock::now() - start));
      Append(f.macroB, Over(Gaps(Writes(*o.kbd)), 16));
    }
  }
  {
    Ops o(K7Wired(), 201);  // fresh keyboard: no slot to clear first
    o.data.Map(0x04, 7, 2);
    auto start = std::chrono::steady_clock::now();
    o.ops.WriteKeyAssignments();
    f.wholeLayerB = Ms(std::chrono::steady_clock::now() - start);
  }
}

void ColourFrames(Figures& f) {
  Ops o(K3Wired(), 150);
  o.host.liveColour = 0x00FF8040;
  for (int i = 0; i < 300; ++i) {
    o.kbd->ClearReports();
    auto start = std::chrono::steady_clock::now();
    o.ops.LiveLightingFrame(0x200);
    f.frameCall.push_back(Ms(std::chrono::steady_clock::now() - start));
    auto w = Writes(*o.kbd);
    if (w.size() >= 6) f.frameSpread.push_back(GapMs(w[w.size() - 6], w.back()));
  }
}

void WorkerFigures(Figures& f, platform::SchedulingCalls& calls) {
  Ops o(K3Wired(), 150);
  o.host.liveColour = 0x00FF8040;
  FakeWorkerHost window;
  std::atomic<double> cpuAtStart{-1};
  std::atomic<double> cpuNow{0};
  std::atomic<bool> sample{false};
  // The worker asks once per pass: its own CPU time then.
  window.onConnectedAsked = [&] {
    if (!sample) return;
    const double now = ThreadCpuMs();
    if (cpuAtStart < 0) cpuAtStart = now;
    cpuNow = now;
  };
  DeviceWorker worker(o.rig.link, window, window, o.ops, window);
  worker.SetTimeCritical("device worker", calls);
  window.lightPageShown = true;
  window.lightFlags = 0x200;
  worker.Start();
  std::this_thread::sleep_for(200ms);
  f.worker = platform::Describe(worker.SchedulingGrant());
  int before = o.kbd->State().framesShown;
  std::this_thread::sleep_for(3s);
  f.liveFps = (o.kbd->State().framesShown - before) / 3.0;
  worker.Stop();
  worker.Join();

  // Frames sent back to back from this thread while the worker keeps its pass
  // (with its own lighting tasks) going.
  window.lightPageShown = false;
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
  f.backToBackFps = sent / Ms(std::chrono::steady_clock::now() - start) * 1000.0;
  worker.Stop();
  worker.Join();

  // Idle: keyboard attached, nothing queued, not on the lighting page.
  worker.Start();
  std::this_thread::sleep_for(300ms);
  sample = true;
  auto wallStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(5s);
  double wall = Ms(std::chrono::steady_clock::now() - wallStart);
  worker.Stop();
  worker.Join();
  f.idleWorkerCpu = (cpuNow - cpuAtStart) / wall * 100.0;
}

// Threads at normal priority that keep every core busy while they live.
class CpuHogs {
 public:
  explicit CpuHogs(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      m_threads.emplace_back([this] {
        volatile double x = 1.0;
        while (!m_stop.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
      });
    }
  }
  ~CpuHogs() {
    m_stop = true;
    for (auto& t : m_threads) t.join();
  }
  std::size_t Count() const { return m_threads.size(); }

 private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

// Runs every measurement on a thread that asks for its scheduling the way the
// device worker does.
Figures Measure(platform::SchedulingCalls& calls) {
  Figures f;
  std::thread runner([&] {
    f.measuring = platform::Describe(platform::RaiseCurrentThread("bench measuring", calls));
    Pacing(f);
    ColourFrames(f);
    WorkerFigures(f, calls);
  });
  runner.join();
  return f;
}

// One row of the table: a label, the goal, and how a run's cell is made and judged.
struct Row {
  const char* label;
  const char* goal;
  std::function<std::string(const Figures&, bool& ok)> cell;
};

std::string Format(const char* fmt, double a, double b, double c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

// Pause overshoot: p50 p99 max over the pause; met when none is short and p99 <= +1 ms.
Row PauseRow(const char* label, const char* goal, std::vector<double> Figures::*series) {
  return {label, goal, [series](const Figures& f, bool& ok) {
            const auto& v = f.*series;
            ok = Min(v) >= 0 && Percentile(v, 99) <= 1.0;
            return Format("%+.2f %+.2f %+.2f", Percentile(v, 50), Percentile(v, 99), Max(v));
          }};
}

void PrintTable(const std::vector<const char*>& names, const std::vector<Figures>& runs, std::size_t hogs) {
  const std::vector<Row> rows = {
      PauseRow("feature report pause 16", ">=0, p99<=+1", &Figures::feature),
      PauseRow("key-map packet pause 10 (A)", ">=0, p99<=+1", &Figures::keyMap),
      PauseRow("colour table packet pause 1 (A)", ">=0, p99<=+1", &Figures::colourPacket),
      PauseRow("macro packet pause 100 (A)", ">=0, p99<=+1", &Figures::macroA),
      PauseRow("macro image report pause 16 (B)", ">=0, p99<=+1", &Figures::macroB),
      {"set-B macro write, 28 reports", "448..470",
       [](const Figures& f, bool& ok) {
         ok = Min(f.macroWriteB) >= 448 && Max(f.macroWriteB) <= 470;
         return Format("%.1f %.1f %.1f", Min(f.macroWriteB), Percentile(f.macroWriteB, 50), Max(f.macroWriteB));
       }},
      {"set-B whole layer, one shortcut", "",
       [](const Figures& f, bool& ok) {
         ok = true;
         return Format("%.1f", f.wholeLayerB, 0, 0);
       }},
      {"colour frame, six packets", "p99<=8",
       [](const Figures& f, bool& ok) {
         ok = Percentile(f.frameCall, 99) <= 8;
         return Format("%.2f %.2f %.2f", Percentile(f.frameCall, 50), Percentile(f.frameCall, 99), Max(f.frameCall));
       }},
      {"colour frame first to last packet", "",
       [](const Figures& f, bool& ok) {
         ok = true;
         return Format("%.2f %.2f %.2f", Percentile(f.frameSpread, 50), Percentile(f.frameSpread, 99),
                       Max(f.frameSpread));
       }},
      {"live lighting on the pass, frames/s", "",
       [](const Figures& f, bool& ok) {
         ok = true;
         return Format("%.1f", f.liveFps, 0, 0);
       }},
      {"back-to-back frames, frames/s", "",
       [](const Figures& f, bool& ok) {
         ok = true;
         return Format("%.1f", f.backToBackFps, 0, 0);
       }},
      {"idle worker CPU, % of a core", "<=5",
       [](const Figures& f, bool& ok) {
         ok = f.idleWorkerCpu <= 5;
         return Format("%.3f", f.idleWorkerCpu, 0, 0);
       }},
  };
  std::printf("\nPauses: ms over the pause, p50 p99 max. Totals: min p50 max ms. Frames: p50 p99 max ms.\n");
  std::printf("'!' marks a figure that misses its goal.");
  if (hogs > 0)
    std::printf(" Loaded: %zu busy threads at normal priority on %u cores.", hogs, std::thread::hardware_concurrency());
  std::printf("\n\n");
  std::printf("%-36s %-13s", "", "goal");
  for (const char* n : names) std::printf(" | %-28s", n);
  std::printf("\n");
  for (const Row& row : rows) {
    std::printf("%-36s %-13s", row.label, row.goal);
    for (const Figures& f : runs) {
      bool ok = true;
      std::string cell = row.cell(f, ok);
      std::printf(" | %-26s %s", cell.c_str(), ok ? " " : "!");
    }
    std::printf("\n");
  }
  std::printf("%-36s %-13s", "scheduling: measuring thread", "");
  for (const Figures& f : runs) std::printf(" | %-28s", f.measuring.c_str());
  std::printf("\n%-36s %-13s", "scheduling: device worker", "");
  for (const Figures& f : runs) std::printf(" | %-28s", f.worker.c_str());
  std::printf("\n");
}

}  // namespace

// Runs quiet, then loaded, then loaded with realtime scheduling refused (what a
// thread that gets none sees). "--quiet" runs only the first.
int main(int argc, char** argv) {
  bool quietOnly = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
  const unsigned hogCount = std::max(2u, 2 * std::thread::hardware_concurrency());
  std::vector<const char*> names;
  std::vector<Figures> runs;

  std::fprintf(stderr, "device_bench: quiet run\n");
  names.push_back("quiet");
  runs.push_back(Measure(platform::SystemSchedulingCalls()));
  if (!quietOnly) {
    std::fprintf(stderr, "device_bench: loaded run\n");
    {
      CpuHogs hogs(hogCount);
      names.push_back("loaded");
      runs.push_back(Measure(platform::SystemSchedulingCalls()));
    }
    std::fprintf(stderr, "device_bench: loaded run without realtime\n");
    {
      CpuHogs hogs(hogCount);
      FakeSchedulingCalls refusing;
      names.push_back("loaded, realtime refused");
      runs.push_back(Measure(refusing));
    }
  }
  PrintTable(names, runs, quietOnly ? 0 : hogCount);
  return 0;
}
