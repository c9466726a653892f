// The kernel's identity of a hidraw node, and a HID transport that fills in interface
// numbers from it where the bus reports none.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "device/HidTransport.h"
#include "host/HotPlug.h"

namespace keltrane::host {

// Reads the identity of a hidraw node ("hidraw3" or "/dev/hidraw3") from its HID
// parent's sysfs uevent file; nullopt when the node or the file is not there.
// `sysfsRoot` lets tests point at a fixture folder instead of /sys.
std::optional<HidNodeIdentity> ReadHidrawIdentity(const std::string& node,
                                                  const std::string& sysfsRoot = "/sys");

// Wraps another transport. Interfaces enumerated with interface number -1 and a
// /dev/hidraw path get the number from the HID physical path ("/input<N>"), the
// way USB HID names its interfaces. hidapi leaves it at -1 for devices without a
// USB parent (UHID devices such as the emulated keyboard, some virtual buses), and
// the light channel is found by that number.
class HidrawInterfaceTransport : public HidTransport {
 public:
  explicit HidrawInterfaceTransport(std::unique_ptr<HidTransport> inner,
                                    std::string sysfsRoot = "/sys");

  std::vector<HidDeviceInfo> Enumerate() override;
  std::unique_ptr<HidHandle> Open(const std::string& path) override;

 private:
  std::unique_ptr<HidTransport> m_inner;
  std::string m_sysfsRoot;
};

}  // namespace keltrane::host
