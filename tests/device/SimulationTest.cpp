// The simulated keyboard mode on the process-wide link, and which paths the HID
// transports open.
#include <gtest/gtest.h>

#include "device/DetectionStep.h"
#include "device/HidapiTransport.h"
#include "device/TaskCodes.h"
#include "sim/EmulatedKeyboard.h"
#include "sim/EmulatorTransport.h"
#include "sim/Simulation.h"
#include "tests/device/FakeDetectionHost.h"
#include "tests/device/SimRig.h"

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

// Both transports open only what they list, and list only interfaces with a path.
// The hidapi backend lists whatever this machine has, often nothing, so the
// emulator with a plugged keyboard gives the listing checks a fixed enumeration
// to work on.
TEST(HidTransport, UnknownPathDoesNotOpenAndListedPathsDo) {
  auto bus = std::make_shared<sim::EmulatorTransport>();
  auto keyboard = std::make_shared<sim::EmulatedKeyboard>(testing::K7Wired());
  bus->Plug(keyboard);
  HidapiTransport hidapi;
  struct Case {
    const char* name;
    HidTransport* transport;
    std::size_t listedAtLeast;
    bool listedOpen;  // hidraw nodes may need rights this user lacks
  } cases[] = {{"hidapi", &hidapi, 0, false}, {"emulator", bus.get(), 4, true}};
  const std::string unknown = "/dev/keltrane-no-such-hidraw";
  std::vector<std::string> emulatorPaths;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.transport->Open(unknown), nullptr);
    const std::vector<HidDeviceInfo> listed = c.transport->Enumerate();
    EXPECT_GE(listed.size(), c.listedAtLeast);
    for (const HidDeviceInfo& info : listed) {
      EXPECT_FALSE(info.path.empty());
      EXPECT_NE(info.path, unknown);
      if (c.listedOpen) {
        EXPECT_NE(c.transport->Open(info.path), nullptr) << info.path;
      }
      if (c.transport == bus.get()) emulatorPaths.push_back(info.path);
    }
  }
  // A path whose keyboard has gone is unknown again.
  bus->Unplug(keyboard);
  EXPECT_TRUE(bus->Enumerate().empty());
  for (const std::string& path : emulatorPaths) EXPECT_EQ(bus->Open(path), nullptr) << path;
}

}  // namespace
}  // namespace keltrane
