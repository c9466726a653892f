// Command set B encoders, the delay code, the shortcut table and the slot table.
#include <gtest/gtest.h>

#include "device/ProtocolB.h"
#include "device/ShortcutTable.h"

namespace keltrane {
namespace {

TEST(DelayCode, EveryListedValue) {
  struct Case {
    int d;
    std::uint8_t code;
  } cases[] = {{-7, 0x01},   {0, 0x01},    {5, 0x01},    {10, 0x01},    {11, 0x01},
               {20, 0x02},   {310, 0x1F},  {311, 0x26},  {1550, 0x3F},  {1551, 0x4F},
               {2000, 0x54}, {3100, 0x5F}, {3101, 0x63}, {31000, 0x7F}, {40000, 0x7F}};
  for (const Case& c : cases) {
    EXPECT_EQ(DelayCode(false, c.d), c.code) << c.d;
    EXPECT_EQ(DelayCode(true, c.d), c.code | 0x80) << c.d;
  }
}

TEST(ShortcutTable, KeysAndSteps) {
  struct Case {
    int value;
    std::vector<std::uint8_t> keys;
  } cases[] = {{1, {0xE0, 0x04}},
               {2, {0xE0, 0x06}},
               {3, {0xE0, 0x1B}},
               {4, {0xE0, 0x19}},
               {5, {0xE0, 0x1D}},
               {6, {0xE0, 0x16}},
               {7, {0xE3, 0x08}},
               {8, {0xE3, 0x0F}},
               {9, {0xE3, 0x07}},
               {10, {0xE2, 0x2B}},
               {11, {0xE3, 0x10}},
               {12, {0xE0, 0x1A}},
               {13, {0xE2, 0x2C, 0x1B}},
               {14, {0xE2, 0x2C, 0x11}},
               {15, {0xE2, 0x3D}},
               {0, {}},
               {16, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortcutTable::Keys(c.value), c.keys) << c.value;
    auto steps = ShortcutTable::Steps(c.value);
    ASSERT_EQ(steps.size(), 2 * c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(steps[i].usage, c.keys[i]);
      EXPECT_FALSE(steps[i].released);
      EXPECT_EQ(steps[steps.size() - 1 - i].usage, c.keys[i]);
      EXPECT_TRUE(steps[steps.size() - 1 - i].released);
    }
  }
}

TEST(ProtocolB, MacroImageAndReports) {
  std::vector<WireStep> steps = {{2, 0x04, 20}, {1, 0x00, 0}, {3, 0x04, 311}};
  MacroImageB m = protoB::BuildMacroImage(5, 0x2A, 3, protoB::UserMacroSteps(steps));
  const std::uint8_t head[] = {0x01, 5, 0x2A, 3, 0x04, 0x02, 0x04, 0xA6, 0, 0};
  for (std::size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(m[i], head[i]) << i;

  auto reports = protoB::EncodeMacroSlotReports(m);
  EXPECT_EQ(reports[0], (FeatureReport{0x07, 0xF1, 0x01, 5, 0x2A, 3, 0x04, 0x02}));
  EXPECT_EQ(reports[1], (FeatureReport{0x07, 0x00, 0x04, 0xA6, 0, 0, 0, 0}));
  for (std::size_t r = 2; r < 28; ++r) EXPECT_EQ(reports[r], (FeatureReport{0x07, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ProtocolB, ShortcutAndClearImages) {
  MacroImageB m = protoB::BuildMacroImage(2, 0x10, 1, protoB::ShortcutSteps(13));
  const std::uint8_t want[] = {0x01, 2,    0x10, 1,    0xE2, 0x01, 0x2C, 0x01, 0x1B,
                               0x01, 0x1B, 0x81, 0x2C, 0x81, 0xE2, 0x81, 0,    0};
  for (std::size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(m[i], want[i]) << i;
  EXPECT_TRUE(protoB::ShortcutSteps(99).empty());

  MacroImageB clear = protoB::BuildClearImage(12);
  EXPECT_EQ(clear[0], 1);
  EXPECT_EQ(clear[1], 12);
  for (std::size_t i = 2; i < clear.size(); ++i) ASSERT_EQ(clear[i], 0) << i;
}

TEST(ProtocolB, MacroOfMoreThan82StepsIsCut) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> steps;
  for (int i = 0; i < 90; ++i) steps.emplace_back(static_cast<std::uint8_t>(i + 1), 0x01);
  MacroImageB m = protoB::BuildMacroImage(1, 4, 1, steps);
  EXPECT_EQ(m[4 + 2 * 81], 82);  // step 82 is in
  EXPECT_EQ(m[167], 0x01);       // its delay code is the last byte
  auto reports = protoB::EncodeMacroSlotReports(m);
  EXPECT_EQ(reports[27][7], 0x01);
}

TEST(ProtocolB, SmallReports) {
  EXPECT_EQ(protoB::EncodeRemapSlot(3, 0x2B, 0x29), (FeatureReport{0x07, 0xFA, 0x01, 3, 0x2B, 0x01, 0x29, 0x01}));
  EXPECT_EQ(protoB::EncodeRemapSlot(10, 0, 0), (FeatureReport{0x07, 0xFA, 0x01, 10, 0, 0x01, 0, 0x01}));
  EXPECT_EQ(protoB::EncodeSlotTableRequest(), (FeatureReport{0x07, 0xFB, 0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(protoB::EncodeVersionRequest(), (FeatureReport{0x07, 0xFD, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(protoB::EncodeFactoryResetWired(), (FeatureReport{0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}));
  EXPECT_EQ(protoB::EncodeMusicLevel(4, 200), (FeatureReport{0x07, 0x23, 0x45, 0x67, 0x89, 4, 200, 0}));
}

TEST(ProtocolB, LightingBytes) {
  struct Case {
    int mode, brightness, speed, colorindex, direction, configFunc, slot;
    FeatureReport wired;
  } cases[] = {
      // mode 1 goes as 0; brightness - 1; ((colorindex << 4) | speed) - 1
      {1, 5, 3, 2, 1, 0, 4, {0x07, 0xFF, 0xFF, 0, 4, 0x22, 0, 1}},
      {6, 0, 0, 0, 0, 0x100, 4, {0x07, 0xFF, 0xFF, 6, 0, 0, 4, 0}},
      // (colorindex << 4) | speed truncated to 8 bits: 0x100 -> 0 -> stays 0
      {2, 1, 0, 16, 2, 0x200, 4, {0x07, 0xFF, 0xFF, 2, 0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        protoB::EncodeLightingWired(c.mode, c.brightness, c.speed, c.colorindex, c.direction, c.configFunc, c.slot),
        c.wired);
    OutputPayload p = protoB::EncodeLightingWireless(c.mode, c.brightness, c.speed, c.colorindex, c.direction, c.slot);
    OutputPayload want{};
    const std::uint8_t head[] = {0xBB,
                                 0xAA,
                                 0x99,
                                 0x88,
                                 0xAA,
                                 c.wired[3],
                                 c.wired[4],
                                 c.wired[5],
                                 0,
                                 static_cast<std::uint8_t>(c.slot),
                                 static_cast<std::uint8_t>(c.direction)};
    std::copy(std::begin(head), std::end(head), want.begin());
    EXPECT_EQ(p, want);
  }
}

TEST(ProtocolB, WirelessReset) {
  OutputPayload first = protoB::EncodeFactoryResetWireless1();
  OutputPayload second = protoB::EncodeFactoryResetWireless2();
  OutputPayload want1{0xBB, 0xAA, 0x99, 0x88, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  OutputPayload want2{0xBB, 0xAA, 0x99, 0x88};
  EXPECT_EQ(first, want1);
  EXPECT_EQ(second, want2);
}

TEST(SlotTable, LookupsNeverLeaveTheTable) {
  SlotTable t;
  t.bytes[1] = 0x10;   // macro slot 1
  t.bytes[5] = 0x20;   // macro slot 5
  t.bytes[15] = 0x30;  // remap slot 2
  t.bytes[24] = 0x40;  // unused byte: not a slot
  t.bytes[0] = 0x50;   // unused byte: not a slot
  EXPECT_EQ(t.MacroSlotOf(0x20), 5);
  EXPECT_EQ(t.RemapSlotOf(0x30), 2);
  EXPECT_EQ(t.MacroSlotOf(0x40), 0);
  EXPECT_EQ(t.MacroSlotOf(0x50), 0);
  EXPECT_EQ(t.RemapSlotOf(0x40), 0);
  EXPECT_EQ(t.MacroSlotOf(0), 0);
  EXPECT_EQ(t.FirstFreeMacroSlot(), 2);
  EXPECT_EQ(t.FirstFreeRemapSlot(), 1);
  EXPECT_EQ(t.MacroSlotKey(14), 0);
  EXPECT_EQ(t.RemapSlotKey(11), 0);
  EXPECT_EQ(t.RemapSlotKey(0), 0);
  t.bytes.fill(0xFF);
  EXPECT_EQ(t.FirstFreeMacroSlot(), 0);
  EXPECT_EQ(t.FirstFreeRemapSlot(), 0);
}

}  // namespace
}  // namespace keltrane
