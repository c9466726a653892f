// Watches hidraw devices through a libudev monitor on its own thread.
#include "host/DeviceMonitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "host/HotPlugTransport.h"
#include "platform/ThreadName.h"

namespace keltrane::host {
namespace {

constexpr const char* kSubsystem = "hidraw";

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

MonitorSource ResolveMonitorSource(MonitorSource source, const std::string& runDir) {
  if (source != MonitorSource::Automatic) return source;
  return access((runDir + "/control").c_str(), F_OK) == 0 ? MonitorSource::Udev : MonitorSource::Kernel;
}

DeviceMonitor::DeviceMonitor(DeviceChangeListener* listener, MonitorSource source)
    : m_listener(listener), m_source(source) {}

DeviceMonitor::~DeviceMonitor() { Stop(); }

bool DeviceMonitor::Start() {
  if (Running() || m_listener == nullptr) return false;
  m_udev = udev_new();
  if (m_udev == nullptr) return false;
  const MonitorSource source = ResolveMonitorSource(m_source);
  m_monitor = udev_monitor_new_from_netlink(m_udev, source == MonitorSource::Udev ? "udev" : "kernel");
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_monitor == nullptr || m_stopFd < 0 ||
      udev_monitor_filter_add_match_subsystem_devtype(m_monitor, kSubsystem, nullptr) < 0 ||
      udev_monitor_enable_receiving(m_monitor) < 0) {
    Stop();
    return false;
  }
  // A larger socket buffer makes an overflow in a burst of events less likely; where
  // the process may not raise it, the default stays.
  udev_monitor_set_receive_buffer_size(m_monitor, 1 << 20);
  // Nodes present before the monitor listened: remember their names for removal.
  m_names.clear();
  if (udev_enumerate* list = udev_enumerate_new(m_udev)) {
    udev_enumerate_add_match_subsystem(list, kSubsystem);
    udev_enumerate_scan_devices(list);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list)) {
      const std::string sysPath = Text(udev_list_entry_get_name(entry));
      const std::string node = sysPath.substr(sysPath.rfind('/') + 1);
      if (auto id = ReadHidrawIdentity(node)) m_names[node] = ComposeInterfaceName(*id);
    }
    udev_enumerate_unref(list);
  }
  m_thread = std::thread([this] {
    platform::NameThisThread("hotplug");
    Run();
  });
  return true;
}

void DeviceMonitor::Stop() {
  // From the listener (the monitor's own thread) a join could never finish.
  if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) return;
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    if (write(m_stopFd, &one, sizeof one) < 0) {
      // The counter cannot overflow from one write; the thread still wakes on its poll.
    }
    m_thread.join();
  }
  if (m_stopFd >= 0) close(m_stopFd);
  m_stopFd = -1;
  if (m_monitor) udev_monitor_unref(m_monitor);
  m_monitor = nullptr;
  if (m_udev) udev_unref(m_udev);
  m_udev = nullptr;
}

void DeviceMonitor::Run() {
  pollfd fds[2] = {{udev_monitor_get_fd(m_monitor), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents & (POLLHUP | POLLNVAL)) return;
    // POLLERR is the socket's overflow after a burst of events (ENOBUFS): the next
    // receive clears it and the monitor goes on with the events that follow.
    if (fds[0].revents & (POLLIN | POLLERR)) {
      // A message that is not a valid event (or was filtered) gives null.
      if (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        HandleDevice(device);
        udev_device_unref(device);
      }
    }
  }
}

void DeviceMonitor::HandleDevice(udev_device* device) {
  const std::string action = Text(udev_device_get_action(device));
  const std::string node = Text(udev_device_get_sysname(device));
  if (node.empty()) return;
  if (action == "add") {
    std::optional<HidNodeIdentity> id = ReadHidrawIdentity(node);
    if (!id) return;  // gone again before it could be read, or not a HID node
    const std::string name = ComposeInterfaceName(*id);
    m_names[node] = name;
    m_listener->OnDeviceChange(kDeviceChangeMessage, kDeviceArrival, name);
  } else if (action == "remove") {
    const std::string name = RemovedName(device);
    m_names.erase(node);
    if (!name.empty()) m_listener->OnDeviceChange(kDeviceChangeMessage, kDeviceRemoveComplete, name);
  }
}

std::string DeviceMonitor::RemovedName(udev_device* device) {
  const std::string node = Text(udev_device_get_sysname(device));
  if (auto it = m_names.find(node); it != m_names.end()) return it->second;
  // Not seen arriving: the parent folder in ".../BBBB:VVVV:PPPP.NNNN/hidraw/hidrawN"
  // still gives bus and ids (the interface number is gone with the device).
  const std::string path = Text(udev_device_get_devpath(device));
  const std::string suffix = "/hidraw/" + node;
  if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return {};
  const std::string parent = path.substr(0, path.size() - suffix.size());
  std::optional<HidNodeIdentity> id = ParseHidFolderName(parent.substr(parent.rfind('/') + 1));
  if (!id) return {};
  id->node = node;
  return ComposeInterfaceName(*id);
}

}  // namespace keltrane::host
