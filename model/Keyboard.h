// The shape of a keyboard as layouts describe it: the 8 x 32 key matrix, the
// key table positions, and the feature bits that select pages and views.
#pragma once

#include <cstdint>

namespace keltrane {

// The key matrix: the low byte of a key's code at (row, column), kNoKey where
// there is no key.
inline constexpr int kMatrixRows = 8;
inline constexpr int kMatrixColumns = 32;
inline constexpr std::uint8_t kNoKey = 0xFF;

// Positions in the keyboard's key and light tables (a layout's key_index 0..179).
inline constexpr int kKeyTablePositions = 180;

// Feature bits of a layout (its `menu` element); each selects a keyboard view,
// a tab item and the pages the keyboard operations reload.
inline constexpr int kFeatureCustomKeys = 0x01;  // custom-key page view, tab item 1
inline constexpr int kFeatureMacros = 0x02;      // tab item 2
inline constexpr int kFeatureLighting = 0x04;    // light page view, tab item 3
inline constexpr int kFeatureAlways = 0x40;      // settings page view; always set
inline constexpr int kFeatureMenuBase = kFeatureAlways | kFeatureCustomKeys;

}  // namespace keltrane
