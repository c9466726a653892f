// The keyboard emulator on its own: interfaces, state kept from each command set,
// read-backs, the record, plugging and the injected failures.
#include <gtest/gtest.h>

#include <chrono>

#include "device/ProtocolA.h"
#include "device/ProtocolB.h"
#include "sim/EmulatedKeyboard.h"
#include "sim/EmulatorTransport.h"

namespace keltrane::sim {
namespace {

struct Bus {
  std::shared_ptr<EmulatorTransport> bus = std::make_shared<EmulatorTransport>();
  std::shared_ptr<EmulatedKeyboard> kbd = std::make_shared<EmulatedKeyboard>();
  std::unique_ptr<HidHandle> command;
  std::unique_ptr<HidHandle> light;

  Bus() {
    bus->Plug(kbd);
    for (const HidDeviceInfo& i : bus->Enumerate()) {
      if (i.interfaceNumber == 1) command = bus->Open(i.path);
      if (i.interfaceNumber == 3) light = bus->Open(i.path);
    }
  }
  int Feature(const FeatureReport& f) { return command->SendFeatureReport(f.data(), f.size()); }
  int Output(const OutputReport& r) { return command->Write(r.data(), r.size()); }
  FeatureReport Read() {
    FeatureReport f{kFeatureReportId};
    command->GetFeatureReport(f.data(), f.size());
    return f;
  }
};

TEST(EmulatedKeyboard, PresentsBootConsumerAndTwoVendorInterfaces) {
  Bus b;
  auto list = b.bus->Enumerate();
  ASSERT_EQ(list.size(), 4u);
  struct Want {
    int iface, page, usage;
  } want[] = {{0, 0x01, 0x06}, {1, 0xFF01, 1}, {2, 0x0C, 1}, {3, 0xFF01, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].interfaceNumber, want[i].iface);
    EXPECT_EQ(list[i].usagePage, want[i].page);
    EXPECT_EQ(list[i].usage, want[i].usage);
    EXPECT_EQ(list[i].vendorId, 0x1209);
    EXPECT_EQ(list[i].product, "Keltrane K7 Pro");
  }
  EXPECT_EQ(b.bus->Open("sim:none"), nullptr);
}

TEST(EmulatedKeyboard, MacroImageIsKeptOnlyWhenAll28ReportsArrive) {
  Bus b;
  auto reports = protoB::EncodeMacroSlotReports(protoB::BuildMacroImage(3, 0x22, 1, protoB::ShortcutSteps(1)));
  for (int i = 0; i < 27; ++i) b.Feature(reports[static_cast<std::size_t>(i)]);
  EXPECT_EQ(b.kbd->SlotTableBytes()[3], 0);
  b.Feature(reports[27]);
  EXPECT_EQ(b.kbd->SlotTableBytes()[3], 0x22);
  // An image broken off by another command is dropped.
  auto other = protoB::EncodeMacroSlotReports(protoB::BuildMacroImage(4, 0x23, 1, {}));
  for (int i = 0; i < 10; ++i) b.Feature(other[static_cast<std::size_t>(i)]);
  b.Feature(protoB::EncodeRemapSlot(1, 0x30, 0x05));
  for (int i = 10; i < 28; ++i) b.Feature(other[static_cast<std::size_t>(i)]);
  auto table = b.kbd->SlotTableBytes();
  EXPECT_EQ(table[4], 0);
  EXPECT_EQ(table[14], 0x30);
  // Slot numbers the keyboard does not have change nothing.
  b.Feature(protoB::EncodeRemapSlot(11, 0x31, 0x05));
  for (auto& r : protoB::EncodeMacroSlotReports(protoB::BuildMacroImage(14, 0x24, 1, {}))) b.Feature(r);
  EXPECT_EQ(b.kbd->SlotTableBytes(), table);
}

TEST(EmulatedKeyboard, AnswersSlotTableAndVersionReadBacks) {
  Bus b;
  b.kbd->PresetMacroSlot(2, 0x41);
  b.kbd->PresetRemapSlot(1, 0x42, 0x04);
  b.kbd->SetFirmwareVersion(0x0A0B);
  b.Feature(protoB::EncodeSlotTableRequest());
  std::array<std::uint8_t, 28> got{};
  for (int i = 0; i < 4; ++i) {
    FeatureReport f = b.Read();
    EXPECT_EQ(f[0], 0x07);
    std::copy(f.begin() + 1, f.end(), got.begin() + 7 * i);
  }
  EXPECT_EQ(got[2], 0x41);
  EXPECT_EQ(got[14], 0x42);
  b.Feature(protoB::EncodeVersionRequest());
  FeatureReport v = b.Read();
  EXPECT_EQ(v[1], 0x0A);
  EXPECT_EQ(v[2], 0x0B);
}

TEST(EmulatedKeyboard, KeepsProtocolAStateByDeclaredLengths) {
  Bus b;
  KeyMapBufferA map{};
  map.fill(0x11);
  for (auto& p : protoA::EncodeKeyMapPackets(map)) b.Output(p);
  auto state = b.kbd->State();
  EXPECT_EQ(state.keyMap[219], 0x11);  // 180 + 40 declared bytes
  EXPECT_EQ(state.keyMap[220], 0);
  b.Output(protoA::EncodeSelectMode(4));
  b.Output(protoA::EncodeHostColourSwitch());
  ColourBufferA frame{};
  frame[0] = 9;
  for (auto& p : protoA::EncodeFramePackets(frame)) b.Output(p);  // wrong channel: ignored
  for (auto& p : protoA::EncodeFramePackets(frame)) b.light->Write(p.data(), p.size());
  state = b.kbd->State();
  EXPECT_EQ(state.selectedModeA, 4);
  EXPECT_TRUE(state.hostColours);
  EXPECT_EQ(state.framesShown, 1);
  EXPECT_EQ(state.frame[0], 9);

  // A shortcut packet declares 3 x n step bytes behind its play count and n; the
  // keyboard keeps all n steps, the last release included.
  b.Output(protoA::EncodeShortcutPacket(13, 2));  // Alt+Space, X: six steps
  const std::uint8_t shortcut[] = {1,    6,    0xE2, 0x64, 0x80, 0x2C, 0x64, 0x80, 0x1B, 0x64, 0x80,
                                   0x1B, 0x64, 0x00, 0x2C, 0x64, 0x00, 0xE2, 0x64, 0x00, 0};
  auto kept = b.kbd->State().macrosA[2];
  for (std::size_t i = 0; i < sizeof shortcut; ++i) EXPECT_EQ(kept[i], shortcut[i]) << i;
  // A macro packet is kept by its declared length.
  MacroBufferA macro{};
  int total = protoA::BuildMacroBuffer(macro, true, 2, {{2, 0x04, 20}, {3, 0x04, 20}});
  macro[total] = 0x99;  // past the declared bytes: not kept
  b.Output(protoA::EncodeMacroPackets(macro, total, 3)[0]);
  kept = b.kbd->State().macrosA[3];
  for (int i = 0; i < total; ++i) EXPECT_EQ(kept[static_cast<std::size_t>(i)], macro[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(kept[static_cast<std::size_t>(total)], 0);
}

TEST(EmulatedKeyboard, CommandsTakeEffectOnlyOnTheirChannel) {
  // Commands belong to the command interface (1), frames to the light interface (3);
  // the boot keyboard and consumer control interfaces carry neither.
  Bus b;
  std::unique_ptr<HidHandle> boot, consumer;
  for (const HidDeviceInfo& i : b.bus->Enumerate()) {
    if (i.interfaceNumber == 0) boot = b.bus->Open(i.path);
    if (i.interfaceNumber == 2) consumer = b.bus->Open(i.path);
  }
  ASSERT_TRUE(boot && consumer);
  KeyMapBufferA map{};
  map.fill(0x22);
  auto keyMap = protoA::EncodeKeyMapPackets(map)[0];
  auto reset = protoA::EncodeFactoryReset();
  auto wiredReset = protoB::EncodeFactoryResetWired();
  for (HidHandle* h : {boot.get(), consumer.get(), b.light.get()}) {
    h->Write(keyMap.data(), keyMap.size());
    h->Write(reset.data(), reset.size());
    EXPECT_EQ(h->SendFeatureReport(wiredReset.data(), wiredReset.size()), -1);
    FeatureReport f{kFeatureReportId};
    EXPECT_EQ(h->GetFeatureReport(f.data(), f.size()), -1);
  }
  ColourBufferA frame{};
  frame[0] = 7;
  for (auto& p : protoA::EncodeFramePackets(frame)) boot->Write(p.data(), p.size());
  auto state = b.kbd->State();
  EXPECT_EQ(state.factoryResets, 0);
  EXPECT_EQ(state.keyMap[0], 0);
  EXPECT_EQ(state.framesShown, 0);
  EXPECT_EQ(state.frame[0], 0);

  b.Output(keyMap);
  b.Feature(wiredReset);
  b.Output(keyMap);
  EXPECT_EQ(b.kbd->State().factoryResets, 1);
  EXPECT_EQ(b.kbd->State().keyMap[0], 0x22);
}

TEST(EmulatedKeyboard, WirelessResetNeedsBothReports) {
  Bus b;
  OutputReport second{};
  auto p2 = protoB::EncodeFactoryResetWireless2();
  std::copy(p2.begin(), p2.end(), second.begin() + 1);
  b.Output(second);
  EXPECT_EQ(b.kbd->State().factoryResets, 0);
  OutputReport first{};
  auto p1 = protoB::EncodeFactoryResetWireless1();
  std::copy(p1.begin(), p1.end(), first.begin() + 1);
  b.Output(first);
  b.Output(second);
  EXPECT_EQ(b.kbd->State().factoryResets, 1);
}

TEST(EmulatedKeyboard, InjectedFailures) {
  Bus b;
  FailureMode f;
  f.refuseWrites = true;
  b.kbd->SetFailure(f);
  EXPECT_EQ(b.Feature(protoB::EncodeFactoryResetWired()), -1);
  EXPECT_EQ(b.kbd->State().factoryResets, 0);
  auto reports = b.kbd->Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].accepted);

  f = {};
  f.wrongReportId = true;
  b.kbd->SetFailure(f);
  EXPECT_EQ(b.Read()[0], 0x06);

  f = {};
  f.refuseReads = true;
  b.kbd->SetFailure(f);
  FeatureReport refused{kFeatureReportId};
  EXPECT_EQ(b.command->GetFeatureReport(refused.data(), refused.size()), -1);
  EXPECT_TRUE(b.kbd->Plugged());

  f = {};
  f.answerDelayMs = 20;
  b.kbd->SetFailure(f);
  auto before = std::chrono::steady_clock::now();
  b.Read();
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));

  f = {};
  f.vanishAfterReports = 2;
  b.kbd->SetFailure(f);
  EXPECT_GT(b.Feature(protoB::EncodeVersionRequest()), 0);
  EXPECT_GT(b.Feature(protoB::EncodeVersionRequest()), 0);
  EXPECT_EQ(b.Feature(protoB::EncodeVersionRequest()), -1);
  EXPECT_FALSE(b.kbd->Plugged());
  EXPECT_TRUE(b.command->Disconnected());
  EXPECT_TRUE(b.bus->Enumerate().empty());
  EXPECT_EQ(b.command->LastError(), "No such device");
}

TEST(EmulatedKeyboard, UnplugAndReplug) {
  Bus b;
  b.bus->Unplug(b.kbd);
  EXPECT_TRUE(b.bus->Enumerate().empty());
  EXPECT_EQ(b.Output(protoA::EncodeFactoryReset()), -1);
  EXPECT_EQ(b.bus->Open(b.kbd->Interfaces()[1].path), nullptr);
  b.bus->Plug(b.kbd);
  EXPECT_EQ(b.bus->Enumerate().size(), 4u);
  EXPECT_GT(b.Output(protoA::EncodeFactoryReset()), 0);  // the old handle works again
}

}  // namespace
}  // namespace keltrane::sim
