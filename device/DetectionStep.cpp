// The detection step of the device worker.
#include "device/DetectionStep.h"

#include "device/TaskCodes.h"

namespace keltrane {

bool DetectionStep::Run(DeviceLink& link, DetectionHost& host) {
  host.SetKeyboardPresent(false);
  link.CloseAll();
  link.Refresh();
  link.SetOpened(true);
  link.SetCurrentType(0);

  std::vector<DeviceRecord> records;
  link.RecordsOfCurrentType(records);
  host.ResetAllDeviceStates();

  bool anyPresent = false;
  std::vector<ConnectionCandidate> entries = host.ConnectionEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ConnectionCandidate& e = entries[i];
    if (link.FindRecord(e.vid, e.pid, e.productName, e.modeValue) >= 0) {
      anyPresent = true;
      host.SetKeyboardPresent(true);
      host.MarkEntryPresent(i);
      host.SetDeviceState(e.deviceType, 1);
    }
  }

  bool connected = !records.empty();
  host.SetDeviceConnected(connected);
  if (!connected) {
    host.ShowNoDevice();
    return false;
  }
  link.SetCurrentType(kDetectedDeviceType);
  int kind = link.ConnectionKindOfCurrentType();
  host.SetConnectionKind(kind);
  host.ShowConnected();
  bool throughReceiver = kind == kConnectionReceiver || kind == kConnectionWireless;
  if (!(throughReceiver && !anyPresent)) {
    host.QueueTask(task::kFirmwareCheck);
    host.QueueTask(task::kInitialise);
  }
  return true;
}

}  // namespace keltrane
