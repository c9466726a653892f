// Named bytes, sizes and pauses of the keyboard's two command sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/CatalogueEntry.h"
#include "model/DeviceType.h"
#include "model/Keyboard.h"
#include "model/LightModeBits.h"

namespace keltrane {

// Report sizes on the wire. Output reports carry report id 0 and 64 payload bytes;
// feature reports carry report id 7 and 7 payload bytes.
inline constexpr std::size_t kOutputReportSize = 65;
inline constexpr std::size_t kOutputPayloadSize = 64;
inline constexpr std::size_t kFeatureReportSize = 8;

inline constexpr std::uint8_t kOutputReportId = 0x00;
inline constexpr std::uint8_t kFeatureReportId = 0x07;

using OutputReport = std::array<std::uint8_t, kOutputReportSize>;
using FeatureReport = std::array<std::uint8_t, kFeatureReportSize>;
using OutputPayload = std::array<std::uint8_t, kOutputPayloadSize>;
static_assert(sizeof(OutputReport) == 65, "output report is report id + 64 bytes");
static_assert(sizeof(FeatureReport) == 8, "feature report is report id + 7 bytes");
static_assert(sizeof(OutputPayload) == 64, "output payload is 64 bytes");

// The vendor collection that carries both command sets.
inline constexpr int kVendorUsagePage = 0xFF01;
inline constexpr int kVendorUsage = 0x0001;
// On Linux the light channel is the accepted vendor interface with this number.
inline constexpr int kLightChannelInterface = 3;

// The detection step makes this the type whose interface receives commands.
inline constexpr int kDetectedDeviceType = kFirstProtocolBType;

namespace protoA {
inline constexpr std::uint8_t kSelectMode = 0x88;
inline constexpr std::uint8_t kLightParams = 0x89;
inline constexpr std::uint8_t kColourTable = 0x8B;
inline constexpr std::uint8_t kKeyMap = 0x8D;
inline constexpr std::uint8_t kMacro = 0x8E;
inline constexpr std::uint8_t kHostColourSwitch0 = 0xF0;
inline constexpr std::uint8_t kHostColourSwitch1 = 0xF4;
inline constexpr std::uint8_t kHostColourSwitch2 = 0x01;
inline constexpr std::uint8_t kHostColourFrame = 0xF1;
inline constexpr std::array<std::uint8_t, 4> kFactoryReset{0xFF, 0xFE, 0xAA, 0xFF};
inline constexpr std::uint8_t kFeatureLighting0 = 0xFF;
inline constexpr std::uint8_t kFeatureLighting1 = 0xFF;

// Key map: 360 bytes, two per key position, sent as four packets of 60 bytes.
inline constexpr std::size_t kKeyMapBufferSize = 2 * kKeyTablePositions;
inline constexpr int kKeyMapPackets = 4;
inline constexpr int kKeyMapChunk = 60;
inline constexpr int kKeyMapLastLength = 40;
inline constexpr std::uint8_t kKeyEntryKey = 0x20;    // byte 1 of a key / disabled entry
inline constexpr std::uint8_t kKeyEntryMacro = 0x40;  // byte 1 of a macro / shortcut entry

// Macro: 1200-byte buffer, 59 data bytes per packet.
inline constexpr std::size_t kMacroBufferSize = 1200;
inline constexpr int kMacroChunk = 59;
inline constexpr int kMaxPlayCount = 255;
// The step count travels in one byte, so at most 255 steps are sent.
inline constexpr int kMaxMacroSteps = 255;
inline constexpr std::uint8_t kDelayPressHighBit = 0x80;   // byte 2 of a press step
inline constexpr std::uint8_t kDelayReleaseLowBit = 0x80;  // byte 1 of a release step
inline constexpr int kShortcutStepDelay = 100;

// Colour tables: 600-byte buffers.
inline constexpr std::size_t kColourBufferSize = 600;
inline constexpr int kColourTablePackets = 8;
inline constexpr int kColourTableChunk = 60;
inline constexpr int kColourTableLastLength = 20;
inline constexpr std::uint8_t kColourTableAlpha = 0xFF;
inline constexpr int kFramePackets = 6;
inline constexpr int kFrameChunk = 60;
inline constexpr int kFrameLastLength = 30;
}  // namespace protoA

namespace protoB {
inline constexpr std::uint8_t kMacroSlot = 0xF1;
inline constexpr std::uint8_t kRemapSlot = 0xFA;
inline constexpr std::uint8_t kSlotTable = 0xFB;
inline constexpr std::uint8_t kFirmwareVersion = 0xFD;
inline constexpr std::uint8_t kLighting0 = 0xFF;
inline constexpr std::uint8_t kLighting1 = 0xFF;
inline constexpr std::uint8_t kFactoryReset0 = 0xF0;
inline constexpr std::uint8_t kFactoryReset1 = 0xAA;
inline constexpr std::array<std::uint8_t, 4> kMusicLevel{0x23, 0x45, 0x67, 0x89};
inline constexpr std::uint8_t kSubCommand = 0x01;  // byte 2 of FA and FB, byte 5/7 of FA
// Signature that starts every output report to a keyboard behind a receiver.
inline constexpr std::array<std::uint8_t, 4> kWirelessSignature{0xBB, 0xAA, 0x99, 0x88};
inline constexpr std::uint8_t kWirelessLighting = 0xAA;
inline constexpr std::uint8_t kWirelessResetFill = 0xAA;
inline constexpr int kWirelessResetFillCount = 6;

// Macro image: 168 bytes in 28 feature reports of 6 bytes each.
inline constexpr std::size_t kMacroImageSize = 168;
inline constexpr int kMacroImageReports = 28;
inline constexpr int kMacroImageChunk = 6;
inline constexpr int kMacroImageHeader = 4;
inline constexpr int kMaxMacroSteps = 82;
inline constexpr std::uint8_t kMacroImageMarker = 0x01;

// Slot table: 28 bytes read back in four feature reads of 7 bytes.
inline constexpr std::size_t kSlotTableSize = 28;
inline constexpr int kSlotTableReads = 4;
inline constexpr int kSlotTableChunk = 7;  // answer bytes 1..7 of each read
inline constexpr int kMacroSlots = 13;
inline constexpr int kRemapSlots = 10;
inline constexpr int kFirstRemapByte = 14;  // byte of remap slot 1
// The whole-layer write clears macro slots 1..12 only.
inline constexpr int kClearedMacroSlots = 12;

inline constexpr int kMaxDelayMs = 31000;
inline constexpr std::uint8_t kDelayReleased = 0x80;
}  // namespace protoB

// Pauses in milliseconds.
namespace pause {
inline constexpr int kWriteRetry = 10;
inline constexpr int kWriteDataRetry = 32;
inline constexpr int kFeature = 16;
inline constexpr int kKeyMapPacket = 10;
inline constexpr int kShortcutPacket = 10;
inline constexpr int kBeforeMacro = 10;
inline constexpr int kMacroPacketA = 100;
inline constexpr int kColourPacket = 1;
inline constexpr int kMacroToKeyMap = 20;
inline constexpr int kAfterFactoryReset = 100;
inline constexpr int kWirelessReset = 1600;
inline constexpr int kBeforeSingleKey = 100;
inline constexpr int kBetweenSlotWrites = 16;
inline constexpr int kAfterTask = 100;
}  // namespace pause

}  // namespace keltrane
