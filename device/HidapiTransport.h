// The HID transport over hidapi's hidraw backend, for real keyboards.
#pragma once

#include "device/HidTransport.h"

namespace keltrane {

class HidapiTransport : public HidTransport {
 public:
  HidapiTransport();
  ~HidapiTransport() override;

  // Lists all interfaces with their usage page, usage, interface number and product
  // string; empty when hidapi cannot start.
  std::vector<HidDeviceInfo> Enumerate() override;
  std::unique_ptr<HidHandle> Open(const std::string& path) override;

 private:
  // Starts hidapi when it is not running yet; a failed start is tried again on the
  // next enumeration or open.
  bool EnsureInit();
  bool m_initialised = false;
};

}  // namespace keltrane
