// The detection step run by the device worker for tasks 1, 2 and 3: rebuild the
// link's list, match it against the catalogue and tell the main window.
#pragma once

#include "device/DetectionHost.h"
#include "device/DeviceLink.h"

namespace keltrane {

class DetectionStep {
 public:
  // Runs the step. Returns true when at least one accepted interface was found
  // (the device-connected flag). Never fails otherwise.
  static bool Run(DeviceLink& link, DetectionHost& host);
};

}  // namespace keltrane
