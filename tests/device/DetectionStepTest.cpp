// The detection step and what it tells the main window.
#include <gtest/gtest.h>

#include "device/DetectionStep.h"
#include "device/TaskCodes.h"
#include "tests/device/FakeDetectionHost.h"
#include "tests/device/SimRig.h"

namespace keltrane {
namespace {

using namespace keltrane::testing;

TEST(DetectionStep, WiredKeyboardIsConnectedAndQueuesFirmwareCheckThenInitialise) {
  SimRig rig;
  rig.Plug(K7Wired());
  FakeDetectionHost host;
  EXPECT_TRUE(DetectionStep::Run(rig.link, host));
  EXPECT_TRUE(host.deviceConnected);
  EXPECT_TRUE(host.keyboardPresent);
  EXPECT_EQ(host.present, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(host.resets, 1);
  EXPECT_EQ(host.deviceStates, (std::vector<std::pair<int, int>>{{201, 1}}));
  EXPECT_EQ(host.connectionKind, 0);
  EXPECT_EQ(host.shown, (std::vector<std::string>{"connected"}));
  EXPECT_EQ(host.queued, (std::vector<int>{task::kFirmwareCheck, task::kInitialise}));
  EXPECT_EQ(rig.link.CurrentType(), 201);
  EXPECT_TRUE(rig.link.Opened());
}

TEST(DetectionStep, ReceiverWithoutMatchingEntryQueuesNothing) {
  SimRig rig;
  rig.Plug(K7Receiver());
  FakeDetectionHost host;
  host.entries = {{0x1209, 0x0001, "", 201, 0}};  // catalogue list without the receiver
  host.present = {0};
  EXPECT_TRUE(DetectionStep::Run(rig.link, host));
  EXPECT_TRUE(host.deviceConnected);
  EXPECT_FALSE(host.keyboardPresent);
  EXPECT_EQ(host.connectionKind, 1);
  EXPECT_TRUE(host.queued.empty());
}

TEST(DetectionStep, UnplugThenDetectFindsNothingAndQueuesNothing) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  FakeDetectionHost host;
  ASSERT_TRUE(DetectionStep::Run(rig.link, host));
  rig.bus->Unplug(k);
  host.queued.clear();
  host.shown.clear();
  EXPECT_FALSE(DetectionStep::Run(rig.link, host));
  EXPECT_FALSE(host.deviceConnected);
  EXPECT_FALSE(host.keyboardPresent);
  EXPECT_TRUE(host.deviceStates.empty());
  EXPECT_EQ(host.shown, (std::vector<std::string>{"none"}));
  EXPECT_TRUE(host.queued.empty());
  EXPECT_EQ(rig.link.CurrentHandle(), nullptr);
}

TEST(DetectionStep, ProtocolAKeyboardAloneIsPresentButGetsNoCommands) {
  // The link's current type is 201 after every detection, so a type-150 keyboard
  // alone is shown but no command handle is chosen for it.
  SimRig rig;
  rig.Plug(K3Wired());
  FakeDetectionHost host;
  EXPECT_TRUE(DetectionStep::Run(rig.link, host));
  EXPECT_EQ(host.deviceStates, (std::vector<std::pair<int, int>>{{150, 1}}));
  EXPECT_EQ(host.connectionKind, -1);
  EXPECT_EQ(rig.link.CurrentHandle(), nullptr);
}

}  // namespace
}  // namespace keltrane
