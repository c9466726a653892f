// A main window stand-in for the detection step: keeps the flags and records calls.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "device/DetectionHost.h"

namespace keltrane::testing {

class FakeDetectionHost : public DetectionHost {
 public:
  std::vector<ConnectionCandidate> entries;
  std::vector<int> present;  // present mark per entry
  bool keyboardPresent = false;
  bool deviceConnected = false;
  int connectionKind = -9;
  int resets = 0;
  std::vector<std::pair<int, int>> deviceStates;
  std::vector<int> queued;
  std::vector<std::string> shown;

  FakeDetectionHost() {
    entries = {{0x1209, 0x0001, "", 201, 0}, {0x1209, 0x0002, "", 201, 1}, {0x1209, 0x0003, "", 150, 0}};
    present.assign(entries.size(), 0);
  }

  void SetKeyboardPresent(bool p) override { keyboardPresent = p; }
  void SetDeviceConnected(bool c) override { deviceConnected = c; }
  std::vector<ConnectionCandidate> ConnectionEntries() override { return entries; }
  void MarkEntryPresent(std::size_t i) override { present.at(i) = 1; }
  void ResetAllDeviceStates() override {
    ++resets;
    deviceStates.clear();
  }
  void SetDeviceState(int type, int state) override { deviceStates.emplace_back(type, state); }
  void SetConnectionKind(int kind) override { connectionKind = kind; }
  void ShowConnected() override { shown.push_back("connected"); }
  void ShowNoDevice() override { shown.push_back("none"); }
  void QueueTask(int code) override {
    std::lock_guard<std::mutex> guard(m_lock);
    queued.push_back(code);
  }
  std::vector<int> Queued() {
    std::lock_guard<std::mutex> guard(m_lock);
    return queued;
  }

 private:
  std::mutex m_lock;
};

}  // namespace keltrane::testing
