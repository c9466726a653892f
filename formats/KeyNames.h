// Display names of keys by virtual-key number: the key-function dialog's
// variant and the keyboard-hook variant with its numeric-pad rule.
#pragma once

#include <cstdint>
#include <string>

#include "platform/KeyNameSource.h"

namespace keltrane {

// Keyboard messages of a hook event.
inline constexpr int kMessageKeyDown = 256;
inline constexpr int kMessageKeyUp = 257;
inline constexpr int kMessageSysKeyDown = 260;
inline constexpr int kMessageSysKeyUp = 261;

// Flag bits of a hook event.
inline constexpr std::uint32_t kHookFlagExtended = 0x01;
inline constexpr std::uint32_t kHookFlagUp = 0x80;

// One event of the keyboard capture: the message, and the record of the key.
struct HookKeyEvent {
  int message = kMessageKeyDown;
  int virtualKey = 0;
  int scanCode = 0;
  std::uint32_t flags = 0;
};

// What the capture stores for such an event.
struct HookKeyName {
  int virtualKey = 0;         // the code to store (after the numeric-pad rule and 16/17/18)
  std::string name;           // the display name
  bool released = false;      // the message was a key-up (257 or 261)
  bool isKeyMessage = false;  // the message was one of the four keyboard messages
};

// The key-function dialog's name of `virtualKey`: the layout's name, replaced
// by the fixed names (F13-F24, Pause, Print Screen, the Windows and Application
// keys, Num Lock and the punctuation keys). Empty when neither gives one.
std::string DialogKeyName(int virtualKey, const platform::KeyNameSource& layout);

// The keyboard-hook variant: applies the numeric-pad rule (a plain event with a
// keypad scan code names the keypad key, an extended scan code 28 the keypad
// Enter), then the layout's name, then the hook's fixed names; 16, 17 and 18
// are stored as 160, 162 and 164.
HookKeyName HookKeyDisplayName(const HookKeyEvent& event, const platform::KeyNameSource& layout);

// The virtual key that the numeric-pad rule turns `event` into (its own key
// when the rule does not apply).
int HookVirtualKey(const HookKeyEvent& event);

}  // namespace keltrane
