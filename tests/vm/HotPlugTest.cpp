// Hot-plug notices without a kernel: names composed from the kernel's HID identity,
// and the handler's present marks, event kinds, values and tasks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "device/TaskCodes.h"
#include "host/DeviceMonitor.h"
#include "host/HotPlug.h"
#include "host/HotPlugTransport.h"

namespace keltrane::host {
namespace {

TEST(HotPlugNames, ParsesKernelTexts) {
  auto id = ParseHidId("0003:00001209:0000ABCD");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->bus, 3);
  EXPECT_EQ(id->vendorId, 0x1209);
  EXPECT_EQ(id->productId, 0xABCD);
  for (const char* bad : {"", "0003:1209", "0003:00001209:0000ABCD:1", "0003:0001209Z:00000001",
                          "0003:000112090:00000001", "00003:00001209:00000001", "0003::00000001",
                          "0003:00011209:00000001"})
    EXPECT_FALSE(ParseHidId(bad)) << bad;

  auto folder = ParseHidFolderName("0005:1209:0002.000A");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->bus, kBusBluetooth);
  EXPECT_EQ(folder->productId, 2);
  for (const char* bad : {"0005:1209:0002", "hidraw0", "0005:1209:0002.", "0005:12090:0002.0001"})
    EXPECT_FALSE(ParseHidFolderName(bad)) << bad;

  const struct {
    const char* phys;
    int iface;
  } phys[] = {{"usb-0000:00:14.0-1/input1", 1}, {"usb-0000:00:14.0-1.2/input3", 3},
              {"keltrane-emu-7/input12", 12},   {"usb-0000:00:14.0-1", -1},
              {"x/input", -1},                  {"x/input1a", -1},
              {"", -1},                         {"x/input99999", -1}};
  for (const auto& c : phys) EXPECT_EQ(InterfaceNumberFromPhys(c.phys), c.iface) << c.phys;
}

TEST(HotPlugNames, ComposedNameMatchesCatalogueTextsAndMarksBluetooth) {
  const struct {
    int bus;
    std::uint16_t vid, pid;
    int iface;
    const char* expected;
  } cases[] = {
      {kBusUsb, 0x1209, 0x0001, 1, "HID#VID_1209&PID_0001&MI_01#HIDRAW2"},
      {kBusUsb, 0xabcd, 0x00ef, 3, "HID#VID_ABCD&PID_00EF&MI_03#HIDRAW2"},
      {kBusUsb, 0x1209, 0x0001, -1, "HID#VID_1209&PID_0001#HIDRAW2"},
      {kBusBluetooth, 0x1209, 0x0002, 1,
       "HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&021209_PID&0002#HIDRAW2"},
  };
  for (const auto& c : cases) {
    HidNodeIdentity id{c.bus, c.vid, c.pid, c.iface, "hidraw2"};
    EXPECT_EQ(ComposeInterfaceName(id), c.expected);
  }
}

TEST(HotPlugNames, ReadsIdentityFromSysfsUevent) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("hotplug_sysfs_" + std::to_string(getpid()));
  fs::create_directories(root / "class/hidraw/hidraw4/device");
  std::ofstream(root / "class/hidraw/hidraw4/device/uevent")
      << "DRIVER=hid-generic\nHID_ID=0003:00001209:00000001\nHID_NAME=Keltrane K7 Pro\n"
         "HID_PHYS=keltrane-emu-3/input1\nHID_UNIQ=\nMODALIAS=hid:b0003g0001v00001209p00000001\n";
  auto id = ReadHidrawIdentity("/dev/hidraw4", root.string());
  ASSERT_TRUE(id);
  EXPECT_EQ(ComposeInterfaceName(*id), "HID#VID_1209&PID_0001&MI_01#HIDRAW4");
  EXPECT_FALSE(ReadHidrawIdentity("hidraw5", root.string()));       // no such node
  EXPECT_FALSE(ReadHidrawIdentity("hidraw4/../x", root.string()));  // not a node name
  EXPECT_FALSE(IdentityFromHidUevent("HID_PHYS=a/input1\n", "hidraw0"));
  fs::remove_all(root);
}

// A transport that lists fixed interfaces and opens nothing.
class ListTransport : public HidTransport {
 public:
  explicit ListTransport(std::vector<HidDeviceInfo> list) : m_list(std::move(list)) {}
  std::vector<HidDeviceInfo> Enumerate() override { return m_list; }
  std::unique_ptr<HidHandle> Open(const std::string&) override { return nullptr; }

 private:
  std::vector<HidDeviceInfo> m_list;
};

TEST(HotPlugNames, TransportFillsOnlyMissingHidrawInterfaceNumbers) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("hotplug_iface_" + std::to_string(getpid()));
  for (const char* node : {"hidraw1", "hidraw2"}) {
    fs::create_directories(root / "class/hidraw" / node / "device");
    std::ofstream(root / "class/hidraw" / node / "device/uevent")
        << "HID_ID=0003:00001209:00000001\nHID_PHYS=keltrane-emu-1/input3\n";
  }
  auto info = [](const char* path, int iface) {
    HidDeviceInfo i;
    i.path = path;
    i.interfaceNumber = iface;
    return i;
  };
  HidrawInterfaceTransport transport(
      std::make_unique<ListTransport>(std::vector<HidDeviceInfo>{
          info("/dev/hidraw1", -1),   // filled from its physical path
          info("/dev/hidraw2", 1),    // the bus's own number is kept
          info("/dev/hidraw9", -1),   // no sysfs entry: stays unknown
          info("sim:1:1209:0001:03", -1)}),
      root.string());
  std::vector<int> numbers;
  for (const HidDeviceInfo& i : transport.Enumerate()) numbers.push_back(i.interfaceNumber);
  EXPECT_EQ(numbers, (std::vector<int>{3, 1, -1, -1}));
  EXPECT_EQ(transport.Open("/dev/hidraw1"), nullptr);
  EXPECT_TRUE(HidrawInterfaceTransport(nullptr).Enumerate().empty());

  // The monitor's automatic source follows the udev daemon's control socket.
  EXPECT_EQ(ResolveMonitorSource(MonitorSource::Automatic, root.string()), MonitorSource::Kernel);
  std::ofstream(root / "control") << "";
  EXPECT_EQ(ResolveMonitorSource(MonitorSource::Automatic, root.string()), MonitorSource::Udev);
  EXPECT_EQ(ResolveMonitorSource(MonitorSource::Kernel, root.string()), MonitorSource::Kernel);
  fs::remove_all(root);
}

std::vector<CatalogueEntry> Catalogue() {
  auto entry = [](int type, int mode, const char* text, int present) {
    CatalogueEntry e;
    e.deviceType = type;
    e.modeValue = mode;
    e.hidInterface = text;
    e.present = present;
    return e;
  };
  return {entry(201, 0, "VID_1209&PID_0001&MI_01", 0), entry(202, 1, "VID_1209&PID_0002&MI_01", 1),
          entry(203, 0, "VID_1209&PID_0003&MI_01", 1)};
}

TEST(HotPlugHandler, TableOfNotices) {
  // Names that also contain a catalogue text: only the service text keeps them out.
  const std::string bt = "HID#{00001812-0000-1000-8000-00805f9b34fb}#";
  const struct {
    const char* what;
    unsigned event;
    std::string name;
    HotPlugOutcome expected;
    std::vector<int> presentAfter;
  } cases[] = {
      {"arrival of a catalogue interface", kDeviceArrival, "hid#vid_1209&pid_0001&mi_01#hidraw0",
       {1, 201, task::kDeviceArrived, 0}, {0, 1, 1}},
      {"arrival matches the first entry in order", kDeviceArrival,
       "HID#VID_1209&PID_0003&MI_01#HIDRAW1", {1, 203, task::kDeviceArrived, 2}, {0, 1, 1}},
      {"another interface of the keyboard", kDeviceArrival, "HID#VID_1209&PID_0001&MI_03#HIDRAW1",
       {}, {0, 1, 1}},
      {"removal of a present keyboard clears its mark", kDeviceRemoveComplete,
       "HID#VID_1209&PID_0002&MI_01#HIDRAW0", {2, 1, task::kDeviceRemoved, 1}, {0, 0, 1}},
      {"removal of a keyboard never marked present", kDeviceRemoveComplete,
       "HID#VID_1209&PID_0001&MI_01#HIDRAW0", {}, {0, 1, 1}},
      {"Bluetooth arrival", kDeviceArrival, bt + "VID_1209&PID_0001&MI_01", {}, {0, 1, 1}},
      {"Bluetooth removal", kDeviceRemoveComplete, bt + "VID_1209&PID_0002&MI_01", {}, {0, 1, 1}},
      {"other event", 0x0007, "HID#VID_1209&PID_0001&MI_01", {}, {0, 1, 1}},
      {"unknown keyboard", kDeviceArrival, "HID#VID_1209&PID_0009&MI_01", {}, {0, 1, 1}},
  };
  for (const auto& c : cases) {
    std::vector<CatalogueEntry> list = Catalogue();
    const HotPlugOutcome got = HandleDeviceChange(c.event, c.name, list);
    EXPECT_EQ(got.eventKind, c.expected.eventKind) << c.what;
    EXPECT_EQ(got.eventValue, c.expected.eventValue) << c.what;
    EXPECT_EQ(got.task, c.expected.task) << c.what;
    EXPECT_EQ(got.entry, c.expected.entry) << c.what;
    for (std::size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(list[i].present, c.presentAfter[i]) << c.what << " entry " << i;
  }
}

TEST(HotPlugHandler, EmptyInterfaceTextMatchesEveryNonBluetoothName) {
  std::vector<CatalogueEntry> list(1);
  list[0].deviceType = 205;
  EXPECT_EQ(HandleDeviceChange(kDeviceArrival, "anything", list).task, task::kDeviceArrived);
  EXPECT_EQ(HandleDeviceChange(kDeviceRemoveComplete, "anything", list).task, 0);  // not present
  list[0].present = 1;
  EXPECT_EQ(HandleDeviceChange(kDeviceArrival, std::string(kBluetoothHidService), list).task, 0);
  EXPECT_EQ(HandleDeviceChange(kDeviceRemoveComplete, "anything", list).task, task::kDeviceRemoved);
  EXPECT_EQ(list[0].present, 0);
}

}  // namespace
}  // namespace keltrane::host
