// The emulated keyboard on a real kernel: hidapi finds its hidraw nodes, both command
// sets travel through hidraw to the emulator, and its key presses arrive on evdev.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/DeviceLink.h"
#include "device/HidapiTransport.h"
#include "device/ProtocolA.h"
#include "device/ProtocolB.h"
#include "host/HotPlugTransport.h"
#include "sim/UhidKeyboard.h"
#include "tests/vm/VmTestSupport.h"

namespace keltrane {
namespace {

using sim::EmulatedKeyboard;
using vmtest::WaitFor;

constexpr std::uint16_t kVid = 0x1209;
constexpr std::uint16_t kPid = 0x0001;

std::vector<HidDeviceInfo> OurInterfaces(HidTransport& transport) {
  std::vector<HidDeviceInfo> out;
  for (HidDeviceInfo& info : transport.Enumerate())
    if (info.vendorId == kVid && info.productId == kPid) out.push_back(std::move(info));
  return out;
}

class UhidKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KELTRANE_REQUIRE_GUEST();
    ASSERT_TRUE(uhid.Plug()) << uhid.LastError();
    // hidraw nodes appear once the kernel has bound hid-generic to all four devices.
    ASSERT_TRUE(WaitFor([&] { return OurInterfaces(*transport).size() == 4; }))
        << "hidraw nodes of the emulated keyboard did not appear";
  }

  std::shared_ptr<EmulatedKeyboard> keyboard = std::make_shared<EmulatedKeyboard>();
  sim::UhidKeyboard uhid{keyboard};
  std::shared_ptr<HidTransport> transport =
      std::make_shared<host::HidrawInterfaceTransport>(std::make_unique<HidapiTransport>());
};

TEST_F(UhidKeyboardTest, HidapiFindsEveryInterfaceWithItsUsageAndNumber) {
  HidapiTransport plain;
  int vendorCollections = 0;
  for (const HidDeviceInfo& info : OurInterfaces(plain)) {
    EXPECT_EQ(info.path.rfind("/dev/hidraw", 0), 0u) << info.path;
    if (info.usagePage == kVendorUsagePage && info.usage == kVendorUsage) ++vendorCollections;
  }
  EXPECT_EQ(vendorCollections, 2);

  // The interface numbers come from the physical path the emulated device carries.
  std::vector<std::pair<int, int>> seen;  // (interface, usage page)
  for (const HidDeviceInfo& info : OurInterfaces(*transport)) seen.emplace_back(info.interfaceNumber, info.usagePage);
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<int, int>> expected = {
      {EmulatedKeyboard::kBootInterface, 0x01},
      {EmulatedKeyboard::kCommandInterface, kVendorUsagePage},
      {EmulatedKeyboard::kConsumerInterface, 0x0C},
      {EmulatedKeyboard::kLightInterface, kVendorUsagePage}};
  EXPECT_EQ(seen, expected);
}

TEST_F(UhidKeyboardTest, BothCommandSetsTravelThroughHidraw) {
  DeviceLink link(transport);
  link.AddMode(kVid, kPid, "", 201, 0, "VID_1209&PID_0001&MI_01");
  link.Refresh();
  link.SetOpened(true);
  std::vector<DeviceRecord> records;
  ASSERT_TRUE(link.RecordsOfCurrentType(records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].interfaceNumber, EmulatedKeyboard::kCommandInterface);
  EXPECT_TRUE(link.HasLightChannel());
  link.SetCurrentType(201);
  ASSERT_TRUE(link.CurrentHandle());

  // Command set A: output reports, a multi-packet key map, a frame on the light channel.
  ASSERT_TRUE(link.WriteReport(protoA::EncodeSelectMode(5)));
  KeyMapBufferA keyMap{};
  for (std::size_t i = 0; i < keyMap.size(); ++i) keyMap[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (const OutputReport& r : protoA::EncodeKeyMapPackets(keyMap)) ASSERT_TRUE(link.WriteReport(r));
  ColourBufferA frame{};
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(255 - i % 251);
  for (const OutputReport& r : protoA::EncodeFramePackets(frame)) ASSERT_TRUE(link.WriteLightReport(r));
  // The same reports handed to a second emulator directly: what hidraw delivered
  // must leave the same state.
  EmulatedKeyboard direct;
  for (const OutputReport& r : protoA::EncodeKeyMapPackets(keyMap))
    direct.OnWrite(EmulatedKeyboard::kCommandInterface, r.data(), r.size());
  for (const OutputReport& r : protoA::EncodeFramePackets(frame))
    direct.OnWrite(EmulatedKeyboard::kLightInterface, r.data(), r.size());

  // Command set B: feature reports written and read back.
  keyboard->SetFirmwareVersion(0x0207);
  ASSERT_TRUE(link.SendFeatureChecked(protoB::EncodeRemapSlot(2, 0x41, 0x42)));
  int version = 0;
  ASSERT_TRUE(link.ReadFirmwareVersion(version));
  EXPECT_EQ(version, 0x0207);
  SlotTable table;
  bool complete = false;
  ASSERT_TRUE(link.ReadSlotTable(table, complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(table.bytes, keyboard->SlotTableBytes());
  EXPECT_EQ(table.RemapSlotKey(2), 0x41);

  const sim::KeyboardState state = keyboard->State();
  EXPECT_EQ(state.selectedModeA, 5);
  EXPECT_EQ(state.keyMap, direct.State().keyMap);
  EXPECT_EQ(state.frame, direct.State().frame);
  EXPECT_NE(state.keyMap, KeyMapBufferA{});
  EXPECT_NE(state.frame, ColourBufferA{});
  EXPECT_EQ(state.framesShown, 1);
  EXPECT_EQ(state.remapSlots[2], std::make_pair(0x41, 0x42));
  for (const sim::RecordedReport& r : keyboard->Reports()) EXPECT_TRUE(r.accepted);
}

// The evdev node of the device whose physical path is `phys`; -1 when none.
int OpenEvdevByPhys(const std::string& phys) {
  DIR* dir = opendir("/dev/input");
  if (dir == nullptr) return -1;
  int found = -1;
  while (dirent* e = readdir(dir)) {
    if (std::string(e->d_name).rfind("event", 0) != 0) continue;
    const int fd = open(("/dev/input/" + std::string(e->d_name)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char text[128] = {};
    if (ioctl(fd, EVIOCGPHYS(sizeof text - 1), text) >= 0 && phys == text) {
      found = fd;
      break;
    }
    close(fd);
  }
  closedir(dir);
  return found;
}

// Reads key events (type EV_KEY) until `count` arrived or a second passed without one.
std::vector<std::pair<int, int>> ReadKeys(int fd, std::size_t count) {
  std::vector<std::pair<int, int>> keys;
  while (keys.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    input_event ev{};
    while (read(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev))
      if (ev.type == EV_KEY) keys.emplace_back(ev.code, ev.value);
  }
  return keys;
}

TEST_F(UhidKeyboardTest, InjectedKeysArriveOnTheEvdevNode) {
  int fd = -1;
  ASSERT_TRUE(WaitFor([&] { return (fd = OpenEvdevByPhys(uhid.Phys(EmulatedKeyboard::kBootInterface))) >= 0; }))
      << "no evdev node for " << uhid.Phys(EmulatedKeyboard::kBootInterface);
  // Usages 0x04 (A), 0xE1 (left shift), 0x29 (Escape).
  EXPECT_TRUE(uhid.PressKey(0xE1));
  EXPECT_TRUE(uhid.PressKey(0x04));
  EXPECT_TRUE(uhid.ReleaseKey(0x04));
  EXPECT_TRUE(uhid.ReleaseKey(0xE1));
  EXPECT_TRUE(uhid.PressKey(0x29));
  EXPECT_TRUE(uhid.ReleaseKey(0x29));
  const std::vector<std::pair<int, int>> expected = {{KEY_LEFTSHIFT, 1}, {KEY_A, 1}, {KEY_A, 0},
                                                     {KEY_LEFTSHIFT, 0}, {KEY_ESC, 1}, {KEY_ESC, 0}};
  EXPECT_EQ(ReadKeys(fd, expected.size()), expected);
  close(fd);

  // Media keys come from the consumer-control interface's own node.
  ASSERT_TRUE(WaitFor([&] { return (fd = OpenEvdevByPhys(uhid.Phys(EmulatedKeyboard::kConsumerInterface))) >= 0; }));
  EXPECT_TRUE(uhid.PressConsumer(0xE9));  // volume up
  EXPECT_TRUE(uhid.ReleaseConsumer());
  EXPECT_TRUE(uhid.PressConsumer(0xCD));  // play/pause
  EXPECT_TRUE(uhid.ReleaseConsumer());
  const std::vector<std::pair<int, int>> media = {
      {KEY_VOLUMEUP, 1}, {KEY_VOLUMEUP, 0}, {KEY_PLAYPAUSE, 1}, {KEY_PLAYPAUSE, 0}};
  EXPECT_EQ(ReadKeys(fd, media.size()), media);
  close(fd);
}

TEST(UhidKeyboardLimits, SeventhKeyAndUnpluggedKeyboardFail) {
  KELTRANE_REQUIRE_GUEST();
  sim::UhidKeyboard uhid{std::make_shared<EmulatedKeyboard>()};
  EXPECT_FALSE(uhid.PressKey(0x04));  // not plugged
  ASSERT_TRUE(uhid.Plug()) << uhid.LastError();
  for (std::uint8_t k = 0x04; k < 0x0A; ++k) EXPECT_TRUE(uhid.PressKey(k));
  EXPECT_FALSE(uhid.PressKey(0x0A));
  EXPECT_TRUE(uhid.PressKey(0xE0));  // modifiers have their own bits
  uhid.Unplug();
  EXPECT_FALSE(uhid.ReleaseKey(0x04));
  EXPECT_FALSE(uhid.PressConsumer(0xE9));
}

}  // namespace
}  // namespace keltrane
