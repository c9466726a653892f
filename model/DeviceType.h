// Device types, the catalogue's model numbers: which command set a type speaks,
// and the few features whose type ranges differ from the command set's.
#pragma once

namespace keltrane {

// Types up to 200 speak command set A, 201 to 299 command set B; from 300 up
// neither set is used.
inline constexpr int kLastProtocolAType = 200;
inline constexpr int kFirstProtocolBType = 201;
inline constexpr int kLastProtocolBType = 299;
inline constexpr int kFirstUnknownType = 300;

enum class CommandSet { A, B, None };

constexpr CommandSet CommandSetOf(int deviceType) {
  if (deviceType <= kLastProtocolAType) return CommandSet::A;
  if (deviceType <= kLastProtocolBType) return CommandSet::B;
  return CommandSet::None;
}

// Live lighting frames and custom-slot lighting run on set A keyboards below
// type 200 only; type 200 speaks set A but has never had either.
constexpr bool HasHostDrivenLighting(int deviceType) { return deviceType < kLastProtocolAType; }

// The slot table is reconciled with the stored macro keys for types 200 to 300
// inclusive: set B plus both neighbouring types, which the keyboards of those
// numbers have always been treated as.
constexpr bool ReconcilesMacroSlots(int deviceType) {
  return deviceType >= kLastProtocolAType && deviceType <= kFirstUnknownType;
}

// Types 200 to 299 keep the set B lighting settings (direction numbering,
// visualizer settings); type 200 among them, although its commands are set A.
constexpr bool HasSetBLightSettings(int deviceType) {
  return deviceType >= kLastProtocolAType && deviceType <= kLastProtocolBType;
}

}  // namespace keltrane
