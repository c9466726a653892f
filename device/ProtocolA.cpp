// Report encoders of command set A.
#include "device/ProtocolA.h"

#include <algorithm>

#include "device/ShortcutTable.h"
#include "model/KeyFunctionType.h"
#include "model/Records.h"

namespace keltrane::protoA {
namespace {

OutputReport Blank(std::uint8_t command) {
  OutputReport r{};
  r[0] = kOutputReportId;
  r[1] = command;
  return r;
}

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Header [1] command, [2] length, [3] offset low, [4] offset high, then `chunk`
// bytes of `buffer` from `offset` (zero past its end).
template <std::size_t N>
OutputReport Chunk(std::uint8_t command, int length, int offset, const std::array<std::uint8_t, N>& buffer, int chunk,
                   int dataStart) {
  OutputReport r = Blank(command);
  r[2] = Byte(length);
  r[3] = Byte(offset);
  r[4] = Byte(offset >> 8);
  for (int i = 0; i < chunk && dataStart + i < static_cast<int>(kOutputReportSize); ++i) {
    std::size_t src = static_cast<std::size_t>(offset + i);
    r[static_cast<std::size_t>(dataStart + i)] = src < N ? buffer[src] : 0;
  }
  return r;
}

}  // namespace

OutputReport EncodeSelectMode(int mode) {
  OutputReport r = Blank(kSelectMode);
  r[2] = 0x00;
  r[3] = Byte(mode);
  return r;
}

OutputReport EncodeLightParams(int direction, int colorful, int speed, std::uint32_t colour, int brightness) {
  OutputReport r = Blank(kLightParams);
  r[2] = 0x00;
  r[3] = Byte(((direction & 3) << 4) | (colorful != 0 ? 0x40 : 0) | (speed & 0x0F));
  r[4] = Byte(static_cast<int>(colour));
  r[5] = Byte(static_cast<int>(colour >> 8));
  r[6] = Byte(static_cast<int>(colour >> 16));
  r[7] = Byte(brightness);
  return r;
}

bool PutKeyMapEntry(KeyMapBufferA& buffer, int position, int keyCode, int macroType, int macroValue,
                    const MacroSlotMap& slots) {
  if (position < 0 || position >= kKeyTablePositions) return false;
  std::uint8_t b0 = 0;
  std::uint8_t b1 = 0;
  if (macroType == fn::kKey) {
    b0 = Byte(macroValue);
    b1 = kKeyEntryKey;
  } else if (macroType == fn::kDisabled) {
    b1 = kKeyEntryKey;
  } else if (macroType == fn::kMacro || macroType == fn::kShortcut) {
    auto it = slots.find(keyCode);
    if (it != slots.end()) {
      b0 = Byte(it->second);
      b1 = kKeyEntryMacro;
    }
  }
  buffer[static_cast<std::size_t>(position) * 2] = b0;
  buffer[static_cast<std::size_t>(position) * 2 + 1] = b1;
  return true;
}

std::array<OutputReport, kKeyMapPackets> EncodeKeyMapPackets(const KeyMapBufferA& buffer) {
  std::array<OutputReport, kKeyMapPackets> out{};
  for (int j = 0; j < kKeyMapPackets; ++j) {
    int length = j == kKeyMapPackets - 1 ? kKeyMapLastLength : kKeyMapChunk;
    out[static_cast<std::size_t>(j)] = Chunk(kKeyMap, length, j * kKeyMapChunk, buffer, kKeyMapChunk, 5);
    // The key map never reaches offset 256, so the high byte stays 0.
  }
  return out;
}

int BuildMacroBuffer(MacroBufferA& buffer, bool found, int playTimes, const std::vector<WireStep>& steps) {
  buffer.fill(0);
  int count = std::min<int>(static_cast<int>(steps.size()), kMaxMacroSteps);
  buffer[0] = found ? Byte(std::clamp(playTimes, 1, kMaxPlayCount)) : 1;
  buffer[1] = Byte(count);
  std::size_t at = 2;
  for (int i = 0; i < count; ++i) {
    const WireStep& s = steps[static_cast<std::size_t>(i)];
    unsigned d = static_cast<unsigned>(s.delay);
    if (s.type == kStepTypeKeyPressed) {
      buffer[at] = Byte(s.usage);
      buffer[at + 1] = static_cast<std::uint8_t>(d & 0xFF);
      buffer[at + 2] = static_cast<std::uint8_t>(((d >> 8) & 0xFF) | kDelayPressHighBit);
      at += 3;
    } else if (s.type == kStepTypeKeyReleased) {
      buffer[at] = Byte(s.usage);
      buffer[at + 1] = static_cast<std::uint8_t>((d & 0xFF) | kDelayReleaseLowBit);
      buffer[at + 2] = static_cast<std::uint8_t>((d >> 8) & 0x7F);
      at += 3;
    }
  }
  return 3 * count + 3;
}

std::vector<OutputReport> EncodeMacroPackets(const MacroBufferA& buffer, int total, int slot) {
  std::vector<OutputReport> out;
  total = std::clamp(total, 0, static_cast<int>(kMacroBufferSize));
  for (int k = 0; k * kMacroChunk < total; ++k) {
    int offset = k * kMacroChunk;
    int length = std::min(kMacroChunk, total - offset);
    OutputReport r = Chunk(kMacro, length, offset, buffer, kMacroChunk, 6);
    r[5] = Byte(slot);
    out.push_back(r);
  }
  return out;
}

OutputReport EncodeShortcutPacket(int value, int slot) {
  std::vector<ShortcutStep> steps = ShortcutTable::Steps(value);
  int n = steps.empty() ? 4 : static_cast<int>(steps.size());
  OutputReport r = Blank(kMacro);
  r[2] = Byte(3 * n);
  r[3] = 0;
  r[4] = 0;
  r[5] = Byte(slot);
  r[6] = 1;
  r[7] = Byte(n);
  std::size_t at = 8;
  for (const ShortcutStep& s : steps) {
    r[at] = s.usage;
    r[at + 1] = kShortcutStepDelay;
    r[at + 2] = s.released ? 0x00 : kDelayPressHighBit;
    at += 3;
  }
  return r;
}

bool PutTableColour(ColourBufferA& buffer, int lightPosition, std::uint32_t colour) {
  if (lightPosition < 0 || static_cast<std::size_t>(lightPosition) * 4 + 4 > buffer.size()) return false;
  std::size_t at = static_cast<std::size_t>(lightPosition) * 4;
  buffer[at] = static_cast<std::uint8_t>(colour & 0xFF);
  buffer[at + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  buffer[at + 2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  buffer[at + 3] = kColourTableAlpha;
  return true;
}

std::array<OutputReport, kColourTablePackets> EncodeColourTablePackets(const ColourBufferA& buffer) {
  std::array<OutputReport, kColourTablePackets> out{};
  for (int i = 0; i < kColourTablePackets; ++i) {
    int length = i == kColourTablePackets - 1 ? kColourTableLastLength : kColourTableChunk;
    out[static_cast<std::size_t>(i)] = Chunk(kColourTable, length, i * kColourTableChunk, buffer, kColourTableChunk, 5);
  }
  return out;
}

OutputReport EncodeHostColourSwitch() {
  OutputReport r = Blank(kHostColourSwitch0);
  r[2] = kHostColourSwitch1;
  r[3] = kHostColourSwitch2;
  return r;
}

bool PutFrameColour(ColourBufferA& buffer, int lightPosition, std::uint32_t colour) {
  if (lightPosition < 0 || static_cast<std::size_t>(lightPosition) * 3 + 3 > buffer.size()) return false;
  std::size_t at = static_cast<std::size_t>(lightPosition) * 3;
  buffer[at] = static_cast<std::uint8_t>(colour & 0xFF);
  buffer[at + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  buffer[at + 2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  return true;
}

std::array<OutputReport, kFramePackets> EncodeFramePackets(const ColourBufferA& buffer) {
  std::array<OutputReport, kFramePackets> out{};
  for (int i = 0; i < kFramePackets; ++i) {
    int length = i == kFramePackets - 1 ? kFrameLastLength : kFrameChunk;
    out[static_cast<std::size_t>(i)] = Chunk(kHostColourFrame, length, i * kFrameChunk, buffer, kFrameChunk, 5);
  }
  return out;
}

OutputReport EncodeFactoryReset() {
  OutputReport r{};
  r[0] = kOutputReportId;
  std::copy(kFactoryReset.begin(), kFactoryReset.end(), r.begin() + 1);
  return r;
}

FeatureReport EncodeFeatureLighting(int mode, int brightness, int speed, int configFunc, int customSlot) {
  FeatureReport r{};
  r[0] = kFeatureReportId;
  r[1] = kFeatureLighting0;
  r[2] = kFeatureLighting1;
  r[3] = Byte(mode - 1);
  r[4] = Byte(brightness);
  r[5] = Byte(speed);
  r[6] = 0;
  r[7] = (configFunc & lightbit::kPerKey) != 0 ? Byte(customSlot) : 0;
  return r;
}

}  // namespace keltrane::protoA
