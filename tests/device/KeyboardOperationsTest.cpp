// Apply and read-back operations against the keyboard emulator: the reports sent,
// their order and pauses, and the state the keyboard ends up with.
#include <gtest/gtest.h>

#include <string>

#include "device/KeyboardOperations.h"
#include "tests/device/FakeKeyboard.h"
#include "tests/device/SimRig.h"

namespace keltrane {
namespace {

using namespace keltrane::testing;
using sim::ReportKind;

// Set-B writes in a short form: "M<slot>" for the first report of a macro image,
// "R<slot>:<key>:<target>" for a remap slot; other reports are left out.
std::vector<std::string> SlotWrites(const sim::EmulatedKeyboard& k) {
  std::vector<std::string> out;
  for (const auto& r : Writes(k)) {
    if (r.kind != ReportKind::SetFeature) continue;
    if (r.bytes[1] == 0xF1) out.push_back("M" + std::to_string(r.bytes[3]));
    if (r.bytes[1] == 0xFA)
      out.push_back("R" + std::to_string(r.bytes[3]) + ":" + std::to_string(r.bytes[4]) + ":" +
                    std::to_string(r.bytes[6]));
  }
  return out;
}

struct OpsRig {
  SimRig rig;
  std::shared_ptr<sim::EmulatedKeyboard> kbd;
  FakeKeyboardData data;
  FakeHost host;
  KeyboardOperations ops{rig.link, data, host, host, host};

  explicit OpsRig(sim::KeyboardIdentity id = K7Wired(), int type = 201) {
    kbd = rig.Plug(std::move(id));
    rig.Open(type);
    host.type = type;
    host.kind = rig.link.ConnectionKindOfCurrentType();
  }
};

TEST(WriteKeysB, WholeLayerClearsUsedSlotsThenNumbersFromOne) {
  OpsRig o;
  o.kbd->PresetMacroSlot(1, 0x50);
  o.kbd->PresetMacroSlot(4, 0x51);
  o.kbd->PresetRemapSlot(2, 0x52, 0x05);
  o.kbd->PresetMacroSlot(13, 0x53);  // the whole-layer write clears slots 1..12 only
  o.data.Macro(1, 2, 1);
  o.data.Map(0x04, 3, 1);     // macro
  o.data.Map(0x05, 2, 0x29);  // key
  o.data.Map(0x06, 7, 2);     // shortcut
  o.data.Map(0x07, 0, 0);     // default: skipped
  o.data.Map(0x08, 3, 1);     // macro
  o.data.Map(0x09, 2, 0x2A);  // key
  o.ops.WriteKeyAssignments();
  EXPECT_EQ(SlotWrites(*o.kbd),
            (std::vector<std::string>{"M1", "M4", "R2:0:0", "M1", "R1:5:41", "M2", "M3", "R2:9:42"}));
  auto table = o.kbd->SlotTableBytes();
  EXPECT_EQ(table[1], 0x04);
  EXPECT_EQ(table[2], 0x06);
  EXPECT_EQ(table[3], 0x08);
  EXPECT_EQ(table[4], 0);  // cleared
  EXPECT_EQ(table[13], 0x53);
  EXPECT_EQ(table[14], 0x05);
  EXPECT_EQ(table[15], 0x09);
  // The macro image carries play count and steps: 'A' pressed, released, 20 ms.
  auto slot1 = o.kbd->State().macroSlots[1];
  const std::uint8_t head[] = {1, 1, 0x04, 2, 0x04, 0x02, 0x04, 0x82, 0};
  for (std::size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(slot1[i], head[i]) << i;
  // Every feature report goes at least 16 ms after the one before.
  auto w = Writes(*o.kbd);
  for (std::size_t i = 1; i < w.size(); ++i) EXPECT_GE(GapMs(w[i - 1], w[i]), 16.0) << i;
}

TEST(WriteKeysB, WholeLayerNeverNumbersPastTheKeyboardsSlots) {
  OpsRig o;
  for (int i = 0; i < 15; ++i) o.data.Map(0x04 + i, 7, 1 + i % 15);  // 15 shortcuts
  for (int i = 0; i < 12; ++i) o.data.Map(0x20 + i, 2, 0x04 + i);    // 12 remaps
  o.ops.WriteKeyAssignments();
  int macros = 0, remaps = 0;
  for (const auto& r : Writes(*o.kbd)) {
    if (r.bytes[1] == 0xF1) {
      ++macros;
      EXPECT_GE(r.bytes[3], 1);
      EXPECT_LE(r.bytes[3], 13);
    }
    if (r.bytes[1] == 0xFA) {
      ++remaps;
      EXPECT_GE(r.bytes[3], 1);
      EXPECT_LE(r.bytes[3], 10);
    }
  }
  EXPECT_EQ(macros, 13);
  EXPECT_EQ(remaps, 10);
}

TEST(WriteKeysB, GarbageSlotTableNeverSendsSlotsTheKeyboardLacks) {
  OpsRig o;
  sim::FailureMode garbage;
  garbage.garbageAnswers = true;
  o.kbd->SetFailure(garbage);
  o.data.Map(0x04, 7, 1);
  o.ops.WriteKeyAssignments();
  int clears = 0;
  for (const auto& r : Writes(*o.kbd)) {
    if (r.bytes[1] == 0xF1) {
      EXPECT_GE(r.bytes[3], 1);
      EXPECT_LE(r.bytes[3], 12 + 1);
    }
    if (r.bytes[1] == 0xFA) {
      EXPECT_GE(r.bytes[3], 1);
      EXPECT_LE(r.bytes[3], 10);
      ++clears;
    }
  }
  EXPECT_LE(clears, 10);
  EXPECT_EQ(SlotWrites(*o.kbd).back(), "M1");  // the layer's one shortcut, last
}

TEST(WriteKeysB, SingleKeyCases) {
  struct Case {
    const char* name;
    int presetMacroSlot, presetRemapSlot;  // slot that already holds key 0x10, 0 = none
    int type, value;                       // stored mapping of key 0x10 (type -1: no row)
    std::vector<std::string> want;
  } cases[] = {
      {"macro key moved to another macro rewrites its slot", 5, 0, 3, 1, {"M5"}},
      {"new macro goes to the first free slot", 0, 0, 7, 3, {"M2"}},
      {"key mapping goes to its remap slot", 0, 4, 2, 0x2C, {"R4:16:44"}},
      {"default key clears the remap slot it sat in", 0, 3, -1, 0, {"R3:0:0"}},
      {"stored type 0 sends nothing for its remap slot", 0, 3, 0, 5, {}},
      {"default key clears its macro slot", 6, 0, -1, 0, {"M6"}},
  };
  for (const Case& c : cases) {
    OpsRig o;
    o.kbd->PresetMacroSlot(1, 0x44);  // slot 1 is taken by another key
    if (c.presetMacroSlot) o.kbd->PresetMacroSlot(c.presetMacroSlot, 0x10);
    if (c.presetRemapSlot) o.kbd->PresetRemapSlot(c.presetRemapSlot, 0x10, 0x30);
    o.data.Macro(1, 1, 2);
    if (c.type >= 0) o.data.Map(0x10, c.type, c.value);
    o.host.singleKey = true;
    o.host.currentKey = 0x10;
    auto before = std::chrono::steady_clock::now();
    o.ops.WriteKeyAssignments();
    EXPECT_EQ(SlotWrites(*o.kbd), c.want) << c.name;
    EXPECT_FALSE(o.host.singleKey) << c.name;
    // 100 ms after the slot table read before the key's write.
    auto all = o.kbd->Reports();
    ASSERT_GE(all.size(), 5u);
    if (all.size() > 5) {
      EXPECT_GE(GapMs(all[4], all[5]), 100.0) << c.name;
    }
    EXPECT_GE(MsSince(before, all[1]), 16.0);
  }
}

TEST(WriteKeysB, SingleKeyMarkerIsClearedEvenWhenTheKeyboardIsGone) {
  // A single-key change that finds no keyboard must not turn the next whole-layer
  // write (after the keyboard is back) into a write of that one key.
  OpsRig o;
  o.data.Map(0x04, 7, 1);
  o.data.Map(0x05, 7, 2);
  o.rig.bus->Unplug(o.kbd);
  o.host.singleKey = true;
  o.host.currentKey = 0x04;
  o.ops.WriteKeyAssignments();
  EXPECT_FALSE(o.host.singleKey);

  o.rig.bus->Plug(o.kbd);
  o.rig.Open();
  o.kbd->ClearReports();
  o.ops.WriteKeyAssignments();
  EXPECT_EQ(SlotWrites(*o.kbd), (std::vector<std::string>{"M1", "M2"}));
}

TEST(WriteKeysB, MacroWithoutStoredHeaderIsWrittenWithoutKeyAndCount) {
  OpsRig o;
  o.data.steps[9] = {{0, 9, 2, 0, 'B', 5, ""}};  // steps, but no macro row
  o.data.Map(0x10, 3, 9);
  o.ops.WriteKeyAssignments();
  auto image = o.kbd->State().macroSlots[1];
  const std::uint8_t want[] = {1, 1, 0, 0, 0x05, 0x01, 0};
  for (std::size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(image[i], want[i]) << i;
}

TEST(WriteKeysB, UnplugInTheMiddleEndsTheWriteQuietly) {
  OpsRig o;
  for (int i = 0; i < 5; ++i) o.data.Map(0x04 + i, 7, 1);
  sim::FailureMode vanish;
  vanish.vanishAfterReports = 10;  // in the middle of the first macro image
  o.kbd->SetFailure(vanish);
  o.ops.WriteKeyAssignments();
  EXPECT_FALSE(o.kbd->Plugged());
  auto w = Writes(*o.kbd);
  int refused = 0;
  for (const auto& r : w) refused += r.accepted ? 0 : 1;
  EXPECT_EQ(refused, 1);  // one failed report, then the write stops
}

TEST(WriteKeysA, MacrosShortcutsAndKeyMapWithTheirPauses) {
  OpsRig o(K3Wired(), 150);
  o.data.Macro(1, 300, 10);  // 20 steps: 63 bytes, two packets
  o.data.Macro(2, 0, 1);
  o.data.Map(0x04, 3, 1);
  o.data.Map(0x05, 7, 4);
  o.data.Map(0x06, 3, 2);
  o.data.Map(0x07, 2, 0x29);
  o.data.Map(0x08, 1, 1);
  o.host.positionOverride[0x09] = 180;  // past the buffer: skipped
  o.data.Map(0x09, 2, 0x2A);
  o.ops.WriteKeyAssignments();

  EXPECT_EQ(o.ops.SlotMap(), (MacroSlotMap{{0x04, 0}, {0x06, 1}, {0x05, 2}}));
  auto w = Writes(*o.kbd);
  std::vector<int> commands;
  for (const auto& r : w) commands.push_back(r.bytes[1]);
  EXPECT_EQ(commands, (std::vector<int>{0x8E, 0x8E, 0x8E, 0x8E, 0x8D, 0x8D, 0x8D, 0x8D}));
  EXPECT_EQ(w[0].bytes[5], 0);  // slot 0, two packets
  EXPECT_EQ(w[1].bytes[5], 0);
  EXPECT_EQ(w[2].bytes[5], 1);
  EXPECT_EQ(w[3].bytes[5], 2);  // the shortcut after the macros
  EXPECT_EQ(w[3].bytes[7], 4);
  EXPECT_GE(GapMs(w[0], w[1]), 100.0);
  EXPECT_GE(GapMs(w[1], w[2]), 110.0);  // 10 ms before the macro, 100 before its packet
  EXPECT_GE(GapMs(w[2], w[3]), 10.0);
  EXPECT_GE(GapMs(w[3], w[4]), 30.0);  // 20 ms, then 10 before the key-map packet
  for (std::size_t i = 5; i < 8; ++i) EXPECT_GE(GapMs(w[i - 1], w[i]), 10.0);

  auto state = o.kbd->State();
  EXPECT_EQ(state.macrosA[0][0], 255);  // play count 300 sent as 255
  EXPECT_EQ(state.macrosA[0][1], 20);
  EXPECT_EQ(state.macrosA[1][0], 1);  // play count 0 sent as 1
  const std::uint8_t keyMap[] = {0, 0x40, 2, 0x40, 1, 0x40, 0x29, 0x20, 0, 0x20, 0, 0};
  for (std::size_t i = 0; i < sizeof keyMap; ++i) EXPECT_EQ(state.keyMap[i], keyMap[i]) << i;
}

TEST(WriteKeysA, FailedFirstMacroStopsTheUploadAndLeavesDefaults) {
  OpsRig o(K3Wired(), 150);
  o.data.Macro(1, 1, 1);
  o.data.Map(0x04, 3, 1);
  o.data.Map(0x05, 7, 2);
  o.data.Map(0x06, 2, 0x29);
  sim::FailureMode f;
  f.refuseNextWrites = 2;  // the first macro packet and its retry
  o.kbd->SetFailure(f);
  o.ops.WriteKeyAssignments();
  EXPECT_TRUE(o.ops.SlotMap().empty());
  auto w = Writes(*o.kbd);
  std::vector<int> commands;
  for (const auto& r : w) commands.push_back(r.bytes[1]);
  EXPECT_EQ(commands, (std::vector<int>{0x8E, 0x8E, 0x8D, 0x8D, 0x8D, 0x8D}));
  EXPECT_GE(GapMs(w[0], w[1]), 10.0);
  auto state = o.kbd->State();
  const std::uint8_t keyMap[] = {0, 0, 0, 0, 0x29, 0x20};
  for (std::size_t i = 0; i < sizeof keyMap; ++i) EXPECT_EQ(state.keyMap[i], keyMap[i]) << i;
}

TEST(WriteLighting, EachCommandSetAndConnection) {
  LightSetting s;
  s.mode = 3;
  s.brightness = 4;
  s.speed = 2;
  s.direction = 1;
  s.colorful = 1;
  s.colorIndex = 1;
  s.colorValue = 0x00030201;
  s.configFunc = 0x100;
  {
    OpsRig o(K3Wired(), 150);
    o.data.lights[3] = s;
    o.host.lightMode = 3;
    o.host.modeSent = false;
    o.ops.WriteLighting();
    o.ops.WriteLighting();
    auto w = Writes(*o.kbd);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].bytes[1], 0x88);
    EXPECT_EQ(w[0].bytes[3], 3);
    EXPECT_EQ(w[1].bytes[1], 0x89);
    EXPECT_EQ(std::vector<std::uint8_t>(w[1].bytes.begin() + 3, w[1].bytes.begin() + 8),
              (std::vector<std::uint8_t>{0x10 | 0x40 | 2, 1, 2, 3, 4}));
    EXPECT_TRUE(o.host.modeSent);
  }
  {
    OpsRig o;
    o.data.lights[3] = s;
    o.host.lightMode = 3;
    o.host.customSlot = 2;
    o.ops.WriteLighting();
    auto w = Writes(*o.kbd);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].bytes, (std::vector<std::uint8_t>{0x07, 0xFF, 0xFF, 3, 3, 0x11, 2, 1}));
    EXPECT_EQ(o.kbd->State().lightMode, 3);
  }
  {
    OpsRig o(K7Receiver());
    ASSERT_EQ(o.host.kind, 1);
    o.data.lights[3] = s;
    o.host.lightMode = 3;
    o.ops.WriteLighting();
    auto w = Writes(*o.kbd);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].kind, ReportKind::Output);
    EXPECT_EQ(std::vector<std::uint8_t>(w[0].bytes.begin(), w[0].bytes.begin() + 12),
              (std::vector<std::uint8_t>{0, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 3, 3, 0x11, 0, 0, 1}));
  }
  {
    OpsRig o;
    o.host.lightMode = 9;  // no stored setting: nothing is sent
    o.ops.WriteLighting();
    EXPECT_TRUE(o.kbd->Reports().empty());
  }
}

TEST(WriteCustomColours, EightPacketsOneMsApart) {
  OpsRig o;
  o.data.colours[128] = {{0, 1, 128, 0x04 + 16, 0x00CCBBAA}, {0, 1, 128, 0x04 + 500, 0x00FFFFFF}};
  o.ops.WriteCustomColours();
  auto w = Writes(*o.kbd);
  ASSERT_EQ(w.size(), 8u);
  for (std::size_t i = 1; i < 8; ++i) EXPECT_GE(GapMs(w[i - 1], w[i]), 1.0);
  auto table = o.kbd->State().colourTable;
  EXPECT_EQ(table[64], 0xAA);
  EXPECT_EQ(table[65], 0xBB);
  EXPECT_EQ(table[66], 0xCC);
  EXPECT_EQ(table[67], 0xFF);
}

// The table sent is the one of the selected custom slot (light id 128 + slot); a slot outside 0–2 counts as the
// nearest one.
TEST(WriteCustomColours, TheSelectedSlotsTableIsSent) {
  struct Case {
    int slot;
    int lightId;
  };
  for (const Case c : {Case{0, 128}, Case{1, 129}, Case{2, 130}, Case{7, 130}, Case{-1, 128}}) {
    SCOPED_TRACE(::testing::Message() << "slot " << c.slot);
    OpsRig o;
    for (int id = 128; id <= 130; ++id) o.data.colours[id] = {{0, 1, id, 0x04 + 16, 0x000000 + id}};
    o.host.customSlot = c.slot;
    o.ops.WriteCustomColours();
    const auto table = o.kbd->State().colourTable;
    EXPECT_EQ(table[64], c.lightId);
    EXPECT_EQ(table[67], 0xFF);
  }
}

TEST(FactoryReset, EachCommandSetAndConnection) {
  {
    OpsRig o(K3Wired(), 150);
    o.ops.FactoryReset();
    EXPECT_EQ(o.kbd->State().factoryResets, 1);
    EXPECT_EQ(o.host.calls, (std::vector<std::string>{"macro page", "key page", "light page"}));
  }
  {
    OpsRig o;
    o.kbd->PresetMacroSlot(2, 0x10);
    o.ops.FactoryReset();
    EXPECT_EQ(o.kbd->State().factoryResets, 1);
    EXPECT_EQ(o.kbd->SlotTableBytes()[2], 0);
    EXPECT_EQ(o.host.calls, (std::vector<std::string>{"macro page", "key page", "light page", "light controls"}));
  }
  {
    OpsRig o(K7Receiver());
    o.ops.FactoryReset();
    auto w = Writes(*o.kbd);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_GE(GapMs(w[0], w[1]), 1600.0);
    EXPECT_EQ(o.kbd->State().factoryResets, 1);
    EXPECT_EQ(o.host.calls, (std::vector<std::string>{"macro page", "key page", "light page"}));
  }
}

TEST(Initialise, PagesByMenuFlagsAndReconciliation) {
  OpsRig o;
  o.kbd->PresetMacroSlot(3, 0x04);
  o.data.Map(0x04, 3, 1);     // macro on the keyboard: kept
  o.data.Map(0x05, 7, 2);     // shortcut missing from the keyboard: reset
  o.data.Map(0x06, 2, 0x29);  // remapped key: kept
  o.ops.InitialiseAfterConnection();
  EXPECT_EQ(o.host.calls, (std::vector<std::string>{"macro page", "key page", "light page", "light status"}));
  std::vector<int> keys;
  for (const auto& m : o.data.mappings) keys.push_back(m.keyCode);
  EXPECT_EQ(keys, (std::vector<int>{0x04, 0x06}));

  OpsRig remap;
  remap.host.hostRemapping = true;
  remap.host.menuFlags = 1;
  remap.data.Map(0x05, 7, 2);
  remap.ops.InitialiseAfterConnection();
  EXPECT_EQ(remap.host.calls, (std::vector<std::string>{"key page", "filter"}));
  EXPECT_EQ(remap.data.mappings.size(), 1u);
  EXPECT_TRUE(remap.kbd->Reports().empty());
}

TEST(Initialise, UnreadSlotTableResetsNoMapping) {
  // Reads that bring no answer leave the table at zero, and answers of another
  // report are not the table; taking either for "no macro on the keyboard" would
  // throw away every stored macro key.
  OpsRig o;
  o.kbd->PresetMacroSlot(3, 0x04);
  o.data.Map(0x04, 3, 1);
  o.data.Map(0x05, 7, 2);
  sim::FailureMode refused, garbage;
  refused.refuseReads = true;
  garbage.garbageAnswers = true;
  for (const sim::FailureMode& f : {refused, garbage}) {
    o.kbd->SetFailure(f);
    o.ops.ReconcileMacros();
    ASSERT_EQ(o.data.mappings.size(), 2u);
    EXPECT_EQ(o.data.mappings[0].keyCode, 0x04);
    EXPECT_EQ(o.data.mappings[1].keyCode, 0x05);
  }

  o.kbd->SetFailure({});
  o.ops.ReconcileMacros();
  ASSERT_EQ(o.data.mappings.size(), 1u);  // a full answer: the shortcut is not on the keyboard
  EXPECT_EQ(o.data.mappings[0].keyCode, 0x04);
}

TEST(LiveLighting, SilenceSendsNothingLightSendsSwitchOnceAndFrames) {
  OpsRig o(K3Wired(), 150);
  o.host.liveColour = 1;
  o.ops.LiveLightingFrame(0x200);
  EXPECT_EQ(o.host.keyColourSets, 10);
  EXPECT_EQ(o.host.calls, (std::vector<std::string>{"update view"}));
  EXPECT_TRUE(o.kbd->Reports().empty());

  o.host.liveColour = 0x00102030;
  o.ops.LiveLightingFrame(0x200);
  o.ops.LiveLightingFrame(0x400);
  auto w = Writes(*o.kbd);
  ASSERT_EQ(w.size(), 13u);
  EXPECT_EQ(w[0].bytes[1], 0xF0);
  EXPECT_EQ(w[0].interfaceNumber, 1);
  for (std::size_t i = 1; i < 13; ++i) {
    EXPECT_EQ(w[i].bytes[1], 0xF1);
    EXPECT_EQ(w[i].interfaceNumber, 3);
    EXPECT_GE(GapMs(w[i - 1], w[i]), 1.0);
  }
  auto state = o.kbd->State();
  EXPECT_EQ(state.framesShown, 2);
  EXPECT_EQ(state.frame[27], 0x30);
  EXPECT_EQ(state.frame[28], 0x20);
  EXPECT_EQ(state.frame[29], 0x10);
}

TEST(LiveLighting, WithoutLightChannelOnlyTheSwitchGoesOut) {
  sim::KeyboardIdentity id = K3Wired();
  id.lightChannel = false;
  OpsRig o(id, 150);
  o.host.liveColour = 0x00FFFFFF;
  o.ops.LiveLightingFrame(0x200);
  o.ops.LiveLightingFrame(0x200);
  auto w = Writes(*o.kbd);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].bytes[1], 0xF0);
}

TEST(LiveLighting, FrameStopsAtTheFirstPacketTheLightChannelRefuses) {
  OpsRig o(K3Wired(), 150);
  o.host.liveColour = 0x00FFFFFF;
  sim::FailureMode refuse;
  refuse.refuseWrites = true;
  o.kbd->SetFailure(refuse);
  o.ops.LiveLightingFrame(0x200);
  auto w = Writes(*o.kbd);
  // The switch and its retry, then the first frame packet and its retry.
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[2].bytes[1], 0xF1);
  EXPECT_EQ(w[3].bytes[1], 0xF1);
  EXPECT_EQ(w[3].interfaceNumber, 3);
  EXPECT_GE(GapMs(w[2], w[3]), 10.0);
}

TEST(MusicAndCustomSlot, LevelReportAndSlotLighting) {
  OpsRig o;
  o.host.musicMode = 2;
  o.ops.MusicLevel(180);
  auto state = o.kbd->State();
  EXPECT_EQ(state.musicReports, 1);
  EXPECT_EQ(state.musicLevel, 180);
  EXPECT_EQ(state.musicMode, 2);
  EXPECT_EQ(o.host.calls, (std::vector<std::string>{"all keys 16776960"}));

  OpsRig a(K3Wired(), 150);
  LightSetting s;
  s.mode = 5;
  s.brightness = 3;
  s.speed = 1;
  s.configFunc = 0x100;
  a.data.lights[5] = s;
  a.data.colours[130] = {{0, 1, 130, 4, 0xFF}, {0, 1, 130, 5, 0xFF00}};
  a.host.lightMode = 5;
  a.host.customSlot = 2;
  a.ops.MusicLevel(100);  // not set B: nothing
  a.ops.CustomSlotLighting();
  auto w = Writes(*a.kbd);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].bytes, (std::vector<std::uint8_t>{0x07, 0xFF, 0xFF, 4, 3, 1, 0, 2}));
  EXPECT_EQ(a.host.calls, (std::vector<std::string>{"clear mode colour", "show colours 2"}));

  // No stored setting for the mode: the keyboard is left alone (a blank record
  // would send mode 0 - 1 = 0xFF); the view still shows the slot's colours.
  OpsRig none(K3Wired(), 150);
  none.data.colours[130] = a.data.colours[130];
  none.host.lightMode = 9;
  none.host.customSlot = 2;
  none.ops.CustomSlotLighting();
  EXPECT_TRUE(none.kbd->Reports().empty());
  EXPECT_EQ(none.host.calls, (std::vector<std::string>{"clear mode colour", "show colours 2"}));
}

}  // namespace
}  // namespace keltrane
