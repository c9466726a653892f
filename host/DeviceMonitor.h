// Watches the kernel's hidraw devices come and go and hands each arrival or removal
// to a listener as the main window's device-change notice.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "host/HotPlug.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace keltrane::host {

// Receives device-change notices: `message` is kDeviceChangeMessage, `event`
// kDeviceArrival or kDeviceRemoveComplete, `interfaceName` as ComposeInterfaceName
// makes it. Called on the monitor's own thread; a window posts it to its queue.
class DeviceChangeListener {
 public:
  virtual ~DeviceChangeListener() = default;
  virtual void OnDeviceChange(unsigned message, unsigned event, const std::string& interfaceName) = 0;
};

// Where the monitor takes its events from: the udev daemon (after its rules ran and
// node permissions are set, the normal desktop case), the kernel directly (no daemon,
// e.g. a minimal system or a container), or the daemon when one runs, else the kernel.
enum class MonitorSource { Udev, Kernel, Automatic };

// The source Automatic stands for: Udev when the udev daemon's control socket
// exists under `runDir`, else Kernel.
MonitorSource ResolveMonitorSource(MonitorSource source, const std::string& runDir = "/run/udev");

class DeviceMonitor {
 public:
  explicit DeviceMonitor(DeviceChangeListener* listener,
                         MonitorSource source = MonitorSource::Automatic);
  ~DeviceMonitor();
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // Opens the monitor on the hidraw subsystem, notes the hidraw nodes present now
  // (so their removal can be named) and starts the thread. False when libudev or the
  // event socket cannot be set up, or when already running.
  bool Start();
  // Ends the thread; no notice is delivered after this returns. Safe to call twice;
  // does nothing when called from the listener.
  void Stop();
  bool Running() const { return m_thread.joinable(); }

 private:
  void Run();
  void HandleDevice(udev_device* device);
  // The name of a node being removed: as noted at its arrival, else from its path.
  std::string RemovedName(udev_device* device);

  DeviceChangeListener* const m_listener;
  const MonitorSource m_source;
  udev* m_udev = nullptr;
  udev_monitor* m_monitor = nullptr;
  int m_stopFd = -1;
  std::thread m_thread;
  // Interface names of the nodes present, by node name; touched by Start before the
  // thread runs and then only by the thread.
  std::map<std::string, std::string> m_names;
};

}  // namespace keltrane::host
