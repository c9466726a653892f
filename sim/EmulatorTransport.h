// The HID transport backed by emulated keyboards: a bus into which keyboards are
// plugged and from which they are unplugged.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "device/HidTransport.h"
#include "sim/EmulatedKeyboard.h"

namespace keltrane::sim {

class EmulatorTransport : public HidTransport {
 public:
  // Plugs a keyboard in (again); it appears in the next enumeration. Plugged in again after an unplug, it has lost
  // what the host set (EmulatedKeyboard::LosePower).
  void Plug(const std::shared_ptr<EmulatedKeyboard>& keyboard);
  // Unplugs a keyboard: its open handles fail from now on and enumeration skips it.
  void Unplug(const std::shared_ptr<EmulatedKeyboard>& keyboard);

  // Lists the interfaces of every plugged keyboard, in plugging order.
  std::vector<HidDeviceInfo> Enumerate() override;
  // Opens an interface of a plugged keyboard; null for an unknown path or a keyboard
  // that is gone.
  std::unique_ptr<HidHandle> Open(const std::string& path) override;

 private:
  std::mutex m_lock;  // guards m_keyboards
  std::vector<std::shared_ptr<EmulatedKeyboard>> m_keyboards;
};

}  // namespace keltrane::sim
