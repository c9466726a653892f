// Report encoders of command set B, the delay code and the slot table.
#include "device/ProtocolB.h"

#include <algorithm>

#include "device/ShortcutTable.h"
#include "model/KeyFunctionType.h"
#include "model/Records.h"

namespace keltrane {
namespace {

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

FeatureReport Feature(std::uint8_t command) {
  FeatureReport r{};
  r[0] = kFeatureReportId;
  r[1] = command;
  return r;
}

OutputPayload Signed() {
  OutputPayload p{};
  std::copy(protoB::kWirelessSignature.begin(), protoB::kWirelessSignature.end(), p.begin());
  return p;
}

// Delay ranges: up to the limit, the count is d / divisor in bits 0..4 with the
// range number in bits 5 and 6.
struct DelayRange {
  int last;
  int divisor;
  std::uint8_t bits;
};
constexpr std::array<DelayRange, 4> kDelayRanges{{
    {310, 10, 0x00},
    {1550, 50, 0x20},
    {3100, 100, 0x40},
    {protoB::kMaxDelayMs, 1000, 0x60},
}};

}  // namespace

std::uint8_t DelayCode(bool released, int d) {
  std::uint8_t code = 0x01;
  d = std::min(d, protoB::kMaxDelayMs);
  if (d > 10) {
    for (const DelayRange& r : kDelayRanges) {
      if (d <= r.last) {
        code = static_cast<std::uint8_t>(((d / r.divisor) & 0x1F) | r.bits);
        break;
      }
    }
  }
  if (code == 0) code = 0x01;
  return released ? static_cast<std::uint8_t>(code | protoB::kDelayReleased) : code;
}

int SlotTable::MacroSlotKey(int slot) const {
  if (slot < 1 || slot > protoB::kMacroSlots) return 0;
  return bytes[static_cast<std::size_t>(slot)];
}

int SlotTable::RemapSlotKey(int slot) const {
  if (slot < 1 || slot > protoB::kRemapSlots) return 0;
  return bytes[static_cast<std::size_t>(protoB::kFirstRemapByte - 1 + slot)];
}

int SlotTable::MacroSlotOf(int keyCode) const {
  if (keyCode == 0) return 0;
  for (int s = 1; s <= protoB::kMacroSlots; ++s)
    if (MacroSlotKey(s) == keyCode) return s;
  return 0;
}

int SlotTable::RemapSlotOf(int keyCode) const {
  if (keyCode == 0) return 0;
  for (int s = 1; s <= protoB::kRemapSlots; ++s)
    if (RemapSlotKey(s) == keyCode) return s;
  return 0;
}

int SlotTable::FirstFreeMacroSlot() const {
  for (int s = 1; s <= protoB::kMacroSlots; ++s)
    if (MacroSlotKey(s) == 0) return s;
  return 0;
}

int SlotTable::FirstFreeRemapSlot() const {
  for (int s = 1; s <= protoB::kRemapSlots; ++s)
    if (RemapSlotKey(s) == 0) return s;
  return 0;
}

namespace protoB {

std::vector<std::pair<std::uint8_t, std::uint8_t>> UserMacroSteps(const std::vector<WireStep>& steps) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> out;
  for (const WireStep& s : steps) {
    if (s.type == kStepTypeKeyPressed)
      out.emplace_back(Byte(s.usage), DelayCode(false, s.delay));
    else if (s.type == kStepTypeKeyReleased)
      out.emplace_back(Byte(s.usage), DelayCode(true, s.delay));
  }
  return out;
}

std::vector<std::pair<std::uint8_t, std::uint8_t>> ShortcutSteps(int value) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> out;
  for (const ShortcutStep& s : ShortcutTable::Steps(value)) out.emplace_back(s.usage, DelayCode(s.released, 10));
  return out;
}

MacroImageB BuildMacroImage(int slot, int keyCode, int playCount,
                            const std::vector<std::pair<std::uint8_t, std::uint8_t>>& steps) {
  MacroImageB m = BuildClearImage(slot);
  m[2] = Byte(keyCode);
  m[3] = Byte(playCount);
  std::size_t at = kMacroImageHeader;
  std::size_t n = std::min<std::size_t>(steps.size(), kMaxMacroSteps);
  for (std::size_t i = 0; i < n; ++i) {
    m[at++] = steps[i].first;
    m[at++] = steps[i].second;
  }
  return m;
}

MacroImageB BuildClearImage(int slot) {
  MacroImageB m{};
  m[0] = kMacroImageMarker;
  m[1] = Byte(slot);
  return m;
}

std::array<FeatureReport, kMacroImageReports> EncodeMacroSlotReports(const MacroImageB& image) {
  std::array<FeatureReport, kMacroImageReports> out{};
  for (int r = 0; r < kMacroImageReports; ++r) {
    FeatureReport f = Feature(r == 0 ? kMacroSlot : 0x00);
    for (int i = 0; i < kMacroImageChunk; ++i)
      f[static_cast<std::size_t>(2 + i)] = image[static_cast<std::size_t>(r * kMacroImageChunk + i)];
    out[static_cast<std::size_t>(r)] = f;
  }
  return out;
}

FeatureReport EncodeRemapSlot(int slot, int keyCode, int target) {
  FeatureReport f = Feature(kRemapSlot);
  f[2] = kSubCommand;
  f[3] = Byte(slot);
  f[4] = Byte(keyCode);
  f[5] = kSubCommand;
  f[6] = Byte(target);
  f[7] = kSubCommand;
  return f;
}

FeatureReport EncodeSlotTableRequest() {
  FeatureReport f = Feature(kSlotTable);
  f[2] = kSubCommand;
  return f;
}

FeatureReport EncodeVersionRequest() { return Feature(kFirmwareVersion); }

LightingBytes ComputeLightingBytes(int mode, int brightness, int speed, int colorindex) {
  LightingBytes b;
  b.mode = mode == 1 ? 0 : Byte(mode);
  b.brightness = brightness != 0 ? Byte(brightness - 1) : 0;
  std::uint8_t v = Byte((colorindex << 4) | speed);
  b.speed = v != 0 ? static_cast<std::uint8_t>(v - 1) : 0;
  return b;
}

FeatureReport EncodeLightingWired(int mode, int brightness, int speed, int colorindex, int direction, int configFunc,
                                  int customSlot) {
  LightingBytes b = ComputeLightingBytes(mode, brightness, speed, colorindex);
  FeatureReport f = Feature(kLighting0);
  f[2] = kLighting1;
  f[3] = b.mode;
  f[4] = b.brightness;
  f[5] = b.speed;
  f[6] = (configFunc & lightbit::kPerKey) != 0 ? Byte(customSlot) : 0;
  f[7] = Byte(direction);
  return f;
}

OutputPayload EncodeLightingWireless(int mode, int brightness, int speed, int colorindex, int direction,
                                     int customSlot) {
  LightingBytes b = ComputeLightingBytes(mode, brightness, speed, colorindex);
  OutputPayload p = Signed();
  p[4] = kWirelessLighting;
  p[5] = b.mode;
  p[6] = b.brightness;
  p[7] = b.speed;
  p[8] = 0;
  p[9] = Byte(customSlot);
  p[10] = Byte(direction);
  return p;
}

FeatureReport EncodeFactoryResetWired() {
  FeatureReport f = Feature(kFactoryReset0);
  f[2] = kFactoryReset1;
  return f;
}

OutputPayload EncodeFactoryResetWireless1() {
  OutputPayload p = Signed();
  for (int i = 0; i < kWirelessResetFillCount; ++i) p[static_cast<std::size_t>(4 + i)] = kWirelessResetFill;
  return p;
}

OutputPayload EncodeFactoryResetWireless2() { return Signed(); }

FeatureReport EncodeMusicLevel(int musicMode, int level) {
  FeatureReport f{};
  f[0] = kFeatureReportId;
  std::copy(kMusicLevel.begin(), kMusicLevel.end(), f.begin() + 1);
  f[5] = Byte(musicMode);
  f[6] = Byte(std::clamp(level, 0, 255));
  f[7] = 0;
  return f;
}

}  // namespace protoB
}  // namespace keltrane
