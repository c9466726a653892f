// Software key actions: what a key reported by the key filter does on the
// virtual input device (keys, media keys, mouse buttons, shortcuts, queued
// macros), macro playback, and the key actions the main window carries out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/VHidev.h"
#include "model/Records.h"

namespace keltrane {
class ProfileStore;
}

namespace keltrane::host {

// The message the main window receives with the id of a key action record.
inline constexpr unsigned kMessageKeyAction = 1092;

inline constexpr int kShortcutPauseMs = 10;
inline constexpr int kMinimumMacroStepMs = 5;
inline constexpr int kPasteHoldMs = 100;

// The consumer usage of key value 232..249 (media and program keys); 0 for
// any other value.
int ConsumerUsageOfKeyValue(int value);
// The virtual device's mouse bit of mouse button value 1, 2, 3, 7 or 8; -1 for
// any other value.
int MouseBitOfButtonValue(int value);
// The mouse button value of a recorded mouse step (its name is one of the
// recorder's "mouse_..." names); 0 when the step is a key.
int MouseButtonOfStep(const MacroStep& step);

// The keyboard usages of the modifier bits of a key combination (Ctrl 1, Shift 2, Alt 4, Win 8: the left Ctrl,
// Shift, Alt and GUI keys), in the order they are pressed.
std::vector<int> ModifierUsagesOf(int modifierBits);

// Waits `ms` milliseconds; false when playback was stopped meanwhile.
using PauseFunction = std::function<bool(int ms)>;

// Presses the keys of shortcut `value` (1..15) in order and releases them in
// reverse, pausing 10 ms after each step, then releases everything. False
// (nothing written) for a value outside 1..15.
bool PlayShortcut(VHidev& device, int value, const PauseFunction& pause);

// Receives the id of a key action record when a key mapped to one is pressed;
// the main window implements it (message 1092).
class KeyActionPoster {
 public:
  virtual ~KeyActionPoster() = default;
  virtual void PostKeyAction(int actionId) = 0;
};

// Looks up the mapping of a table key code; false when the key has none.
using MappingLookup = std::function<bool(int keyCode, KeyMapping* mapping)>;
// Appends a macro id to the device worker's macro queue.
using MacroQueue = std::function<void(int macroId)>;

// Carries out the filter's key events and plays queued macros. OnFilterKey
// runs on the filter monitor thread, PlayMacro on the device worker; both
// write through the virtual device's lock.
class SoftwareKeyActions {
 public:
  // `poster` may be null (key action records are then ignored). `pause`
  // defaults to sleeping on the monotonic clock until stopped.
  SoftwareKeyActions(VHidev& device, MappingLookup lookup, MacroQueue queue, KeyActionPoster* poster,
                     PauseFunction pause = {});

  // The filter observer: acts on key `keyCode`; always returns 0 so the
  // observers after it see the event too. A key function with modifier bits
  // (a key combination) presses its modifiers before the key and releases
  // them after it in reverse order.
  int OnFilterKey(std::uint8_t flags, std::uint16_t keyCode, int pressed);

  // Plays macro `macroId` from `store` play_times times, steps in store order,
  // each followed by its delay (at least 5 ms), releasing everything after
  // each repetition. A recorded mouse step presses or releases that mouse
  // button. False when the device or the macro is missing or playback stopped.
  bool PlayMacro(ProfileStore& store, int macroId);

  // Ends the macro playing now (the keyboard went away, the program ends):
  // it stops after its current step and releases everything it pressed.
  // Macros played later run normally.
  void StopPlayback();

 private:
  bool Pause(int ms, unsigned generation);

  VHidev& m_device;
  MappingLookup m_lookup;
  MacroQueue m_queue;
  KeyActionPoster* m_poster;
  PauseFunction m_pause;
  std::atomic<unsigned> m_generation{0};
};

// What the main window does for the key action records (types 8 to 11).
class KeyActionRunner {
 public:
  virtual ~KeyActionRunner() = default;
  virtual void StartProgram(const std::string& path) = 0;
  virtual void OpenAddress(const std::string& address) = 0;
  virtual void PasteText(const std::string& text) = 0;
  virtual void SwitchProfile(int profileId) = 0;
};

// The address a web action opens: "www." in front when the text has neither
// a scheme nor "www.", then "https://" when it has no scheme. Empty (nothing
// to open) for an empty text and for any scheme but http and https.
std::string WebAddressOf(const std::string& typed);

// Runs key action record `data`: 8 starts the program at param, 9 opens the
// web address of macro_desc, 10 pastes macro_desc (when not empty), 11
// switches to the profile numbered in param; other types do nothing.
void RunKeyAction(const KeyActionData& data, KeyActionRunner& runner);
// Message 1092: reads key action record `actionId` from `store` and runs it;
// false (nothing done) when there is no such record.
bool RunKeyActionRecord(ProfileStore& store, int actionId, KeyActionRunner& runner);

// Starts the program at `path` with no arguments and without a shell (no word
// splitting, nothing in the path is interpreted); the child is reaped by the
// system. False when it cannot be started.
bool StartProgramWithoutShell(const std::string& path);

// The program a typed name or path names, as the start action runs it: a name without '/' is looked up in PATH,
// an absolute path is taken when it is a regular executable file (blanks around either are ignored). Empty when
// there is no such program, for a relative path and for an empty text.
std::string ProgramPathOf(const std::string& typed);

// The clipboard text as the paste action uses it.
class ClipboardText {
 public:
  virtual ~ClipboardText() = default;
  // The current text; false when the clipboard holds no text.
  virtual bool Get(std::string* text) = 0;
  virtual void Set(const std::string& text) = 0;
  virtual void Clear() = 0;
};

// Puts `text` on the clipboard, presses Ctrl+V on the virtual device (V held
// for 100 ms), waits 100 ms more, then puts back what the clipboard held before (or clears it
// when it held no text). Nothing happens for an empty text.
void PasteTextThroughClipboard(const std::string& text, ClipboardText& clipboard, VHidev& device,
                               const PauseFunction& pause);

}  // namespace keltrane::host
