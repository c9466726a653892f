// The fixed key sequences of the system shortcuts (macro_type 7, values 1..15).
#pragma once

#include <cstdint>
#include <vector>

namespace keltrane {

struct ShortcutStep {
  std::uint8_t usage = 0;  // HID keyboard usage
  bool released = false;
};

class ShortcutTable {
 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 15;

  // Returns the keys of shortcut `value` in press order (2 or 3 usages); empty for
  // a value outside 1..15.
  static std::vector<std::uint8_t> Keys(int value);

  // Returns the steps of shortcut `value`: its keys pressed in order, then released
  // in reverse order (4 or 6 steps); empty for a value outside 1..15.
  static std::vector<ShortcutStep> Steps(int value);
};

}  // namespace keltrane
