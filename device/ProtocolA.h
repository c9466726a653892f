// Report encoders of command set A (device types up to 200): pure functions that
// return the bytes of each output report, with no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "device/ProtocolConstants.h"

namespace keltrane {

// One macro step as it goes to the keyboard: step type (2 pressed, 3 released,
// anything else is counted but carries no bytes), HID usage and delay in ms.
struct WireStep {
  int type = 0;
  int usage = 0;
  int delay = 0;
};

// Key code to 0-based macro slot, rebuilt by every macro upload and read by the
// key-map upload.
using MacroSlotMap = std::map<int, int>;

using KeyMapBufferA = std::array<std::uint8_t, protoA::kKeyMapBufferSize>;
using MacroBufferA = std::array<std::uint8_t, protoA::kMacroBufferSize>;
using ColourBufferA = std::array<std::uint8_t, protoA::kColourBufferSize>;

namespace protoA {

// 0x88: select lighting mode `mode`.
OutputReport EncodeSelectMode(int mode);

// 0x89: lighting parameters. `colour` is 0x00BBGGRR; red goes first.
OutputReport EncodeLightParams(int direction, int colorful, int speed, std::uint32_t colour, int brightness);

// Writes the 2-byte entry of one key into the key-map buffer at `position`.
// Returns false (and writes nothing) when the position lies outside 0..179.
bool PutKeyMapEntry(KeyMapBufferA& buffer, int position, int keyCode, int macroType, int macroValue,
                    const MacroSlotMap& slots);

// 0x8D: the four key-map packets of `buffer`.
std::array<OutputReport, kKeyMapPackets> EncodeKeyMapPackets(const KeyMapBufferA& buffer);

// Fills the macro buffer: play count (1 when `found` is false, else play_times
// clamped to 1..255), step count, 3 bytes per press/release step. Steps past the
// 255th are cut (the count travels in one byte). Returns the number of bytes to
// send (3 x step count + 3).
int BuildMacroBuffer(MacroBufferA& buffer, bool found, int playTimes, const std::vector<WireStep>& steps);

// 0x8E: the packets of a macro buffer holding `total` bytes, for 0-based `slot`.
std::vector<OutputReport> EncodeMacroPackets(const MacroBufferA& buffer, int total, int slot);

// 0x8E single packet: shortcut `value` (1..15) for 0-based `slot`. Any other value
// gives 4 empty steps.
OutputReport EncodeShortcutPacket(int value, int slot);

// Puts red, green, blue, 0xFF of `colour` at 4 x `lightPosition`. Returns false
// (and writes nothing) when the entry would lie past the buffer.
bool PutTableColour(ColourBufferA& buffer, int lightPosition, std::uint32_t colour);

// 0x8B: the eight packets of the user per-key colour table.
std::array<OutputReport, kColourTablePackets> EncodeColourTablePackets(const ColourBufferA& buffer);

// 0xF0 0xF4 0x01: switch to host-driven per-key colours.
OutputReport EncodeHostColourSwitch();

// Puts colour bytes 0, 1, 2 of `colour` at 3 x `lightPosition` of a frame buffer.
// Returns false (and writes nothing) when the entry would lie past the buffer.
bool PutFrameColour(ColourBufferA& buffer, int lightPosition, std::uint32_t colour);

// 0xF1: the six packets of one host-driven colour frame.
std::array<OutputReport, kFramePackets> EncodeFramePackets(const ColourBufferA& buffer);

// FF FE AA FF: restore factory settings.
OutputReport EncodeFactoryReset();

// Feature 07 FF FF: lighting mode with parameters (light page). `customSlot` is sent
// only when bit 0x100 of `configFunc` is set.
FeatureReport EncodeFeatureLighting(int mode, int brightness, int speed, int configFunc, int customSlot);

}  // namespace protoA
}  // namespace keltrane
