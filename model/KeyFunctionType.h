// The key-function encoding: what `macro_type`, `macro_value` and
// `macro_value2` of a key mapping mean, with the numbers that go with them.
#pragma once

namespace keltrane {

// The kind of function assigned to a key (the `macro_type` column). 4 is not used.
enum class KeyFunctionType : int {
  Default = 0,         // the key's own function; never stored as a row
  Disabled = 1,        // macro_value 1
  Key = 2,             // another key or a special function: macro_value = function code
  Macro = 3,           // macro_value = macro id
  MouseButton = 5,     // macro_value = mouse button code
  FixedFunction = 6,   // entries 1 to 7 of the second fixed list
  Shortcut = 7,        // macro_value = shortcut number 1 to 15
  StartProgram = 8,    // macro_value = id of a t_key_otherdata row (param = path)
  OpenAddress = 9,     // macro_value = id of a t_key_otherdata row (macro_desc = address)
  TypeText = 10,       // macro_value = id of a t_key_otherdata row (macro_desc = text)
  SwitchProfile = 11,  // macro_value = id of a t_key_otherdata row (param = profile id)
  ListEntry = 12,      // a key-function-list entry with a code of 500 or more
};

inline constexpr int kHighestKeyFunctionType = 12;

// The kinds as the `macro_type` numbers the store and the command sets compare.
namespace fn {
inline constexpr int kDefault = static_cast<int>(KeyFunctionType::Default);
inline constexpr int kDisabled = static_cast<int>(KeyFunctionType::Disabled);
inline constexpr int kKey = static_cast<int>(KeyFunctionType::Key);
inline constexpr int kMacro = static_cast<int>(KeyFunctionType::Macro);
inline constexpr int kMouseButton = static_cast<int>(KeyFunctionType::MouseButton);
inline constexpr int kShortcut = static_cast<int>(KeyFunctionType::Shortcut);
inline constexpr int kStartProgram = static_cast<int>(KeyFunctionType::StartProgram);
inline constexpr int kOpenAddress = static_cast<int>(KeyFunctionType::OpenAddress);
inline constexpr int kTypeText = static_cast<int>(KeyFunctionType::TypeText);
inline constexpr int kSwitchProfile = static_cast<int>(KeyFunctionType::SwitchProfile);
}  // namespace fn

// Modifier bits of macro_value2 for a Key function.
inline constexpr int kModifierCtrl = 0x1;
inline constexpr int kModifierShift = 0x2;
inline constexpr int kModifierAlt = 0x4;
inline constexpr int kModifierWin = 0x8;

// Function codes of kind Key: 4 to 231 are HID keyboard usages, 232 to 249 the
// program's own special functions (sent as consumer functions).
inline constexpr int kFirstFunctionCode = 4;
inline constexpr int kLastKeyboardUsageCode = 231;
inline constexpr int kFirstSpecialFunctionCode = 232;
inline constexpr int kLastFunctionCode = 249;
inline constexpr int kFunctionMediaPlayer = 232;
inline constexpr int kFunctionVolumeDown = 233;
inline constexpr int kFunctionVolumeUp = 234;
inline constexpr int kFunctionMute = 235;
inline constexpr int kFunctionStop = 236;
inline constexpr int kFunctionPreviousTrack = 237;
inline constexpr int kFunctionPlayPause = 238;
inline constexpr int kFunctionNextTrack = 239;
inline constexpr int kFunctionMail = 240;
inline constexpr int kFunctionWebHome = 241;
inline constexpr int kFunctionCalculator = 242;
inline constexpr int kFunctionWebBack = 243;
inline constexpr int kFunctionWebForward = 244;
inline constexpr int kFunctionWebStop = 245;
inline constexpr int kFunctionWebRefresh = 246;
inline constexpr int kFunctionWebSearch = 247;
inline constexpr int kFunctionFavourites = 248;
inline constexpr int kFunctionMyComputer = 249;
// The keyboard's Fn key (HID usage 175, labelled "FN").
inline constexpr int kFunctionFnKey = 175;
// Key-function-list entries from this code up are stored as ListEntry.
inline constexpr int kFirstListEntryCode = 500;

// Mouse buttons of kind MouseButton.
inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseMiddle = 2;
inline constexpr int kMouseRight = 3;
inline constexpr int kMouseSide5 = 7;  // played as the fifth button
inline constexpr int kMouseSide4 = 8;  // played as the fourth button

// Shortcuts of kind Shortcut, 1 to 15; lang::ShortcutName gives their names.
enum Shortcut : int {
  kShortcutSelectAll = 1,     // Ctrl+A
  kShortcutCopy = 2,          // Ctrl+C
  kShortcutCut = 3,           // Ctrl+X
  kShortcutPaste = 4,         // Ctrl+V
  kShortcutUndo = 5,          // Ctrl+Z
  kShortcutSave = 6,          // Ctrl+S
  kShortcutExplorer = 7,      // Win+E
  kShortcutLock = 8,          // Win+L
  kShortcutDesktop = 9,       // Win+D
  kShortcutSwitchApp = 10,    // Alt+Tab
  kShortcutMinimiseAll = 11,  // Win+M
  kShortcutCloseTab = 12,     // Ctrl+W
  kShortcutMaximise = 13,     // Alt+Space then X
  kShortcutRestore = 14,      // Alt+Space then N
  kShortcutCloseApp = 15,     // Alt+F4
};
inline constexpr int kFirstShortcut = 1;
inline constexpr int kLastShortcut = 15;

// Entries of kind FixedFunction; lang::FixedFunctionName gives their names.
inline constexpr int kFirstFixedFunction = 1;
inline constexpr int kLastFixedFunction = 7;

// While host remapping is off the keyboard holds at most this many keys of kind
// Macro or Shortcut together, and this many of kind Key or ListEntry.
inline constexpr int kMaxMacroSlotKeys = 12;
inline constexpr int kMaxRemapSlotKeys = 10;

// Whether `macroType` names one of the kinds above (0 to 12 except 4).
constexpr bool IsKeyFunctionType(int macroType) {
  return macroType >= 0 && macroType <= kHighestKeyFunctionType && macroType != 4;
}

// Whether `macroType` keeps its parameter in a t_key_otherdata row (kinds 8 to 11).
constexpr bool IsKeyActionKind(int macroType) {
  return macroType >= fn::kStartProgram && macroType <= fn::kSwitchProfile;
}

// The kind that a press in the key-function list assigns for entry `code`.
constexpr KeyFunctionType KindForListCode(int code) {
  return code >= kFirstListEntryCode ? KeyFunctionType::ListEntry : KeyFunctionType::Key;
}

}  // namespace keltrane
