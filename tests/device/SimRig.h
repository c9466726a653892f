// Test rig: an emulator bus with the catalogue's three connections registered on a
// private device link, and helpers to look at what the keyboard received.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "device/DeviceLink.h"
#include "sim/EmulatedKeyboard.h"
#include "sim/EmulatorTransport.h"

namespace keltrane::testing {

inline constexpr std::uint16_t kVid = 0x1209;
inline constexpr std::uint16_t kPidK7Wired = 0x0001;
inline constexpr std::uint16_t kPidK7Receiver = 0x0002;
inline constexpr std::uint16_t kPidK3Wired = 0x0003;
inline constexpr std::uint16_t kPidUnknown = 0x000F;

inline sim::KeyboardIdentity K7Wired() { return {kVid, kPidK7Wired, 0x0100, "Keltrane K7 Pro", true, true}; }
inline sim::KeyboardIdentity K7Receiver() { return {kVid, kPidK7Receiver, 0x0100, "Keltrane K7 Pro", true, true}; }
inline sim::KeyboardIdentity K3Wired() { return {kVid, kPidK3Wired, 0x0100, "Keltrane K3 TKL", true, true}; }

struct SimRig {
  std::shared_ptr<sim::EmulatorTransport> bus = std::make_shared<sim::EmulatorTransport>();
  DeviceLink link{bus};

  SimRig() {
    link.AddMode(kVid, kPidK7Wired, "", 201, 0, "VID_1209&PID_0001&MI_01");
    link.AddMode(kVid, kPidK7Receiver, "", 201, 1, "VID_1209&PID_0002&MI_01");
    link.AddMode(kVid, kPidK3Wired, "", 150, 0, "VID_1209&PID_0003&MI_01");
  }

  std::shared_ptr<sim::EmulatedKeyboard> Plug(sim::KeyboardIdentity id) {
    auto k = std::make_shared<sim::EmulatedKeyboard>(std::move(id));
    bus->Plug(k);
    return k;
  }

  // Enumerates, opens and chooses `type` as the link's current type.
  void Open(int type = 201) {
    link.SetOpened(true);
    link.Refresh();
    link.SetCurrentType(type);
  }
};

// Reports of the given kinds, in order.
inline std::vector<sim::RecordedReport> Writes(const sim::EmulatedKeyboard& k) {
  std::vector<sim::RecordedReport> out;
  for (auto& r : k.Reports())
    if (r.kind != sim::ReportKind::GetFeature) out.push_back(r);
  return out;
}

inline double GapMs(const sim::RecordedReport& a, const sim::RecordedReport& b) {
  return std::chrono::duration<double, std::milli>(b.time - a.time).count();
}

inline double MsSince(std::chrono::steady_clock::time_point from, const sim::RecordedReport& r) {
  return std::chrono::duration<double, std::milli>(r.time - from).count();
}

}  // namespace keltrane::testing
