// Evdev code to virtual-key and scan-code table, mouse buttons and the
// raw-input recorder's fixed names.
#include "platform/KeyCodeTable.h"

#include <linux/input-event-codes.h>

#include <array>

namespace keltrane::platform {
namespace {

struct Entry {
  int evdev;
  int virtualKey;
  int scanCode;
  bool extended;
};

// Ordered so that the first entry of a virtual key is the main key that
// produces it (Enter before keypad Enter).
constexpr Entry kEntries[] = {
    {KEY_ESC, 27, 0x01, false},
    {KEY_1, '1', 0x02, false},
    {KEY_2, '2', 0x03, false},
    {KEY_3, '3', 0x04, false},
    {KEY_4, '4', 0x05, false},
    {KEY_5, '5', 0x06, false},
    {KEY_6, '6', 0x07, false},
    {KEY_7, '7', 0x08, false},
    {KEY_8, '8', 0x09, false},
    {KEY_9, '9', 0x0A, false},
    {KEY_0, '0', 0x0B, false},
    {KEY_MINUS, 189, 0x0C, false},
    {KEY_EQUAL, 187, 0x0D, false},
    {KEY_BACKSPACE, 8, 0x0E, false},
    {KEY_TAB, 9, 0x0F, false},
    {KEY_Q, 'Q', 0x10, false},
    {KEY_W, 'W', 0x11, false},
    {KEY_E, 'E', 0x12, false},
    {KEY_R, 'R', 0x13, false},
    {KEY_T, 'T', 0x14, false},
    {KEY_Y, 'Y', 0x15, false},
    {KEY_U, 'U', 0x16, false},
    {KEY_I, 'I', 0x17, false},
    {KEY_O, 'O', 0x18, false},
    {KEY_P, 'P', 0x19, false},
    {KEY_LEFTBRACE, 219, 0x1A, false},
    {KEY_RIGHTBRACE, 221, 0x1B, false},
    {KEY_ENTER, 13, 0x1C, false},
    {KEY_LEFTCTRL, 162, 0x1D, false},
    {KEY_A, 'A', 0x1E, false},
    {KEY_S, 'S', 0x1F, false},
    {KEY_D, 'D', 0x20, false},
    {KEY_F, 'F', 0x21, false},
    {KEY_G, 'G', 0x22, false},
    {KEY_H, 'H', 0x23, false},
    {KEY_J, 'J', 0x24, false},
    {KEY_K, 'K', 0x25, false},
    {KEY_L, 'L', 0x26, false},
    {KEY_SEMICOLON, 186, 0x27, false},
    {KEY_APOSTROPHE, 222, 0x28, false},
    {KEY_GRAVE, 192, 0x29, false},
    {KEY_LEFTSHIFT, 160, 0x2A, false},
    {KEY_BACKSLASH, 220, 0x2B, false},
    {KEY_Z, 'Z', 0x2C, false},
    {KEY_X, 'X', 0x2D, false},
    {KEY_C, 'C', 0x2E, false},
    {KEY_V, 'V', 0x2F, false},
    {KEY_B, 'B', 0x30, false},
    {KEY_N, 'N', 0x31, false},
    {KEY_M, 'M', 0x32, false},
    {KEY_COMMA, 188, 0x33, false},
    {KEY_DOT, 190, 0x34, false},
    {KEY_SLASH, 191, 0x35, false},
    {KEY_RIGHTSHIFT, 161, 0x36, false},
    {KEY_KPASTERISK, 106, 0x37, false},
    {KEY_LEFTALT, 164, 0x38, false},
    {KEY_SPACE, 32, 0x39, false},
    {KEY_CAPSLOCK, 20, 0x3A, false},
    {KEY_F1, 112, 0x3B, false},
    {KEY_F2, 113, 0x3C, false},
    {KEY_F3, 114, 0x3D, false},
    {KEY_F4, 115, 0x3E, false},
    {KEY_F5, 116, 0x3F, false},
    {KEY_F6, 117, 0x40, false},
    {KEY_F7, 118, 0x41, false},
    {KEY_F8, 119, 0x42, false},
    {KEY_F9, 120, 0x43, false},
    {KEY_F10, 121, 0x44, false},
    {KEY_NUMLOCK, 144, 0x45, true},
    {KEY_SCROLLLOCK, 145, 0x46, false},
    // The keypad keeps its digit numbers whatever the Num Lock state.
    {KEY_KP7, 103, 0x47, false},
    {KEY_KP8, 104, 0x48, false},
    {KEY_KP9, 105, 0x49, false},
    {KEY_KPMINUS, 109, 0x4A, false},
    {KEY_KP4, 100, 0x4B, false},
    {KEY_KP5, 101, 0x4C, false},
    {KEY_KP6, 102, 0x4D, false},
    {KEY_KPPLUS, 107, 0x4E, false},
    {KEY_KP1, 97, 0x4F, false},
    {KEY_KP2, 98, 0x50, false},
    {KEY_KP3, 99, 0x51, false},
    {KEY_KP0, 96, 0x52, false},
    {KEY_KPDOT, 110, 0x53, false},
    {KEY_102ND, 226, 0x56, false},
    {KEY_F11, 122, 0x57, false},
    {KEY_F12, 123, 0x58, false},
    // Keypad Enter is Enter with the extended flag, as the capture reports it.
    {KEY_KPENTER, 13, 0x1C, true},
    {KEY_RIGHTCTRL, 163, 0x1D, true},
    {KEY_KPSLASH, 111, 0x35, true},
    {KEY_SYSRQ, 44, 0x37, true},
    {KEY_RIGHTALT, 165, 0x38, true},
    {KEY_HOME, 36, 0x47, true},
    {KEY_UP, 38, 0x48, true},
    {KEY_PAGEUP, 33, 0x49, true},
    {KEY_LEFT, 37, 0x4B, true},
    {KEY_RIGHT, 39, 0x4D, true},
    {KEY_END, 35, 0x4F, true},
    {KEY_DOWN, 40, 0x50, true},
    {KEY_PAGEDOWN, 34, 0x51, true},
    {KEY_INSERT, 45, 0x52, true},
    {KEY_DELETE, 46, 0x53, true},
    {KEY_PAUSE, 19, 0x45, false},
    {KEY_LEFTMETA, 91, 0x5B, true},
    {KEY_RIGHTMETA, 92, 0x5C, true},
    {KEY_COMPOSE, 93, 0x5D, true},
    {KEY_F13, 124, 0x64, false},
    {KEY_F14, 125, 0x65, false},
    {KEY_F15, 126, 0x66, false},
    {KEY_F16, 127, 0x67, false},
    {KEY_F17, 128, 0x68, false},
    {KEY_F18, 129, 0x69, false},
    {KEY_F19, 130, 0x6A, false},
    {KEY_F20, 131, 0x6B, false},
    {KEY_F21, 132, 0x6C, false},
    {KEY_F22, 133, 0x6D, false},
    {KEY_F23, 134, 0x6E, false},
    {KEY_F24, 135, 0x76, false},
    // Media and browser keys.
    {KEY_MUTE, 173, 0x20, true},
    {KEY_VOLUMEDOWN, 174, 0x2E, true},
    {KEY_VOLUMEUP, 175, 0x30, true},
    {KEY_NEXTSONG, 176, 0x19, true},
    {KEY_PREVIOUSSONG, 177, 0x10, true},
    {KEY_STOPCD, 178, 0x24, true},
    {KEY_PLAYPAUSE, 179, 0x22, true},
    {KEY_MAIL, 180, 0x6C, true},
    {KEY_MEDIA, 181, 0x6D, true},
    {KEY_COMPUTER, 182, 0x6B, true},
    {KEY_CALC, 183, 0x21, true},
    {KEY_BACK, 166, 0x6A, true},
    {KEY_FORWARD, 167, 0x69, true},
    {KEY_REFRESH, 168, 0x67, true},
    {KEY_STOP, 169, 0x68, true},
    {KEY_SEARCH, 170, 0x65, true},
    {KEY_BOOKMARKS, 171, 0x66, true},
    {KEY_HOMEPAGE, 172, 0x32, true},
    // Japanese keys (HID usages 136 to 139).
    {KEY_KATAKANAHIRAGANA, 136, 0x70, false},
    {KEY_YEN, 137, 0x7D, false},
    {KEY_HENKAN, 138, 0x79, false},
    {KEY_MUHENKAN, 139, 0x7B, false},
    // The keyboard's Fn key, when it reaches the host at all.
    {KEY_FN, 254, 0x00, false},
};

constexpr int kMaxEvdev = KEY_FN;
static_assert(KEY_FN < 0x300, "table index stays small");

constexpr std::array<short, kMaxEvdev + 1> BuildIndex() {
  std::array<short, kMaxEvdev + 1> index{};
  for (auto& slot : index) slot = -1;
  for (std::size_t i = 0; i < sizeof(kEntries) / sizeof(kEntries[0]); ++i) {
    index[static_cast<std::size_t>(kEntries[i].evdev)] = static_cast<short>(i);
  }
  return index;
}
constexpr std::array<short, kMaxEvdev + 1> kIndexByEvdev = BuildIndex();

// Not a Windows number: files use 666 for the key beside Enter on ISO boards,
// which Linux reports as the backslash key.
constexpr int kVirtualKeyNonUsHash = 666;

struct FixedName {
  int virtualKey;
  int storedKey;
  const char* name;
};
constexpr FixedName kRawInputNames[] = {
    {16, 160, "Shift"},       {17, 162, "Ctrl"},   {18, 164, "Alt"},     {19, 19, "Pause"},
    {44, 44, "Print Screen"}, {91, 91, "Windows"}, {92, 92, "RWindows"}, {93, 93, "Application"},
    {144, 144, "Num Lock"},   {160, 160, "Shift"}, {161, 161, "RShift"}, {162, 162, "Ctrl"},
    {163, 163, "RCtrl"},      {164, 164, "Alt"},   {165, 165, "RAlt"},
};

}  // namespace

bool LookUpEvdevKey(int code, EvdevKeyInfo* info) {
  if (code < 0 || code > kMaxEvdev) return false;
  const short i = kIndexByEvdev[static_cast<std::size_t>(code)];
  if (i < 0) return false;
  if (info) {
    info->virtualKey = kEntries[i].virtualKey;
    info->scanCode = kEntries[i].scanCode;
    info->extended = kEntries[i].extended;
  }
  return true;
}

bool CaptureRecordFromEvdev(int code, bool released, CaptureKeyRecord* record) {
  EvdevKeyInfo info;
  if (!LookUpEvdevKey(code, &info)) return false;
  if (record) {
    record->virtualKey = info.virtualKey;
    record->scanCode = info.scanCode;
    record->flags = (info.extended ? kCaptureFlagExtended : 0u) | (released ? kCaptureFlagUp : 0u);
  }
  return true;
}

int EvdevToVirtualKey(int code) {
  EvdevKeyInfo info;
  return LookUpEvdevKey(code, &info) ? info.virtualKey : 0;
}

int XKeycodeToVirtualKey(int keycode) { return EvdevToVirtualKey(keycode - kXKeycodeOffset); }

int VirtualKeyToEvdev(int virtualKey) {
  if (virtualKey == kVirtualKeyNonUsHash) return KEY_BACKSLASH;
  // Both generic and left-hand modifier numbers name the left key.
  if (virtualKey == 16) virtualKey = 160;
  if (virtualKey == 17) virtualKey = 162;
  if (virtualKey == 18) virtualKey = 164;
  if (virtualKey == 108) return KEY_KPENTER;  // the keypad Enter's own number
  for (const Entry& entry : kEntries) {
    if (entry.virtualKey == virtualKey) return entry.evdev;
  }
  return 0;
}

MouseButtonName MouseButtonFromX(int xButton) {
  switch (xButton) {
    case 1:
      return {1, "mouse_left"};
    case 2:
      return {2, "mouse_middle"};
    case 3:
      return {3, "mouse_right"};
    case 8:
      return {8, "mouse_button4"};
    case 9:
      return {7, "mouse_button5"};
    default:
      return {};
  }
}

RawInputKeyName RawInputKeyDisplayName(int virtualKey, const KeyNameSource& layout) {
  for (const FixedName& fixed : kRawInputNames) {
    if (fixed.virtualKey == virtualKey) return {fixed.storedKey, fixed.name};
  }
  return {virtualKey, layout.KeyName(virtualKey)};
}

}  // namespace keltrane::platform
