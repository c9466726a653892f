// The platform key table: Linux evdev and X key codes to the Windows
// virtual-key numbers that the store and the exchange files keep, the
// set-1 scan codes the capture records carry, mouse buttons and the raw-input
// recorder's fixed names.
#pragma once

#include <string>

#include "platform/KeyNameSource.h"

namespace keltrane::platform {

// X key codes are evdev codes plus this offset.
inline constexpr int kXKeycodeOffset = 8;

// What the table knows about one evdev key.
struct EvdevKeyInfo {
  int virtualKey = 0;     // Windows virtual-key number
  int scanCode = 0;       // PC set-1 scan code without the E0 prefix
  bool extended = false;  // the scan code carries the E0 prefix
};

// The entry of evdev code `code`; false (and `info` untouched) when the key has none.
bool LookUpEvdevKey(int code, EvdevKeyInfo* info);

// A key event in the form the keyboard capture's naming rules take: the virtual
// key, the scan code, and the flags 0x01 (extended scan code) and 0x80 (key up).
struct CaptureKeyRecord {
  int virtualKey = 0;
  int scanCode = 0;
  unsigned flags = 0;
};
inline constexpr unsigned kCaptureFlagExtended = 0x01;
inline constexpr unsigned kCaptureFlagUp = 0x80;

// The capture record of a press (`released` false) or release of evdev key
// `code`; false (and `record` untouched) when the table has no such key.
bool CaptureRecordFromEvdev(int code, bool released, CaptureKeyRecord* record);

// The virtual key of evdev code `code`, or of X key code `keycode`; 0 when none.
int EvdevToVirtualKey(int code);
int XKeycodeToVirtualKey(int keycode);

// The evdev code that produces virtual key `virtualKey` (the main key where two
// keys share one number, e.g. Enter); 0 when none.
int VirtualKeyToEvdev(int virtualKey);

// A mouse button of the recorder: its code (1 left, 2 middle, 3 right, 8 button
// 4, 7 button 5) and name ("mouse_left" ...).
struct MouseButtonName {
  int code = 0;
  std::string name;
};

// The recorder's button for X button number `xButton` (1 left, 2 middle,
// 3 right, 8 back, 9 forward); code 0 and an empty name for the wheel and
// anything else.
MouseButtonName MouseButtonFromX(int xButton);

// A key as the raw-input recorder stores it.
struct RawInputKeyName {
  int virtualKey = 0;  // 16, 17 and 18 become 160, 162 and 164
  std::string name;
};

// The recorder's name of virtual key `virtualKey`: the layout's name, replaced
// by the recorder's fixed names (Shift, Ctrl, Alt, Pause, Print Screen, the
// Windows and Application keys, Num Lock and the left and right modifiers).
RawInputKeyName RawInputKeyDisplayName(int virtualKey, const KeyNameSource& layout);

}  // namespace keltrane::platform
