// The device worker against the emulator: the task table, dropping tasks without a
// keyboard, order, task 1 once, stopping during a long upload, unplugging mid-task,
// and the queues filled from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/DeviceWorker.h"
#include "device/TaskCodes.h"
#include "tests/device/FakeKeyboard.h"
#include "tests/device/SimRig.h"
#include "tests/platform/FakeSchedulingCalls.h"

namespace keltrane {
namespace {

using namespace keltrane::testing;
using namespace std::chrono_literals;

// The session as the worker sees it; everything under one lock because the
// worker and the test thread both touch it.
class WindowHost : public WorkerHost, public TaskHandlers, public DetectionHost {
 public:
  DeviceWorker* worker = nullptr;

  // WorkerHost
  bool DeviceConnected() override { return Get(m_connected); }
  bool KeyboardPresent() override { return Get(m_present); }
  bool LightPageShown() override { return false; }
  int DeviceType() override { return Get(m_type); }
  int LightFlags() override { return 0; }
  void TaskRunning(bool running) override { Log(running ? "disable" : "enable"); }
  void ConfigurationWritten() override { Log("busy closed"); }
  // TaskHandlers
  void StartVisualizer() override { Log("visualizer"); }
  void CheckSoftwareVersion() override { Log("software check"); }
  void CheckFirmwareVersion() override { Log("firmware check"); }
  void DownloadSoftware() override { Log("download software"); }
  void DownloadFirmwareTool() override { Log("download tool"); }
  void StartFirmwareTool() override { Log("start tool"); }
  void PlayMacro(int id) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_played.push_back(id);
  }
  // DetectionHost
  void SetKeyboardPresent(bool p) override { Set(m_present, p); }
  void SetDeviceConnected(bool c) override { Set(m_connected, c); }
  std::vector<ConnectionCandidate> ConnectionEntries() override {
    return {{0x1209, 0x0001, "", 201, 0}, {0x1209, 0x0002, "", 201, 1}, {0x1209, 0x0003, "", 150, 0}};
  }
  void MarkEntryPresent(std::size_t) override {}
  void ResetAllDeviceStates() override { Log("reset states"); }
  void SetDeviceState(int, int) override {}
  void SetConnectionKind(int) override {}
  void ShowConnected() override { Log("connected"); }
  void ShowNoDevice() override { Log("no device"); }
  void QueueTask(int code) override { worker->QueueTask(code); }

  void SetState(bool connected, bool present, int type) {
    std::lock_guard<std::mutex> g(m_lock);
    m_connected = connected;
    m_present = present;
    m_type = type;
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_log;
  }
  int Count(const std::string& what) {
    auto log = Log();
    return static_cast<int>(std::count(log.begin(), log.end(), what));
  }
  std::vector<int> Played() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_played;
  }

 private:
  template <typename T>
  T Get(const T& v) {
    std::lock_guard<std::mutex> g(m_lock);
    return v;
  }
  template <typename T>
  void Set(T& v, T value) {
    std::lock_guard<std::mutex> g(m_lock);
    v = value;
  }
  void Log(const std::string& s) {
    std::lock_guard<std::mutex> g(m_lock);
    m_log.push_back(s);
  }
  std::mutex m_lock;
  bool m_connected = false;
  bool m_present = false;
  int m_type = 201;
  std::vector<std::string> m_log;
  std::vector<int> m_played;
};

struct WorkerRig {
  SimRig rig;
  FakeKeyboardData data;
  FakeHost opsHost;
  WindowHost window;
  KeyboardOperations ops{rig.link, data, opsHost, opsHost, opsHost};
  FakeSchedulingCalls scheduling;  // refuses realtime unless a test allows it
  DeviceWorker worker{rig.link, window, window, ops, window};

  WorkerRig() {
    window.worker = &worker;
    worker.SetTimeCritical("device worker", scheduling);
  }
  ~WorkerRig() { worker.Stop(); }

  // Waits until `done` holds, for at most 20 s.
  template <typename F>
  bool WaitFor(F done) {
    auto until = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  bool Drained() {
    return WaitFor([&] { return worker.PendingTasks() == 0 && worker.PendingMacros() == 0; });
  }
};

TEST(DeviceWorker, TaskWithoutKeyboardIsDroppedAndSendsNothing) {
  WorkerRig w;
  auto k = w.rig.Plug(K7Wired());
  w.rig.Open();
  w.window.SetState(false, false, 201);
  w.worker.QueueTask(task::kWriteKeys);
  w.worker.Start();
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  EXPECT_TRUE(k->Reports().empty());
  EXPECT_TRUE(w.window.Log().empty());
}

TEST(DeviceWorker, FirstDetectionRunsOnceAndQueuesFirmwareCheckAndInitialise) {
  WorkerRig w;
  w.rig.Plug(K7Wired());
  w.opsHost.menuFlags = 4;
  w.worker.QueueTask(task::kSoftwareCheck);
  w.worker.QueueTask(task::kFirstDetection);
  w.worker.QueueTask(task::kFirstDetection);
  w.worker.Start();
  ASSERT_TRUE(w.WaitFor([&] { return w.window.Count("firmware check") == 1; }));
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  EXPECT_EQ(w.window.Count("connected"), 1);
  EXPECT_EQ(w.window.Count("visualizer"), 1);
  EXPECT_EQ(w.window.Count("software check"), 1);
  EXPECT_EQ(w.opsHost.calls, (std::vector<std::string>{"light page", "light status"}));
  auto log = w.window.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "disable");
  EXPECT_EQ(log.back(), "enable");
}

TEST(DeviceWorker, TwoLightingTasksWriteTwiceInOrder) {
  WorkerRig w;
  auto k = w.rig.Plug(K7Wired());
  w.rig.Open();
  w.window.SetState(true, true, 201);
  LightSetting s;
  s.mode = 2;
  s.brightness = 5;
  w.data.lights[2] = s;
  w.opsHost.lightMode = 2;
  w.worker.QueueTask(task::kWriteLighting);
  w.worker.QueueTask(task::kWriteLighting);
  w.worker.Start();
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  auto writes = Writes(*k);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].bytes, writes[1].bytes);
  EXPECT_EQ(writes[0].bytes[3], 2);
  // 100 ms after the first task, then 16 ms before the next feature report.
  EXPECT_GE(GapMs(writes[0], writes[1]), 116.0);
  EXPECT_EQ(w.window.Log(),
            (std::vector<std::string>{"disable", "busy closed", "enable", "disable", "busy closed", "enable"}));
}

TEST(DeviceWorker, AsksForRealtimePriorityOnItsThreadAndWorksWhenRefused) {
  WorkerRig w;
  FakeSchedulingCalls& refusing = w.scheduling;
  auto k = w.rig.Plug(K7Wired());
  w.rig.Open();
  w.window.SetState(true, true, 201);
  LightSetting s;
  s.mode = 2;
  w.data.lights[2] = s;
  w.opsHost.lightMode = 2;
  w.worker.QueueTask(task::kWriteLighting);
  w.worker.Start();
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  EXPECT_EQ(Writes(*k).size(), 1u);
  auto calls = refusing.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(refusing.Saw("kit query"));
  EXPECT_TRUE(refusing.Saw("rr 10"));
  for (auto& c : calls) EXPECT_NE(c.thread, std::this_thread::get_id()) << c.what;
  EXPECT_EQ(w.worker.SchedulingGrant().how, platform::Scheduling::Normal);
}

TEST(DeviceWorker, UpdateTasksRunAtNormalPriorityAndKeyboardTasksDoNot) {
  WorkerRig w;
  FakeSchedulingCalls& granting = w.scheduling;
  granting.roundRobinAllowed = true;
  w.rig.Plug(K7Wired());
  w.rig.Open();
  w.window.SetState(true, true, 201);
  w.worker.QueueTask(task::kSoftwareCheck);
  w.worker.QueueTask(task::kWriteLighting);
  w.worker.QueueTask(task::kFirmwareCheck);
  w.worker.QueueTask(task::kDownloadSoftware);
  w.worker.Start();
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  EXPECT_EQ(w.window.Count("software check"), 1);
  EXPECT_EQ(w.window.Count("download software"), 1);
  EXPECT_EQ(granting.Names(), (std::vector<std::string>{"slack", "kit query", "rttime 200000", "rr 10", "normal",
                                                        "rr 10", "normal", "rr 10"}));
  EXPECT_EQ(w.worker.SchedulingGrant().how, platform::Scheduling::RoundRobin);
}

TEST(DeviceWorker, StopDuringLongUploadEndsWithinOneSecond) {
  WorkerRig w;
  auto k = w.rig.Plug(K3Wired());
  w.rig.Open(150);
  w.window.SetState(true, true, 150);
  w.opsHost.type = 150;
  w.data.Macro(1, 1, 127);  // 254 steps: 14 packets, 100 ms apart
  w.data.Map(0x04, 3, 1);
  w.worker.QueueTask(task::kWriteKeys);
  w.worker.Start();
  ASSERT_TRUE(w.WaitFor([&] { return Writes(*k).size() >= 2; }));
  EXPECT_TRUE(w.worker.Stop());
  EXPECT_FALSE(w.worker.Running());
  EXPECT_LT(Writes(*k).size(), 14u);
}

TEST(DeviceWorker, UnplugDuringTaskEndsItQuietlyAndDetectionFindsNothing) {
  WorkerRig w;
  auto k = w.rig.Plug(K7Wired());
  w.rig.Open();
  w.window.SetState(true, true, 201);
  for (int i = 0; i < 6; ++i) w.data.Map(0x04 + i, 7, 1 + i);
  sim::FailureMode vanish;
  vanish.vanishAfterReports = 40;
  k->SetFailure(vanish);
  w.worker.QueueTask(task::kWriteKeys);
  w.worker.Start();
  ASSERT_TRUE(w.Drained());
  EXPECT_FALSE(k->Plugged());
  EXPECT_EQ(w.window.Log(), (std::vector<std::string>{"disable", "busy closed", "enable"}));
  w.rig.bus->Unplug(k);
  w.worker.QueueTask(task::kDeviceRemoved);
  ASSERT_TRUE(w.WaitFor([&] { return w.window.Count("no device") == 1; }));
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  EXPECT_FALSE(w.window.DeviceConnected());
  EXPECT_EQ(w.rig.link.CurrentHandle(), nullptr);
}

TEST(DeviceWorker, MusicLevelFromTheAudioThreadDuringAnUpload) {
  WorkerRig w;
  auto k = w.rig.Plug(K7Wired());
  w.rig.Open();
  w.window.SetState(true, true, 201);
  for (int i = 0; i < 3; ++i) w.data.Map(0x04 + i, 7, 1 + i);
  // The audio callback has its own view of the window but shares the link.
  FakeKeyboardData audioData;
  FakeHost audioHost;
  KeyboardOperations audio{w.rig.link, audioData, audioHost, audioHost, audioHost};
  w.worker.QueueTask(task::kWriteKeys);
  w.worker.Start();
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    for (int level = 0; !stop; level = (level + 7) % 256) {
      audio.MusicLevel(level);
      std::this_thread::sleep_for(5ms);
    }
  });
  ASSERT_TRUE(w.Drained());
  stop = true;
  audioThread.join();
  ASSERT_TRUE(w.worker.Stop());
  // How many levels get through depends on the machine's load; that some do, and
  // that no image was broken by them, does not.
  EXPECT_GT(k->State().musicReports, 0);
  auto table = k->SlotTableBytes();
  EXPECT_EQ(table[1], 0x04);
  EXPECT_EQ(table[2], 0x05);
  EXPECT_EQ(table[3], 0x06);
}

TEST(DeviceWorker, QueuesFilledFromSeveralThreads) {
  WorkerRig w;
  w.window.SetState(true, true, 201);
  w.worker.Start();
  constexpr int kPerThread = 15;
  std::vector<std::thread> producers;
  for (int t = 0; t < 3; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        w.worker.QueueTask(i % 2 == 0 ? task::kSwitchDevice : 11);
        w.worker.QueueMacro(t * 100 + i);
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  for (auto& p : producers) p.join();
  ASSERT_TRUE(w.Drained());
  ASSERT_TRUE(w.worker.Stop());
  auto played = w.window.Played();
  EXPECT_EQ(played.size(), 3u * kPerThread);
  // Each producer's macros play in the order it queued them.
  for (int t = 0; t < 3; ++t) {
    int last = -1;
    for (int id : played)
      if (id / 100 == t) {
        EXPECT_GT(id, last);
        last = id;
      }
  }
  EXPECT_EQ(w.window.Count("disable"), 3 * kPerThread);
}

}  // namespace
}  // namespace keltrane
