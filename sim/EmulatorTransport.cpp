// The HID transport backed by emulated keyboards.
#include "sim/EmulatorTransport.h"

#include <algorithm>

namespace keltrane::sim {
namespace {

class EmulatorHandle : public HidHandle {
 public:
  EmulatorHandle(std::weak_ptr<EmulatedKeyboard> keyboard, int iface)
      : m_keyboard(std::move(keyboard)), m_iface(iface) {}

  int Write(const std::uint8_t* data, std::size_t length) override {
    auto k = m_keyboard.lock();
    return Result(k ? k->OnWrite(m_iface, data, length) : -1);
  }
  int SendFeatureReport(const std::uint8_t* data, std::size_t length) override {
    auto k = m_keyboard.lock();
    return Result(k ? k->OnSetFeature(m_iface, data, length) : -1);
  }
  int GetFeatureReport(std::uint8_t* data, std::size_t length) override {
    auto k = m_keyboard.lock();
    return Result(k ? k->OnGetFeature(m_iface, data, length) : -1);
  }
  bool Disconnected() const override {
    auto k = m_keyboard.lock();
    return !k || !k->Plugged();
  }
  std::string LastError() const override { return m_error; }

 private:
  int Result(int r) {
    m_error = r < 0 ? (Disconnected() ? "No such device" : "Broken pipe") : "";
    return r;
  }
  std::weak_ptr<EmulatedKeyboard> m_keyboard;
  int m_iface;
  std::string m_error;
};

}  // namespace

void EmulatorTransport::Plug(const std::shared_ptr<EmulatedKeyboard>& keyboard) {
  std::lock_guard<std::mutex> guard(m_lock);
  const bool known = std::find(m_keyboards.begin(), m_keyboards.end(), keyboard) != m_keyboards.end();
  // Plugged in again after an unplug, a real keyboard starts from its power-on state.
  if (known && !keyboard->Plugged()) keyboard->LosePower();
  keyboard->SetPlugged(true);
  if (!known) m_keyboards.push_back(keyboard);
}

void EmulatorTransport::Unplug(const std::shared_ptr<EmulatedKeyboard>& keyboard) {
  std::lock_guard<std::mutex> guard(m_lock);
  keyboard->SetPlugged(false);
}

std::vector<HidDeviceInfo> EmulatorTransport::Enumerate() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<HidDeviceInfo> out;
  for (const auto& k : m_keyboards) {
    if (!k->Plugged()) continue;
    auto list = k->Interfaces();
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

std::unique_ptr<HidHandle> EmulatorTransport::Open(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& k : m_keyboards) {
    if (!k->Plugged()) continue;
    for (const HidDeviceInfo& info : k->Interfaces())
      if (info.path == path) return std::make_unique<EmulatorHandle>(k, info.interfaceNumber);
  }
  return nullptr;
}

}  // namespace keltrane::sim
