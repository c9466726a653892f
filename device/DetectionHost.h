// What the detection step tells the main window and its device status control.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace keltrane {

// One connection entry of the catalogue as the detection step needs it.
struct ConnectionCandidate {
  int vid = 0;
  int pid = 0;
  std::string productName;
  int deviceType = 0;
  int modeValue = 0;
};

// Implemented by the main window. Called on the device worker thread.
class DetectionHost {
 public:
  virtual ~DetectionHost() = default;

  virtual void SetKeyboardPresent(bool present) = 0;
  virtual void SetDeviceConnected(bool connected) = 0;
  // The catalogue's connection list, in file order.
  virtual std::vector<ConnectionCandidate> ConnectionEntries() = 0;
  // Marks connection entry `index` present.
  virtual void MarkEntryPresent(std::size_t index) = 0;
  // CDeviceCtrl::ResetAllState and CDeviceCtrl::SetDeviceState.
  virtual void ResetAllDeviceStates() = 0;
  virtual void SetDeviceState(int deviceType, int state) = 0;
  virtual void SetConnectionKind(int kind) = 0;
  // The main window shows the connected keyboard (updates its pages) or its
  // no-device state.
  virtual void ShowConnected() = 0;
  virtual void ShowNoDevice() = 0;
  // Appends a task code to the worker's queue.
  virtual void QueueTask(int code) = 0;
};

}  // namespace keltrane
