// The setting bits of a light mode (the store's `attribute`, the catalogue's config_func): which settings the light
// page shows for it, and for three of them how the mode is sent and run.
#pragma once

namespace keltrane::lightbit {

inline constexpr int kBrightness = 0x1;
inline constexpr int kSpeed = 0x2;
inline constexpr int kLeftRight = 0x4;
inline constexpr int kUpDown = 0x8;
inline constexpr int kPalette = 0x10;
inline constexpr int kCurrentColour = 0x20;
inline constexpr int kRow1 = 0x40;
inline constexpr int kRow2 = 0x80;
inline constexpr int kPerKey = 0x100;  // per-key colours: the lighting report carries the custom slot
inline constexpr int kMusic = 0x200;   // music: the live engines feed the keyboard
inline constexpr int kScreen = 0x400;  // screen colour sync: the live engines feed the keyboard
inline constexpr int kAreas = 0x800;

}  // namespace keltrane::lightbit
