// The fixed key sequences of the system shortcuts.
#include "device/ShortcutTable.h"

#include <array>

namespace keltrane {
namespace {

constexpr std::uint8_t kCtrl = 0xE0;
constexpr std::uint8_t kAlt = 0xE2;
constexpr std::uint8_t kGui = 0xE3;
constexpr std::uint8_t kSpace = 0x2C;
constexpr std::uint8_t kTab = 0x2B;
constexpr std::uint8_t kF4 = 0x3D;
constexpr std::uint8_t Letter(char c) { return static_cast<std::uint8_t>(0x04 + (c - 'a')); }

struct Entry {
  std::array<std::uint8_t, 3> keys;
  int count;
};

// Indexed by value - 1.
constexpr std::array<Entry, 15> kTable{{
    {{kCtrl, Letter('a'), 0}, 2},      // 1 Ctrl+A
    {{kCtrl, Letter('c'), 0}, 2},      // 2 Ctrl+C
    {{kCtrl, Letter('x'), 0}, 2},      // 3 Ctrl+X
    {{kCtrl, Letter('v'), 0}, 2},      // 4 Ctrl+V
    {{kCtrl, Letter('z'), 0}, 2},      // 5 Ctrl+Z
    {{kCtrl, Letter('s'), 0}, 2},      // 6 Ctrl+S
    {{kGui, Letter('e'), 0}, 2},       // 7 Win+E
    {{kGui, Letter('l'), 0}, 2},       // 8 Win+L
    {{kGui, Letter('d'), 0}, 2},       // 9 Win+D
    {{kAlt, kTab, 0}, 2},              // 10 Alt+Tab
    {{kGui, Letter('m'), 0}, 2},       // 11 Win+M
    {{kCtrl, Letter('w'), 0}, 2},      // 12 Ctrl+W
    {{kAlt, kSpace, Letter('x')}, 3},  // 13 Alt+Space, X
    {{kAlt, kSpace, Letter('n')}, 3},  // 14 Alt+Space, N
    {{kAlt, kF4, 0}, 2},               // 15 Alt+F4
}};

}  // namespace

std::vector<std::uint8_t> ShortcutTable::Keys(int value) {
  if (value < kFirst || value > kLast) return {};
  const Entry& e = kTable[static_cast<std::size_t>(value - 1)];
  return std::vector<std::uint8_t>(e.keys.begin(), e.keys.begin() + e.count);
}

std::vector<ShortcutStep> ShortcutTable::Steps(int value) {
  std::vector<std::uint8_t> keys = Keys(value);
  std::vector<ShortcutStep> steps;
  for (std::uint8_t k : keys) steps.push_back({k, false});
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) steps.push_back({*it, true});
  return steps;
}

}  // namespace keltrane
