// The simulated keyboard mode on the process-wide link, and the hidapi backend's
// failure paths on a machine without the keyboard.
#include <gtest/gtest.h>

#include "device/DetectionStep.h"
#include "device/HidapiTransport.h"
#include "sim/Simulation.h"
#include "device/TaskCodes.h"
#include "tests/device/FakeDetectionHost.h"

namespace keltrane {
namespace {

TEST(Simulation, DetectionFindsTheEmulatedK7ProOnTheProcessLink) {
  Simulation s = InstallSimulation();
  DeviceLink& link = DeviceLink::Instance();
  link.ClearModes();
  link.AddMode(0x1209, 0x0001, "", 201, 0, "VID_1209&PID_0001&MI_01");
  link.AddMode(0x1209, 0x0002, "", 201, 1, "VID_1209&PID_0002&MI_01");
  testing::FakeDetectionHost host;
  ASSERT_TRUE(DetectionStep::Run(link, host));
  EXPECT_TRUE(host.keyboardPresent);
  EXPECT_EQ(host.connectionKind, 0);
  EXPECT_EQ(host.queued, (std::vector<int>{task::kFirmwareCheck, task::kInitialise}));
  int version = 0;
  ASSERT_TRUE(link.ReadFirmwareVersion(version));
  EXPECT_EQ(version, s.keyboard->State().firmwareVersion);
  EXPECT_TRUE(link.HasLightChannel());

  s.bus->Unplug(s.keyboard);
  EXPECT_FALSE(DetectionStep::Run(link, host));
  link.SetTransport(nullptr);  // leave the process link without the emulator
}

TEST(HidapiTransport, UnknownPathDoesNotOpen) {
  HidapiTransport hid;
  EXPECT_EQ(hid.Open("/dev/keltrane-no-such-hidraw"), nullptr);
  for (const HidDeviceInfo& info : hid.Enumerate()) EXPECT_FALSE(info.path.empty());
}

}  // namespace
}  // namespace keltrane
