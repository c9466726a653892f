// Discovery and the transport operations of the device link, against the emulator.
#include <gtest/gtest.h>

#include "device/DeviceLink.h"
#include "tests/device/SimRig.h"

namespace keltrane {
namespace {

using namespace keltrane::testing;
using sim::ReportKind;

TEST(Discovery, VendorInterfacesOneAndThreeGiveOneRecordAndTheLightChannel) {
  SimRig rig;
  rig.Plug(K7Wired());
  rig.Open();
  std::vector<DeviceRecord> records;
  rig.link.SetCurrentType(0);
  ASSERT_TRUE(rig.link.RecordsOfCurrentType(records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].interfaceNumber, 1);
  EXPECT_EQ(records[0].deviceType, 201);
  EXPECT_EQ(records[0].connectionKind, 0);
  EXPECT_EQ(records[0].online, 1);
  EXPECT_EQ(records[0].product, "Keltrane K7 Pro");
  EXPECT_TRUE(rig.link.HasLightChannel());
}

TEST(Discovery, WiredIsPreferredOverReceiver) {
  SimRig rig;
  auto receiver = rig.Plug(K7Receiver());
  auto wired = rig.Plug(K7Wired());
  rig.Open();
  EXPECT_EQ(rig.link.ConnectionKindOfCurrentType(), 0);
  ASSERT_TRUE(rig.link.SendFeatureChecked(protoB::EncodeVersionRequest()));
  EXPECT_EQ(wired->Reports().size(), 1u);
  EXPECT_TRUE(receiver->Reports().empty());
}

TEST(Discovery, ReceiverAloneIsUsedWithItsKind) {
  SimRig rig;
  auto receiver = rig.Plug(K7Receiver());
  rig.Open();
  EXPECT_EQ(rig.link.ConnectionKindOfCurrentType(), 1);
  EXPECT_NE(rig.link.CurrentHandle(), nullptr);
  EXPECT_EQ(rig.link.FindRecord(kVid, kPidK7Receiver, "", 1), 0);
  EXPECT_EQ(rig.link.FindRecord(kVid, kPidK7Receiver, "", 0), -1);
}

TEST(Discovery, OtherUsagePagesAndUnknownIdsNeverBecomeRecords) {
  SimRig rig;
  sim::KeyboardIdentity bootOnly = K7Wired();
  bootOnly.vendorChannel = false;
  bootOnly.lightChannel = false;
  rig.Plug(bootOnly);  // right ids, only boot keyboard and consumer control
  sim::KeyboardIdentity unknown = K7Wired();
  unknown.productId = kPidUnknown;  // vendor collection, but not in the catalogue
  rig.Plug(unknown);
  rig.Open(0);
  std::vector<DeviceRecord> records;
  EXPECT_FALSE(rig.link.RecordsOfCurrentType(records));
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(rig.link.HasLightChannel());
  EXPECT_EQ(rig.link.ConnectionKindOfCurrentType(), -1);
}

TEST(Discovery, ProductNameFiltersMatchTheEnumeratedString) {
  SimRig rig;
  rig.link.ClearModes();
  rig.link.AddMode(kVid, kPidK7Wired, "Keltrane K7 Pro", 201, 0, "");
  rig.link.AddMode(kVid, kPidK3Wired, "Some Other Name", 150, 0, "");
  rig.Plug(K7Wired());
  rig.Plug(K3Wired());
  rig.Open(0);
  std::vector<DeviceRecord> records;
  ASSERT_TRUE(rig.link.RecordsOfCurrentType(records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].pid, kPidK7Wired);
  EXPECT_EQ(rig.link.FindRecord(kVid, kPidK7Wired, "Keltrane K7 Pro", 0), 0);
  EXPECT_EQ(rig.link.FindRecord(kVid, kPidK7Wired, "Keltrane K7", 0), -1);
}

TEST(Discovery, UnpluggedKeyboardLeavesTheListEmpty) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  rig.Open();
  ASSERT_NE(rig.link.CurrentHandle(), nullptr);
  rig.bus->Unplug(k);
  EXPECT_TRUE(rig.link.CurrentLost());
  EXPECT_FALSE(rig.link.SendFeatureChecked(protoB::EncodeVersionRequest()));
  rig.Open();
  EXPECT_EQ(rig.link.CurrentHandle(), nullptr);
  EXPECT_FALSE(rig.link.HasLightChannel());
}

// Refresh and SetTransport let go of every handle they replace, also while the
// link is closed, and leave the opened state as it was.
TEST(Discovery, RefreshAndSetTransportReleaseTheOldHandlesOpenedOrNot) {
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened);
    SimRig rig;
    rig.Plug(K7Wired());
    rig.link.SetOpened(opened);
    rig.link.Refresh();
    rig.link.SetCurrentType(201);
    std::weak_ptr<HidHandle> first = rig.link.CurrentHandle();  // also fills the cache
    ASSERT_FALSE(first.expired());

    rig.link.Refresh();  // replaces the records, never adds to them
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(rig.link.Opened(), opened);
    std::vector<DeviceRecord> records;
    ASSERT_TRUE(rig.link.RecordsOfCurrentType(records));
    ASSERT_EQ(records.size(), 1u);
    std::weak_ptr<HidHandle> second = records[0].handle;
    records.clear();
    rig.link.CurrentHandle();
    EXPECT_TRUE(rig.link.HasLightChannel());

    rig.link.SetTransport(std::make_shared<sim::EmulatorTransport>());
    EXPECT_TRUE(second.expired());
    EXPECT_FALSE(rig.link.HasLightChannel());
    EXPECT_EQ(rig.link.Opened(), opened);
    EXPECT_EQ(rig.link.CurrentType(), 0);
  }
}

TEST(Transport, EveryOperationFailsWhileClosedOrWithoutHandle) {
  SimRig rig;
  auto k = rig.Plug(K3Wired());
  rig.link.Refresh();
  rig.link.SetCurrentType(150);  // opened still 0
  SlotTable table;
  int version = -1;
  EXPECT_FALSE(rig.link.WriteReport(protoA::EncodeFactoryReset()));
  EXPECT_FALSE(rig.link.SendFeatureChecked(protoB::EncodeVersionRequest()));
  rig.link.SetOpened(true);
  rig.link.SetCurrentType(201);  // no keyboard of that type
  EXPECT_FALSE(rig.link.WriteReport(protoA::EncodeFactoryReset()));
  EXPECT_FALSE(rig.link.WriteData(protoB::EncodeFactoryResetWireless1()));
  EXPECT_FALSE(rig.link.ReadSlotTable(table));
  EXPECT_FALSE(rig.link.ReadFirmwareVersion(version));
  EXPECT_EQ(version, -1);
  EXPECT_TRUE(k->Reports().empty());
}

// The three writers: which one a case calls.
enum class Writer { Report, Data, Light };

bool WriteWith(DeviceLink& link, Writer writer) {
  switch (writer) {
    case Writer::Report:
      return link.WriteReport(protoA::EncodeFactoryReset());
    case Writer::Data:
      return link.WriteData(protoB::EncodeFactoryResetWireless1());
    case Writer::Light:
      return link.WriteLightReport(protoA::EncodeFramePackets(ColourBufferA{})[0]);
  }
  return false;
}

TEST(Transport, FailedWritesAreRetriedOnceAfterTheirPause) {
  struct Case {
    Writer writer;
    double pauseMs;
    int interfaceNumber;
  } cases[] = {{Writer::Report, 10, 1}, {Writer::Data, 32, 1}, {Writer::Light, 10, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.writer));
    SimRig rig;
    auto k = rig.Plug(K7Wired());
    rig.Open();
    sim::FailureMode refuse;
    refuse.refuseWrites = true;
    k->SetFailure(refuse);
    EXPECT_FALSE(WriteWith(rig.link, c.writer));
    auto w = Writes(*k);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_FALSE(w[1].accepted);
    EXPECT_GE(GapMs(w[0], w[1]), c.pauseMs);
    EXPECT_EQ(w[0].bytes, w[1].bytes);
    EXPECT_EQ(w[0].bytes.size(), 65u);
    EXPECT_EQ(w[0].interfaceNumber, c.interfaceNumber);
    EXPECT_EQ(w[1].interfaceNumber, c.interfaceNumber);

    // A retry that goes out makes the write a success.
    k->ClearReports();
    sim::FailureMode refuseOnce;
    refuseOnce.refuseNextWrites = 1;
    k->SetFailure(refuseOnce);
    EXPECT_TRUE(WriteWith(rig.link, c.writer));
    w = Writes(*k);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_FALSE(w[0].accepted);
    EXPECT_TRUE(w[1].accepted);

    // An interrupted link does not wait for the retry: one write, then false.
    k->ClearReports();
    k->SetFailure(refuse);
    rig.link.Interrupt();
    EXPECT_FALSE(WriteWith(rig.link, c.writer));
    EXPECT_EQ(Writes(*k).size(), 1u);
  }
}

TEST(Transport, SendFeatureWaitsThenSendsAndReportsFalse) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  rig.Open();
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(rig.link.SendFeature(protoB::EncodeFactoryResetWired()));
  auto w = Writes(*k);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_GE(MsSince(before, w[0]), 16.0);
  EXPECT_EQ(k->State().factoryResets, 1);
}

TEST(Transport, SlotTableIsReadInFourPiecesSixteenMsApart) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  k->PresetMacroSlot(1, 0x10);
  k->PresetMacroSlot(13, 0x11);
  k->PresetRemapSlot(10, 0x12, 0x05);
  rig.Open();
  SlotTable table;
  bool complete = false;
  ASSERT_TRUE(rig.link.ReadSlotTable(table, complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(table.bytes, k->SlotTableBytes());
  EXPECT_EQ(table.MacroSlotOf(0x11), 13);
  EXPECT_EQ(table.RemapSlotOf(0x12), 10);
  auto all = k->Reports();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].kind, ReportKind::SetFeature);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(all[i].kind, ReportKind::GetFeature);
    EXPECT_GE(GapMs(all[i - 1], all[i]), 16.0);
  }

  // Reads without an answer leave their bytes as they were and the table incomplete.
  sim::FailureMode refuse;
  refuse.refuseReads = true;
  k->SetFailure(refuse);
  SlotTable kept = table;
  ASSERT_TRUE(rig.link.ReadSlotTable(kept, complete));
  EXPECT_FALSE(complete);
  EXPECT_EQ(kept.bytes, table.bytes);
}

TEST(Transport, GarbageSlotTableAnswersStayInsideTheTable) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  rig.Open();
  sim::FailureMode garbage;
  garbage.garbageAnswers = true;
  k->SetFailure(garbage);
  SlotTable table;
  ASSERT_TRUE(rig.link.ReadSlotTable(table));
  // Random key codes are only ever compared; every lookup stays within 1..13 / 1..10.
  for (int key = 0; key < 256; ++key) {
    EXPECT_LE(table.MacroSlotOf(key), 13);
    EXPECT_LE(table.RemapSlotOf(key), 10);
  }
}

TEST(Transport, FirmwareVersionAndItsRetry) {
  struct Case {
    bool wrongId;
    int reads;
  } cases[] = {{false, 1}, {true, 2}};
  for (const Case& c : cases) {
    SimRig rig;
    auto k = rig.Plug(K7Wired());
    k->SetFirmwareVersion(0x0311);
    rig.Open();
    sim::FailureMode f;
    f.wrongReportId = c.wrongId;
    k->SetFailure(f);
    int version = 0;
    auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.link.ReadFirmwareVersion(version));
    // With a wrong report id twice the version still comes from the second answer.
    EXPECT_EQ(version, 0x0311);
    auto all = k->Reports();
    ASSERT_EQ(all.size(), 1u + c.reads);
    EXPECT_EQ(all[0].bytes, std::vector<std::uint8_t>({0x07, 0xFD, 0, 0, 0, 0, 0, 0}));
    EXPECT_GE(MsSince(before, all[0]), 16.0);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(GapMs(all[i - 1], all[i]), 16.0);
  }
}

// A version is reported only from an answer that was read: a refused read (as
// from a keyboard pulled out after the request) leaves the caller's value and
// says so, instead of reporting firmware 0.
TEST(Transport, FirmwareVersionWithoutAnAnswerIsNotAVersion) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  k->SetFirmwareVersion(0x0311);
  rig.Open();
  sim::FailureMode refused;
  refused.refuseReads = true;
  k->SetFailure(refused);
  int version = -1;
  EXPECT_FALSE(rig.link.ReadFirmwareVersion(version));
  EXPECT_EQ(version, -1);
  k->SetFailure({});
  EXPECT_TRUE(rig.link.ReadFirmwareVersion(version));
  EXPECT_EQ(version, 0x0311);
}

TEST(Transport, LightChannelCarriesOnlyLightReports) {
  SimRig rig;
  auto k = rig.Plug(K7Wired());
  rig.Open();
  EXPECT_TRUE(rig.link.WriteLightReport(protoA::EncodeFramePackets(ColourBufferA{})[0]));
  EXPECT_TRUE(rig.link.WriteReport(protoA::EncodeHostColourSwitch()));
  auto w = Writes(*k);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].interfaceNumber, 3);
  EXPECT_EQ(w[1].interfaceNumber, 1);
  // A refused frame packet is retried once and then reported as failed.
  sim::FailureMode refuse;
  refuse.refuseWrites = true;
  k->SetFailure(refuse);
  EXPECT_FALSE(rig.link.WriteLightReport(protoA::EncodeFramePackets(ColourBufferA{})[0]));
  EXPECT_EQ(Writes(*k).size(), 4u);

  SimRig noLight;
  sim::KeyboardIdentity id = K7Wired();
  id.lightChannel = false;
  auto k2 = noLight.Plug(id);
  noLight.Open();
  EXPECT_FALSE(noLight.link.WriteLightReport(protoA::EncodeFramePackets(ColourBufferA{})[0]));
  EXPECT_TRUE(k2->Reports().empty());
}

TEST(Transport, InterruptedPauseEndsAtOnce) {
  SimRig rig;
  rig.link.Interrupt();
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(rig.link.Pause(5000));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  rig.link.ClearInterrupt();
  EXPECT_TRUE(rig.link.Pause(1));
}

}  // namespace
}  // namespace keltrane
