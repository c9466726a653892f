// Report encoders of command set B (device types 201 to 299): pure functions that
// return the bytes of each feature report or wireless output payload, the delay
// code, and the slot table read back from the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "device/ProtocolA.h"
#include "device/ProtocolConstants.h"

namespace keltrane {

using MacroImageB = std::array<std::uint8_t, protoB::kMacroImageSize>;

// One byte encoding a step's delay and whether the step releases its key.
// d is limited to 31000 ms; a negative d counts as 0.
std::uint8_t DelayCode(bool released, int d);

// The 28 bytes read back with 07 FB. The bytes come from the keyboard and are not
// trusted: they are only compared with key codes, never used as an index.
class SlotTable {
 public:
  std::array<std::uint8_t, protoB::kSlotTableSize> bytes{};

  // Key code held by macro slot 1..13 / remap slot 1..10; 0 for a slot outside.
  int MacroSlotKey(int slot) const;
  int RemapSlotKey(int slot) const;
  // Slot that holds `keyCode`, 0 when none (a key code of 0 never matches).
  int MacroSlotOf(int keyCode) const;
  int RemapSlotOf(int keyCode) const;
  // First slot whose byte is 0, else 0.
  int FirstFreeMacroSlot() const;
  int FirstFreeRemapSlot() const;
};

namespace protoB {

// Steps of a user macro as (usage, delay code) pairs: press steps (type 2) and
// release steps (type 3) only.
std::vector<std::pair<std::uint8_t, std::uint8_t>> UserMacroSteps(const std::vector<WireStep>& steps);
// Steps of shortcut `value` (press 0x01, release 0x81); empty outside 1..15.
std::vector<std::pair<std::uint8_t, std::uint8_t>> ShortcutSteps(int value);

// The 168-byte image of a macro slot: [0] 1, [1] slot, [2] key code, [3] play count,
// then 2 bytes per step; steps past the 82nd are cut.
MacroImageB BuildMacroImage(int slot, int keyCode, int playCount,
                            const std::vector<std::pair<std::uint8_t, std::uint8_t>>& steps);
// The image that clears a slot: only bytes 0 and 1.
MacroImageB BuildClearImage(int slot);

// 07 F1: the 28 feature reports carrying `image`.
std::array<FeatureReport, kMacroImageReports> EncodeMacroSlotReports(const MacroImageB& image);

// 07 FA: assign remap slot `slot` to `keyCode` with `target` (0, 0 clears it).
FeatureReport EncodeRemapSlot(int slot, int keyCode, int target);

// 07 FB 01: request the slot table.
FeatureReport EncodeSlotTableRequest();

// 07 FD: request the firmware version.
FeatureReport EncodeVersionRequest();

// The three lighting bytes shared by the wired and wireless forms.
struct LightingBytes {
  std::uint8_t mode = 0;
  std::uint8_t brightness = 0;
  std::uint8_t speed = 0;
};
LightingBytes ComputeLightingBytes(int mode, int brightness, int speed, int colorindex);

// 07 FF FF: lighting, wired. `customSlot` is sent only when bit 0x100 of `configFunc`
// is set.
FeatureReport EncodeLightingWired(int mode, int brightness, int speed, int colorindex, int direction, int configFunc,
                                  int customSlot);

// BB AA 99 88 AA: lighting through a receiver (payload of WriteData). The custom
// slot is always sent.
OutputPayload EncodeLightingWireless(int mode, int brightness, int speed, int colorindex, int direction,
                                     int customSlot);

// 07 F0 AA: restore factory settings, wired.
FeatureReport EncodeFactoryResetWired();
// The two wireless reset payloads, sent 1600 ms apart.
OutputPayload EncodeFactoryResetWireless1();
OutputPayload EncodeFactoryResetWireless2();

// 07 23 45 67 89: music level of the sound-reactive mode.
FeatureReport EncodeMusicLevel(int musicMode, int level);

}  // namespace protoB
}  // namespace keltrane
