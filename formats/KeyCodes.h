// Conversions between the Windows virtual-key numbers that captured keys are
// stored with, the USB HID keyboard usages the keyboard and the key-function
// list use, and the short labels of those usages.
#pragma once

#include <string>

namespace keltrane {

// Not a Windows virtual-key code: stored files use it for the key beside Enter
// on ISO keyboards (HID usage 50).
inline constexpr int kVirtualKeyNonUsHash = 666;
// The virtual key the keyboard's Fn key is recorded as (HID usage 175).
inline constexpr int kVirtualKeyFn = 254;

// The HID usage of virtual key `virtualKey`; 0 when it has none (any value,
// negative or huge included, is accepted).
int VirtualKeyToHidUsage(int virtualKey);

// The short label of HID usage `usage` shown in the key-function dialog's title
// ("A", "ENTER", "FN", ...); empty when the usage has none.
std::string HidUsageLabel(int usage);

}  // namespace keltrane
