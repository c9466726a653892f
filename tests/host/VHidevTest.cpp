// Tests of the virtual device's report encoder, its writer and the decoder the
// backends turn reports into input with.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <map>
#include <string>
#include <vector>

#include "host/KeyUsage.h"
#include "host/VHidev.h"

namespace keltrane::host {
namespace {

struct EncodeCase {
  const char* name;
  int id;
  std::vector<std::uint8_t> data;
  bool ok;
  std::vector<std::pair<int, std::uint8_t>> bytes;  // expected non-zero bytes
};

TEST(VHidevReportTest, EncodesIdPartAndData) {
  std::vector<std::uint8_t> full62(62, 0xAB), full63(63, 0xCD);
  const EncodeCase cases[] = {
      {"mouse part", 2, {0x05, 0, 0, 0}, true, {{0, 5}, {1, 2}, {2, 5}}},
      {"consumer part", 3, {0xE2, 0x00}, true, {{0, 5}, {1, 3}, {2, 0xE2}}},
      {"sixty-two bytes fit", 1, full62, true, {{0, 5}, {1, 1}, {2, 0xAB}, {63, 0xAB}}},
      {"sixty-three bytes do not fit a part", 1, full63, false, {}},
      {"id 0 puts data from byte 1", 0, full63, true, {{0, 5}, {1, 0xCD}, {63, 0xCD}}},
      {"id 0 with sixty-four bytes", 0, std::vector<std::uint8_t>(64, 1), false, {}},
      {"negative id", -1, {1}, false, {}},
      {"id above a byte", 256, {1}, false, {}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    VHidevReport report;
    report.fill(0x77);
    ASSERT_EQ(EncodeVHidevReport(c.id, c.data.data(), c.data.size(), &report), c.ok);
    if (!c.ok) {
      EXPECT_EQ(report[0], 0x77) << "a refused report is left untouched";
      continue;
    }
    for (const auto& [index, value] : c.bytes) EXPECT_EQ(report[index], value) << "byte " << index;
    // Everything after the data is zero.
    const std::size_t end = (c.id == 0 ? 1 : 2) + c.data.size();
    for (std::size_t i = end; i < report.size(); ++i) EXPECT_EQ(report[i], 0) << "byte " << i;
  }
}

struct Fixture {
  RecordingOutput* output = nullptr;
  std::string diagnostics;
  std::unique_ptr<VHidev> device;

  explicit Fixture(int openError = 0) {
    auto recording = std::make_unique<RecordingOutput>(openError);
    output = recording.get();
    std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
    outputs.push_back(std::move(recording));
    device = std::make_unique<VHidev>(std::move(outputs), [this](const std::string& t) { diagnostics += t; });
  }
};

TEST(VHidevTest, KeyUsageBitsLandInTheBitmap) {
  struct Case {
    int usage;
    int byte;
    std::uint8_t bit;
  };
  // Report byte 2 is the part's always-zero byte; the bitmap starts at byte 3.
  const Case cases[] = {{0xE0, 31, 0x01}, {4, 3, 0x10}, {0, 3, 0x01}, {255, 34, 0x80}, {0xE7, 31, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    Fixture f;
    ASSERT_TRUE(f.device->FindVirtualDevice());
    ASSERT_TRUE(f.device->SetKey(c.usage, true));
    const VHidevReport report = f.output->Reports().back();
    EXPECT_EQ(report[0], kVHidevReportId);
    EXPECT_EQ(report[1], kVHidevKeyboardPart);
    EXPECT_EQ(report[2], 0);
    for (int i = 3; i < 64; ++i) EXPECT_EQ(report[i], i == c.byte ? c.bit : 0) << "byte " << i;
  }
}

TEST(VHidevTest, KeysCombineAndReleaseSeparately) {
  Fixture f;
  ASSERT_TRUE(f.device->FindVirtualDevice());
  f.device->SetKey(0xE1, true);  // left Shift
  f.device->SetKey(4, true);     // A
  f.device->SetKey(0xE1, false);
  const VHidevReport last = f.output->Reports().back();
  EXPECT_EQ(last[31], 0);
  EXPECT_EQ(last[3], 0x10);
}

TEST(VHidevTest, MouseAndConsumerParts) {
  Fixture f;
  ASSERT_TRUE(f.device->FindVirtualDevice());
  f.device->SetMouseButton(0, true);
  f.device->SetMouseButton(4, true);
  EXPECT_EQ(f.output->Reports().back()[2], 0x11);
  f.device->SetMouseButton(0, false);
  EXPECT_EQ(f.output->Reports().back()[2], 0x10);
  EXPECT_FALSE(f.device->SetMouseButton(8, true));
  f.device->SetConsumer(0x0E2, true);
  VHidevReport r = f.output->Reports().back();
  EXPECT_EQ(r[1], kVHidevConsumerPart);
  EXPECT_EQ(r[2], 0xE2);
  EXPECT_EQ(r[3], 0x00);
  f.device->SetConsumer(0x22A, true);
  r = f.output->Reports().back();
  EXPECT_EQ(r[2], 0x2A);
  EXPECT_EQ(r[3], 0x02);
  f.device->SetConsumer(0x22A, false);
  r = f.output->Reports().back();
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[3], 0);
}

TEST(VHidevTest, ReleaseAllWritesFourClearedParts) {
  Fixture f;
  ASSERT_TRUE(f.device->FindVirtualDevice());
  f.device->SetKey(4, true);
  f.device->SetMouseButton(1, true);
  f.device->SetConsumer(0xE9, true);
  const std::size_t before = f.output->Reports().size();
  f.device->ReleaseAll();
  const auto reports = f.output->Reports();
  ASSERT_EQ(reports.size(), before + 4);
  for (int i = 0; i < 4; ++i) {
    const VHidevReport& r = reports[before + i];
    EXPECT_EQ(r[0], kVHidevReportId);
    EXPECT_EQ(r[1], i + 1);
    for (int b = 2; b < 64; ++b) EXPECT_EQ(r[b], 0) << "part " << i + 1 << " byte " << b;
  }
  // Cleared state stays cleared: the next key press carries only that key.
  f.device->SetKey(5, true);
  EXPECT_EQ(f.output->Reports().back()[3], 0x20);
}

TEST(VHidevTest, LookUpKeepsAnOpenDeviceAndPrintsItsLines) {
  Fixture f;
  EXPECT_FALSE(f.device->SetKey(4, true)) << "no device yet";
  ASSERT_TRUE(f.device->FindVirtualDevice());
  ASSERT_TRUE(f.device->FindVirtualDevice());
  EXPECT_EQ(f.output->OpenCount(), 1);
  EXPECT_NE(f.diagnostics.find("\n....looking for our HID device (with UP=0xFF00 and Usage=0x01)\n"),
            std::string::npos);
  EXPECT_NE(f.diagnostics.find("Device Attributes - PID: 0xfeed, VID: 0xdeed \n"), std::string::npos);
  EXPECT_NE(f.diagnostics.find("Success: Found my device.. \n"), std::string::npos);
}

TEST(VHidevTest, FailedLookUpsReportAndWritesAreRefused) {
  Fixture f(13);
  EXPECT_FALSE(f.device->FindVirtualDevice());
  EXPECT_NE(f.diagnostics.find("Warning: CreateFile failed: 13\n"), std::string::npos);
  EXPECT_EQ(f.diagnostics.find("Success"), std::string::npos);
  EXPECT_FALSE(f.device->SetKey(4, true));

  std::string lines;
  VHidev none({}, [&](const std::string& t) { lines += t; });
  EXPECT_FALSE(none.FindVirtualDevice());
  EXPECT_EQ(lines, "Error: No active device interfaces found.\n Is the sample driver loaded?");
}

TEST(VHidevDecoderTest, TurnsReportsIntoChanges) {
  Fixture f;
  ASSERT_TRUE(f.device->FindVirtualDevice());
  f.device->SetKey(4, true);
  f.device->SetKey(0xE0, true);
  f.device->SetKey(4, false);
  f.device->SetMouseButton(2, true);
  f.device->SetConsumer(0xE9, true);
  f.device->SetConsumer(0xEA, true);  // replaces the held usage
  f.device->ReleaseAll();
  VHidevDecoder decoder;
  std::vector<VHidevChange> changes;
  for (const VHidevReport& r : f.output->Reports()) decoder.Apply(r, &changes);
  using C = VHidevChange;
  const std::vector<std::tuple<int, int, bool>> expected = {
      {C::kKey, 4, true},          {C::kKey, 0xE0, true},       {C::kKey, 4, false},        {C::kMouseButton, 2, true},
      {C::kConsumer, 0xE9, true},  {C::kConsumer, 0xE9, false}, {C::kConsumer, 0xEA, true}, {C::kKey, 0xE0, false},
      {C::kMouseButton, 2, false}, {C::kConsumer, 0xEA, false}};
  ASSERT_EQ(changes.size(), expected.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(std::make_tuple(static_cast<int>(changes[i].kind), changes[i].code, changes[i].pressed), expected[i])
        << "change " << i;
  }
  // Releasing what is held after everything was released changes nothing.
  changes.clear();
  decoder.ReleaseAll(&changes);
  EXPECT_TRUE(changes.empty());
}

TEST(KeyUsageTest, UsagesReachTheirEvdevKeys) {
  const std::pair<int, int> keyboard[] = {
      {4, KEY_A},           {29, KEY_Z},           {30, KEY_1},          {40, KEY_ENTER}, {41, KEY_ESC}, {58, KEY_F1},
      {0xE0, KEY_LEFTCTRL}, {0xE1, KEY_LEFTSHIFT}, {0xE6, KEY_RIGHTALT}, {0, 0},          {256, 0}};
  for (const auto& [usage, code] : keyboard) EXPECT_EQ(EvdevOfKeyboardUsage(usage), code) << usage;
  const std::pair<int, int> table[] = {{KEY_ENTER, 40}, {KEY_KPENTER, 88}, {KEY_RIGHTCTRL, 0xE4},
                                       {KEY_KP7, 95},   {KEY_HOME, 74},    {KEY_VOLUMEUP, 234}};
  for (const auto& [code, usage] : table) EXPECT_EQ(TableKeyCodeOfEvdev(code), usage) << code;
  // Every key has a table code of its own, and its usage leads back to it.
  std::map<int, int> owner;
  for (int code = 1; code < 256; ++code) {
    const int usage = TableKeyCodeOfEvdev(code);
    if (usage == 0) continue;
    EXPECT_TRUE(owner.emplace(usage, code).second) << "keys " << owner[usage] << " and " << code << " share " << usage;
    EXPECT_EQ(EvdevOfKeyboardUsage(usage), code) << code;
  }
  EXPECT_EQ(EvdevOfConsumerUsage(0x0E2), KEY_MUTE);
  EXPECT_EQ(EvdevOfConsumerUsage(0x999), 0);
  EXPECT_EQ(ConsumerKeys().size(), 18u);
}

}  // namespace
}  // namespace keltrane::host
