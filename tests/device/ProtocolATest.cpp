// Command set A encoders against byte tables.
#include <gtest/gtest.h>

#include <vector>

#include "device/ProtocolA.h"

namespace keltrane {
namespace {

// Expects `r` to be zero everywhere except at the listed (index, byte) pairs.
void ExpectBytes(const OutputReport& r, std::vector<std::pair<int, int>> set) {
  OutputReport want{};
  for (auto [i, b] : set) want[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b);
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i], want[i]) << "byte " << i;
}

TEST(ProtocolA, LightingReports) {
  ExpectBytes(protoA::EncodeSelectMode(5), {{1, 0x88}, {3, 5}});
  // direction 2, colourful, speed 7, colour 0x00BBGGRR = 0x00332211, brightness 90
  ExpectBytes(protoA::EncodeLightParams(2, 1, 7, 0x00332211, 90),
              {{1, 0x89}, {3, 0x20 | 0x40 | 7}, {4, 0x11}, {5, 0x22}, {6, 0x33}, {7, 90}});
  // direction and speed are masked; colourful 0 leaves bit 6 clear
  ExpectBytes(protoA::EncodeLightParams(7, 0, 0x1F, 0, 0), {{1, 0x89}, {3, 0x30 | 0x0F}});
  ExpectBytes(protoA::EncodeFactoryReset(), {{1, 0xFF}, {2, 0xFE}, {3, 0xAA}, {4, 0xFF}});
  ExpectBytes(protoA::EncodeHostColourSwitch(), {{1, 0xF0}, {2, 0xF4}, {3, 0x01}});
}

TEST(ProtocolA, FeatureLightingSendsSlotOnlyWithCustomFlag) {
  FeatureReport with = protoA::EncodeFeatureLighting(3, 4, 2, 0x100, 5);
  EXPECT_EQ(with, (FeatureReport{0x07, 0xFF, 0xFF, 2, 4, 2, 0, 5}));
  FeatureReport without = protoA::EncodeFeatureLighting(3, 4, 2, 0x200, 5);
  EXPECT_EQ(without, (FeatureReport{0x07, 0xFF, 0xFF, 2, 4, 2, 0, 0}));
}

TEST(ProtocolA, EmptyKeyMapIsFourZeroPackets) {
  KeyMapBufferA buffer{};
  auto packets = protoA::EncodeKeyMapPackets(buffer);
  const int lengths[] = {60, 60, 60, 40};
  for (int j = 0; j < 4; ++j)
    ExpectBytes(packets[static_cast<std::size_t>(j)], {{1, 0x8D}, {2, lengths[j]}, {3, j * 60}});
}

TEST(ProtocolA, KeyMapEntriesByType) {
  MacroSlotMap slots{{30, 4}};
  struct Case {
    int type, value, key;
    std::uint8_t b0, b1;
  } cases[] = {
      {2, 0x29, 10, 0x29, 0x20},  // another key
      {1, 1, 10, 0x00, 0x20},     // disabled
      {3, 7, 30, 0x04, 0x40},     // macro in the slot map
      {7, 2, 30, 0x04, 0x40},     // shortcut in the slot map
      {3, 7, 31, 0x00, 0x00},     // macro that did not reach the keyboard
      {5, 1, 10, 0x00, 0x00},     // mouse button: keyboard default
  };
  for (const Case& c : cases) {
    KeyMapBufferA buffer{};
    ASSERT_TRUE(protoA::PutKeyMapEntry(buffer, 61, c.key, c.type, c.value, slots));
    EXPECT_EQ(buffer[122], c.b0) << "type " << c.type;
    EXPECT_EQ(buffer[123], c.b1) << "type " << c.type;
    // Position 61 lies in the third packet at byte 5 + (122 - 120).
    auto packets = protoA::EncodeKeyMapPackets(buffer);
    EXPECT_EQ(packets[2][7], c.b0);
    EXPECT_EQ(packets[2][8], c.b1);
  }
}

TEST(ProtocolA, KeyPositionOutsideBufferIsSkipped) {
  KeyMapBufferA buffer{};
  for (int position : {-1, 180, 255, 100000})
    EXPECT_FALSE(protoA::PutKeyMapEntry(buffer, position, 4, 2, 5, {})) << position;
  EXPECT_TRUE(protoA::PutKeyMapEntry(buffer, 179, 4, 2, 5, {}));
  EXPECT_EQ(buffer[358], 5);
  for (std::size_t i = 0; i < 358; ++i) ASSERT_EQ(buffer[i], 0) << i;
}

std::vector<WireStep> PressRelease(int pairs, int delay) {
  std::vector<WireStep> s;
  for (int i = 0; i < pairs; ++i) {
    s.push_back({2, 4 + i, delay});
    s.push_back({3, 4 + i, delay});
  }
  return s;
}

TEST(ProtocolA, MacroStepEncoding) {
  MacroBufferA buffer{};
  std::vector<WireStep> steps = {{2, 0x04, 0x1234}, {3, 0x05, 0x0210}, {1, 0x06, 50}, {3, 0x07, 0}};
  int total = protoA::BuildMacroBuffer(buffer, true, 3, steps);
  EXPECT_EQ(total, 3 * 4 + 3);
  const std::uint8_t want[] = {3,    4,                         // play count, step count (type 1 counts)
                               0x04, 0x34,        0x12 | 0x80,  // press
                               0x05, 0x10 | 0x80, 0x02,         // release
                               0x07, 0x80,        0x00};        // release, no bytes for type 1
  for (std::size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(buffer[i], want[i]) << i;
  EXPECT_EQ(buffer[sizeof want], 0);
}

TEST(ProtocolA, PlayCountIsClamped) {
  struct Case {
    bool found;
    int playTimes;
    int want;
  } cases[] = {{true, 0, 1}, {true, -5, 1}, {true, 1, 1}, {true, 255, 255}, {true, 300, 255}, {false, 9, 1}};
  for (const Case& c : cases) {
    MacroBufferA buffer{};
    protoA::BuildMacroBuffer(buffer, c.found, c.playTimes, {});
    EXPECT_EQ(buffer[0], c.want) << c.playTimes;
  }
}

TEST(ProtocolA, NineteenStepMacroGoesAsTwoPackets) {
  MacroBufferA buffer{};
  std::vector<WireStep> steps = PressRelease(9, 20);
  steps.push_back({2, 0x20, 20});
  int total = protoA::BuildMacroBuffer(buffer, true, 1, steps);
  ASSERT_EQ(total, 60);
  auto packets = protoA::EncodeMacroPackets(buffer, total, 2);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0][1], 0x8E);
  EXPECT_EQ(packets[0][2], 59);
  EXPECT_EQ(packets[0][3], 0);
  EXPECT_EQ(packets[0][5], 2);
  for (int i = 0; i < 59; ++i)
    EXPECT_EQ(packets[0][static_cast<std::size_t>(6 + i)], buffer[static_cast<std::size_t>(i)]);
  EXPECT_EQ(packets[1][2], 1);
  EXPECT_EQ(packets[1][3], 59);
  EXPECT_EQ(packets[1][4], 0);
  EXPECT_EQ(packets[1][5], 2);
  EXPECT_EQ(packets[1][6], buffer[59]);
}

TEST(ProtocolA, LongMacroIsCutAt255Steps) {
  MacroBufferA buffer{};
  int total = protoA::BuildMacroBuffer(buffer, true, 1, PressRelease(200, 5));  // 400 steps
  EXPECT_EQ(buffer[1], 255);
  EXPECT_EQ(total, 3 * 255 + 3);
  auto packets = protoA::EncodeMacroPackets(buffer, total, 0);
  ASSERT_EQ(packets.size(), 14u);
  // Offset 767 needs the high byte.
  EXPECT_EQ(packets[13][3], 767 & 0xFF);
  EXPECT_EQ(packets[13][4], 767 >> 8);
  EXPECT_EQ(packets[13][2], total - 767);
}

TEST(ProtocolA, ShortcutPackets) {
  // Ctrl+C: press E0, press 06, release 06, release E0, each with 100 ms.
  ExpectBytes(protoA::EncodeShortcutPacket(2, 3), {{1, 0x8E},
                                                   {2, 12},
                                                   {5, 3},
                                                   {6, 1},
                                                   {7, 4},
                                                   {8, 0xE0},
                                                   {9, 0x64},
                                                   {10, 0x80},
                                                   {11, 0x06},
                                                   {12, 0x64},
                                                   {13, 0x80},
                                                   {14, 0x06},
                                                   {15, 0x64},
                                                   {17, 0xE0},
                                                   {18, 0x64}});
  // Alt+Space, N: six steps.
  OutputReport r = protoA::EncodeShortcutPacket(14, 0);
  EXPECT_EQ(r[2], 18);
  EXPECT_EQ(r[7], 6);
  const std::uint8_t order[] = {0xE2, 0x2C, 0x11, 0x11, 0x2C, 0xE2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r[static_cast<std::size_t>(8 + 3 * i)], order[i]);
  // An unknown value: four empty steps.
  ExpectBytes(protoA::EncodeShortcutPacket(16, 1), {{1, 0x8E}, {2, 12}, {5, 1}, {6, 1}, {7, 4}});
}

TEST(ProtocolA, ColourTableAndFrame) {
  ColourBufferA table{};
  EXPECT_TRUE(protoA::PutTableColour(table, 16, 0x00CCBBAA));
  EXPECT_FALSE(protoA::PutTableColour(table, 150, 0x00FFFFFF));
  EXPECT_FALSE(protoA::PutTableColour(table, -1, 0x00FFFFFF));
  auto packets = protoA::EncodeColourTablePackets(table);
  const int lengths[] = {60, 60, 60, 60, 60, 60, 60, 20};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(packets[static_cast<std::size_t>(i)][1], 0x8B);
    EXPECT_EQ(packets[static_cast<std::size_t>(i)][2], lengths[i]);
    EXPECT_EQ(packets[static_cast<std::size_t>(i)][3], (i * 60) & 0xFF);
    EXPECT_EQ(packets[static_cast<std::size_t>(i)][4], (i * 60) >> 8);
  }
  // Position 16 is byte 64 = packet 1, offset 4, report byte 9.
  ExpectBytes(packets[1], {{1, 0x8B}, {2, 60}, {3, 60}, {9, 0xAA}, {10, 0xBB}, {11, 0xCC}, {12, 0xFF}});

  ColourBufferA frame{};
  EXPECT_TRUE(protoA::PutFrameColour(frame, 199, 0x00030201));
  EXPECT_FALSE(protoA::PutFrameColour(frame, 200, 0x00030201));
  auto f = protoA::EncodeFramePackets(frame);
  const int flengths[] = {60, 60, 60, 60, 60, 30};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(f[static_cast<std::size_t>(i)][1], 0xF1);
    EXPECT_EQ(f[static_cast<std::size_t>(i)][2], flengths[i]);
    EXPECT_EQ(f[static_cast<std::size_t>(i)][3] | (f[static_cast<std::size_t>(i)][4] << 8), i * 60);
  }
}

}  // namespace
}  // namespace keltrane
