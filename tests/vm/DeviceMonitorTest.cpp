// Hot-plug notices on a real kernel: plugging and unplugging the emulated keyboard
// gives arrival and removal notices whose names the catalogue recognises.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/Catalogue.h"
#include "device/HidapiTransport.h"
#include "device/TaskCodes.h"
#include "host/DeviceMonitor.h"
#include "sim/UhidKeyboard.h"
#include "tests/vm/VmTestSupport.h"

namespace keltrane::host {
namespace {

struct Notice {
  unsigned message;
  unsigned event;
  std::string name;
};

class RecordingListener : public DeviceChangeListener {
 public:
  void OnDeviceChange(unsigned message, unsigned event, const std::string& name) override {
    std::lock_guard<std::mutex> guard(lock);
    notices.push_back({message, event, name});
  }
  std::vector<Notice> Take() {
    std::lock_guard<std::mutex> guard(lock);
    return notices;
  }
  std::size_t Count(unsigned event) {
    std::size_t n = 0;
    for (const Notice& x : Take()) n += x.event == event;
    return n;
  }
  std::mutex lock;
  std::vector<Notice> notices;
};

TEST(DeviceMonitorInGuest, PlugAndUnplugGiveMatchingNoticesInOrder) {
  KELTRANE_REQUIRE_GUEST();
  Catalogue catalogue;
  ASSERT_TRUE(catalogue.Load(std::string(KELTRANE_DATA_DIR) + "/config.xml", nullptr));
  std::vector<CatalogueEntry> connections = catalogue.Connections();

  RecordingListener listener;
  // No udev daemon runs in the guest: watch the kernel's own events.
  DeviceMonitor monitor(&listener, MonitorSource::Kernel);
  ASSERT_TRUE(monitor.Start());
  EXPECT_FALSE(monitor.Start());  // already running

  sim::UhidKeyboard uhid{std::make_shared<sim::EmulatedKeyboard>()};
  ASSERT_TRUE(uhid.Plug()) << uhid.LastError();
  // Four interfaces: boot keyboard, command collection, consumer control, light collection.
  ASSERT_TRUE(vmtest::WaitFor([&] { return listener.Count(kDeviceArrival) == 4; }));
  uhid.Unplug();
  ASSERT_TRUE(vmtest::WaitFor([&] { return listener.Count(kDeviceRemoveComplete) == 4; }));
  monitor.Stop();

  const std::vector<Notice> notices = listener.Take();
  ASSERT_EQ(notices.size(), 8u);
  std::vector<std::string> arrived, removed;
  for (std::size_t i = 0; i < notices.size(); ++i) {
    EXPECT_EQ(notices[i].message, kDeviceChangeMessage);
    EXPECT_EQ(notices[i].event, i < 4 ? kDeviceArrival : kDeviceRemoveComplete) << "notice " << i;
    (i < 4 ? arrived : removed).push_back(notices[i].name);
  }
  std::sort(arrived.begin(), arrived.end());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(arrived, removed);  // each removal names its node as its arrival did

  // Exactly the command interface's arrival queues the arrival task, for the wired
  // keyboard's catalogue entry; its removal queues the removal task once marked present.
  int arrivals = 0;
  for (const std::string& name : arrived) {
    const HotPlugOutcome out = HandleDeviceChange(kDeviceArrival, name, connections);
    if (out.task == 0) continue;
    ++arrivals;
    EXPECT_EQ(out.task, task::kDeviceArrived);
    EXPECT_NE(name.find("VID_1209&PID_0001&MI_01"), std::string::npos) << name;
    ASSERT_GE(out.entry, 0);
    connections[static_cast<std::size_t>(out.entry)].present = 1;  // the detection step's mark
  }
  EXPECT_EQ(arrivals, 1);
  int removals = 0;
  for (const std::string& name : removed)
    removals += HandleDeviceChange(kDeviceRemoveComplete, name, connections).task == task::kDeviceRemoved;
  EXPECT_EQ(removals, 1);
}

TEST(DeviceMonitorInGuest, KeyboardPresentAtStartIsNamedFullyOnRemoval) {
  KELTRANE_REQUIRE_GUEST();
  sim::UhidKeyboard uhid{std::make_shared<sim::EmulatedKeyboard>()};
  ASSERT_TRUE(uhid.Plug()) << uhid.LastError();
  HidapiTransport hidapi;
  ASSERT_TRUE(vmtest::WaitFor([&] {
    int ours = 0;
    for (const HidDeviceInfo& info : hidapi.Enumerate()) ours += info.vendorId == 0x1209 && info.productId == 0x0001;
    return ours == 4;
  }));
  RecordingListener listener;
  DeviceMonitor monitor(&listener, MonitorSource::Kernel);
  ASSERT_TRUE(monitor.Start());
  uhid.Unplug();
  ASSERT_TRUE(vmtest::WaitFor([&] { return listener.Count(kDeviceRemoveComplete) == 4; }));
  monitor.Stop();
  // The interface number is gone with the device; the monitor noted it at start.
  int command = 0;
  for (const Notice& n : listener.Take()) command += n.name.find("VID_1209&PID_0001&MI_01#") != std::string::npos;
  EXPECT_EQ(command, 1);
  EXPECT_EQ(listener.Count(kDeviceArrival), 0u);
}

// Runs the udev daemon as a child for one test; it is ended by its process id.
class UdevDaemon {
 public:
  UdevDaemon() {
    const char* path = "/lib/systemd/systemd-udevd";
    if (access(path, X_OK) != 0) return;
    char* const argv[] = {const_cast<char*>(path), nullptr};
    if (posix_spawn(&m_pid, path, nullptr, nullptr, argv, environ) != 0) m_pid = -1;
  }
  ~UdevDaemon() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  bool Started() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
};

// True when some socket listens to the kernel's device events (netlink family 15,
// multicast group 1); no other test leaves one open.
bool KernelEventListenerExists() {
  std::ifstream table("/proc/net/netlink");
  std::string line;
  std::getline(table, line);  // header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string sk, groups;
    int family = -1;
    unsigned long port = 0;
    fields >> sk >> family >> port >> groups;
    if (family == 15 && !groups.empty() && (std::stoul(groups, nullptr, 16) & 1u)) return true;
  }
  return false;
}

TEST(DeviceMonitorInGuest, UdevDaemonSourceReportsAfterTheDaemon) {
  KELTRANE_REQUIRE_GUEST();
  UdevDaemon daemon;
  if (!daemon.Started()) GTEST_SKIP() << "no udev daemon installed";
  ASSERT_TRUE(vmtest::WaitFor([] { return access("/run/udev/control", F_OK) == 0; }, 10000));
  // The control socket may come before the daemon listens to the kernel: wait for its
  // socket on the kernel's event group, or the keyboard's events pass it by.
  ASSERT_TRUE(vmtest::WaitFor(KernelEventListenerExists, 30000));
  EXPECT_EQ(ResolveMonitorSource(MonitorSource::Automatic), MonitorSource::Udev);

  RecordingListener listener;
  DeviceMonitor monitor(&listener);  // automatic: the daemon now runs
  ASSERT_TRUE(monitor.Start());
  sim::UhidKeyboard uhid{std::make_shared<sim::EmulatedKeyboard>()};
  ASSERT_TRUE(uhid.Plug()) << uhid.LastError();
  // The daemon runs its rules on each node first: slow under an emulated CPU.
  auto dump = [&] {
    std::string text;
    for (const Notice& n : listener.Take()) text += std::to_string(n.event) + " " + n.name + "\n";
    return text;
  };
  ASSERT_TRUE(vmtest::WaitFor([&] { return listener.Count(kDeviceArrival) >= 4; }, 30000)) << dump();
  uhid.Unplug();
  ASSERT_TRUE(vmtest::WaitFor([&] { return listener.Count(kDeviceRemoveComplete) >= 4; }, 30000)) << dump();
  monitor.Stop();
  int commandInterface = 0;
  for (const Notice& n : listener.Take())
    commandInterface += n.name.find("VID_1209&PID_0001&MI_01#") != std::string::npos;
  EXPECT_EQ(commandInterface, 2) << dump();  // its arrival and its removal
}

TEST(DeviceMonitorInGuest, DeliversNothingAfterStop) {
  KELTRANE_REQUIRE_GUEST();
  RecordingListener listener;
  {
    DeviceMonitor monitor(&listener, MonitorSource::Kernel);
    ASSERT_TRUE(monitor.Start());
    monitor.Stop();
    EXPECT_FALSE(monitor.Running());
  }
  sim::UhidKeyboard uhid{std::make_shared<sim::EmulatedKeyboard>()};
  ASSERT_TRUE(uhid.Plug());
  uhid.Unplug();
  EXPECT_TRUE(listener.Take().empty());
}

// A listener that stops its own monitor (a window closing on a notice).
class StoppingListener : public RecordingListener {
 public:
  void OnDeviceChange(unsigned message, unsigned event, const std::string& name) override {
    RecordingListener::OnDeviceChange(message, event, name);
    if (monitor) monitor->Stop();
  }
  DeviceMonitor* monitor = nullptr;
};

TEST(DeviceMonitorInGuest, StopFromTheListenerDoesNotHang) {
  KELTRANE_REQUIRE_GUEST();
  StoppingListener listener;
  DeviceMonitor monitor(&listener, MonitorSource::Kernel);
  listener.monitor = &monitor;
  ASSERT_TRUE(monitor.Start());
  sim::UhidKeyboard uhid{std::make_shared<sim::EmulatedKeyboard>()};
  ASSERT_TRUE(uhid.Plug());
  EXPECT_TRUE(vmtest::WaitFor([&] { return listener.Count(kDeviceArrival) == 4; }));
  monitor.Stop();
  EXPECT_FALSE(monitor.Running());
}

}  // namespace
}  // namespace keltrane::host
