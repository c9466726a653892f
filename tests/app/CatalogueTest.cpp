#include "TempDir.h"
#include "TestPaths.h"
#include "app/Catalogue.h"

#include <gtest/gtest.h>

using namespace keltrane;
using keltrane::testing::TempDir;

namespace {

// Records what the full load hands on, in call order.
struct RecordingListener : CatalogueListener {
  std::vector<std::string> calls;
  void AddDevice(const DeviceEntry& m) override {
    calls.push_back("device " + m.name + " " + std::to_string(m.deviceType));
  }
  void AddConnection(const CatalogueEntry& c) override {
    calls.push_back("connection " + std::to_string(c.vendorId) + ":" + std::to_string(c.productId) + " mode " +
                    std::to_string(c.modeValue));
  }
  void SetVersionLabel(const std::string& t) override { calls.push_back("version " + t); }
  void SetCopyrightLabel(const std::string& t) override { calls.push_back("copyright " + t); }
  void LoadLayout(int type) override { calls.push_back("layout " + std::to_string(type)); }
  void RegisterHotplug() override { calls.push_back("hotplug"); }
};

const char* kTwoModels = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <device.info>
    <keyboard name="Alpha" device_type="150" device_info="alpha">
      <mode value="0" desc="Wired" vid="1209" pid="0x0003" product_name="Alpha Wired" hid_interface="VID_1209&amp;PID_0003"/>
    </keyboard>
    <keyboard name="Beta" device_type="201" device_info="beta">
      <mode value="0" desc="Wired" vid="0x1209" pid="0001" product_name="" hid_interface="MI_01"/>
      <mode value="1" desc="Receiver" vid="1209" pid="0002" product_name="Beta RX" hid_interface=""/>
      <mode value="2" desc="Other" vid="1209zz" pid="zz" product_name="Beta BT"/>
    </keyboard>
  </device.info>
  <software name="Keltrane" version="1.0.1">
    <website url="https://w.example/"/>
    <store url="https://s.example/"/>
    <upgrade url="https://u.example/" key="S2V5"/>
    <copyright info="(c) K"/>
  </software>
</config>
)";

}  // namespace

TEST(Catalogue, FullLoadFillsListsInFileOrderAndHandsThemOn) {
  TempDir tmp;
  tmp.Write("config.xml", kTwoModels);
  Catalogue cat;
  RecordingListener out;
  ASSERT_TRUE(cat.Load(tmp / "config.xml", &out));

  ASSERT_EQ(cat.Models().size(), 2u);
  EXPECT_EQ(cat.Models()[0].name, "Alpha");
  EXPECT_EQ(cat.Models()[1].deviceType, 201);
  EXPECT_EQ(cat.Models()[1].layoutName, "beta");
  EXPECT_EQ(cat.FindModel(201), &cat.Models()[1]);
  EXPECT_EQ(cat.FindModel(7), nullptr);

  // Each connection carries its model's type and layout and exactly its own mode attributes.
  ASSERT_EQ(cat.Connections().size(), 4u);
  struct Expect {
    const char* name;
    int type;
    const char* layout;
    int mode;
    uint32_t vid, pid;
    const char* label;
    const char* iface;
  } expected[] = {
      {"Alpha Wired", 150, "alpha", 0, 0x1209, 0x0003, "Wired", "VID_1209&PID_0003"},
      {"", 201, "beta", 0, 0x1209, 0x0001, "Wired", "MI_01"},
      {"Beta RX", 201, "beta", 1, 0x1209, 0x0002, "Receiver", ""},
      {"Beta BT", 201, "beta", 2, 0x1209, 0, "Other", ""},
  };
  for (size_t i = 0; i < 4; ++i) {
    const auto& c = cat.Connections()[i];
    const auto& e = expected[i];
    EXPECT_EQ(c.name, e.name) << i;
    EXPECT_EQ(c.deviceType, e.type) << i;
    EXPECT_EQ(c.layoutName, e.layout) << i;
    EXPECT_EQ(c.modeValue, e.mode) << i;
    EXPECT_EQ(c.vendorId, e.vid) << i;
    EXPECT_EQ(c.productId, e.pid) << i;
    EXPECT_EQ(c.modeLabel, e.label) << i;
    EXPECT_EQ(c.hidInterface, e.iface) << i;
    EXPECT_EQ(c.present, 0) << i;
  }

  EXPECT_EQ(cat.Software().version, "1.0.1");
  EXPECT_EQ(cat.Software().website, "https://w.example/");
  EXPECT_EQ(cat.Software().store, "https://s.example/");
  EXPECT_EQ(cat.Software().upgrade, "https://u.example/");
  EXPECT_EQ(cat.Software().upgradeKey, "S2V5");

  std::vector<std::string> calls = {"device Alpha 150",
                                    "connection 4617:3 mode 0",
                                    "device Beta 201",
                                    "connection 4617:1 mode 0",
                                    "connection 4617:2 mode 1",
                                    "connection 4617:0 mode 2",
                                    "version Ver: 1.0.1",
                                    "copyright (c) K",
                                    "layout 201",
                                    "hotplug"};
  EXPECT_EQ(out.calls, calls);

  // A second load replaces the lists rather than appending.
  ASSERT_TRUE(cat.Load(tmp / "config.xml", nullptr));
  EXPECT_EQ(cat.Models().size(), 2u);
  EXPECT_EQ(cat.Connections().size(), 4u);
}

TEST(Catalogue, BrokenOrMisorderedFilesKeepStartUpGoing) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    bool readable;
    size_t models;
    const char* version;
    const char* deviceName;
  } cases[] = {
      {"missing", nullptr, false, 0, "", ""},
      {"malformed", "<config><device.info></config>", false, 0, "", ""},
      {"wrong root", "<other><software name=\"X\"/></other>", false, 0, "", ""},
      {"empty", "", false, 0, "", ""},
      {"software before device.info",
       "<config><software name=\"K\" version=\"2\"/><device.info>"
       "<keyboard name=\"M\" device_type=\"201\"/></device.info></config>",
       true, 1, "", "K"},
      {"software without website",
       "<config><software name=\"K\" version=\"3\"><store url=\"s\"/>"
       "<copyright info=\"c\"/></software></config>",
       true, 0, "3", "K"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    if (c.text) tmp.Write("config.xml", c.text);
    Catalogue cat;
    RecordingListener out;
    EXPECT_EQ(cat.Load(tmp / "config.xml", &out), c.readable) << c.name;
    EXPECT_EQ(cat.Models().size(), c.models) << c.name;
    EXPECT_EQ(cat.Software().version, c.version) << c.name;
    ASSERT_GE(out.calls.size(), 2u) << c.name;
    EXPECT_EQ(out.calls[out.calls.size() - 2], "layout 201") << "the layout load runs in every case: " << c.name;
    EXPECT_EQ(out.calls.back(), "hotplug") << c.name;
    EXPECT_EQ(LoadDeviceNameFromCatalogue(tmp / "config.xml"), c.deviceName) << c.name;
  }
}

TEST(Catalogue, SoftwareWithoutWebsiteStillFindsTheLaterChildren) {
  TempDir tmp;
  tmp.Write("config.xml",
            "<config><software version=\"1\"><store url=\"S\"/><upgrade url=\"U\"/>"
            "<copyright info=\"C\"/></software></config>");
  Catalogue cat;
  RecordingListener out;
  cat.Load(tmp / "config.xml", &out);
  EXPECT_EQ(cat.Software().website, "");
  EXPECT_EQ(cat.Software().store, "S");
  EXPECT_EQ(cat.Software().upgrade, "U");
  EXPECT_NE(std::find(out.calls.begin(), out.calls.end(), "copyright C"), out.calls.end());
}

TEST(Catalogue, ShippedCatalogueNamesTheSoftwareAndBothModels) {
  Catalogue cat;
  ASSERT_TRUE(cat.Load(std::string(KELTRANE_DATA_DIR) + "/config.xml", nullptr));
  EXPECT_EQ(LoadDeviceNameFromCatalogue(std::string(KELTRANE_DATA_DIR) + "/config.xml"), "Keltrane");
  EXPECT_EQ(cat.Software().version, "1.0.1");
  // The update packages' public key: base64 of 32 bytes.
  EXPECT_EQ(cat.Software().upgradeKey.size(), 44u);
  ASSERT_NE(cat.FindModel(201), nullptr);
  bool hasCommandSetA = false;
  for (const auto& m : cat.Models()) hasCommandSetA |= m.deviceType > 0 && m.deviceType <= 200;
  EXPECT_TRUE(hasCommandSetA);
  for (const auto& c : cat.Connections()) {
    EXPECT_EQ(c.vendorId, 0x1209u);
    EXPECT_GE(c.productId, 0x0001u);
    EXPECT_LE(c.productId, 0x000Fu);
    EXPECT_FALSE(c.hidInterface.empty());
  }
  // Type 201 has a wired mode 0 and a receiver mode 1.
  std::vector<int> modes201;
  for (const auto& c : cat.Connections())
    if (c.deviceType == 201) modes201.push_back(c.modeValue);
  EXPECT_EQ(modes201, (std::vector<int>{0, 1}));
}
