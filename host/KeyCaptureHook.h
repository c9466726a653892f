// The key capture hook: while a macro is recorded or a key combination is
// captured, every key of the desktop goes first to the subscribed windows of
// the program, and a window that answers non-zero keeps it from other programs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KeyCodeTable.h"

struct _XDisplay;  // Xlib's Display

namespace keltrane::host {

// The message the subscribers receive for each key.
inline constexpr unsigned kMessageCapturedKey = 1654;
// The keyboard messages a captured key comes as.
inline constexpr unsigned kKeyMessageDown = 0x100;
inline constexpr unsigned kKeyMessageUp = 0x101;
inline constexpr unsigned kKeyMessageSystemDown = 0x104;  // while Alt is held, and Alt itself
inline constexpr unsigned kKeyMessageSystemUp = 0x105;

// One captured key: virtual key, scan code and flags (extended, key up) as the
// key-name rules take them, and the server's time stamp.
struct CapturedKey {
  platform::CaptureKeyRecord record;
  std::uint32_t time = 0;
};

// The keyboard message of a captured key (down or up; system while Alt is
// held, and Alt itself). `altHeld` carries the Alt state from key to key.
unsigned CapturedKeyMessage(int virtualKey, bool released, bool* altHeld);

// A subscribing window (the macro page, the key-function dialog), seen through
// a small adapter the hook owns: it names the window by its handle and asks
// the toolkit whether the window still exists, so a destroyed window is
// skipped without touching freed memory.
class CaptureSubscriber {
 public:
  virtual ~CaptureSubscriber() = default;
  // The window's handle; one entry is kept per handle.
  virtual std::uintptr_t WindowId() const = 0;
  // False once the window has been destroyed.
  virtual bool WindowExists() const = 0;
  // Message `message` (1654) with the keyboard message and the key; non-zero
  // keeps the key from other programs.
  virtual long OnCaptureMessage(unsigned message, unsigned keyMessage, const CapturedKey& key) = 0;
};

// Holds every key of the desktop for the program.
class KeyboardGrab {
 public:
  virtual ~KeyboardGrab() = default;
  // Takes (or takes again) the grab; false when the system refuses it.
  virtual bool Take() = 0;
  virtual void Release() = 0;
  // Appends the keys received under the grab, without blocking.
  virtual void ReadKeys(std::vector<std::pair<unsigned, CapturedKey>>* keys) = 0;
  // A descriptor the main loop watches for ReadKeys; -1 when there is none.
  virtual int ConnectionFd() const = 0;
};

// The X11 grab: an active keyboard grab on the root window through its own
// display connection (null: $DISPLAY). Keys arrive on that connection.
std::unique_ptr<KeyboardGrab> MakeXKeyboardGrab(const char* displayName = nullptr);

// Used by the window thread only.
class KeyCaptureHook {
 public:
  explicit KeyCaptureHook(std::unique_ptr<KeyboardGrab> grab);
  ~KeyCaptureHook();
  KeyCaptureHook(const KeyCaptureHook&) = delete;
  KeyCaptureHook& operator=(const KeyCaptureHook&) = delete;

  // Sets the hook when it is not set. Keys are kept from other programs only
  // while the grab holds (IsGrabbing); without it the recorder's raw input
  // still sees every key. Under the X grab a key no subscriber keeps is not
  // handed on either, so the hook is set only while capturing, when the
  // subscribers keep every key.
  void Install();
  // Sets the hook again (taking the grab anew) and adds `window` unless a
  // subscriber with the same window handle is already there.
  void Subscribe(std::shared_ptr<CaptureSubscriber> window);
  void UnsubscribeAll();
  // Removes the hook and releases the grab; keys reach other programs again.
  void Uninstall();

  bool IsInstalled() const { return m_installed; }
  bool IsGrabbing() const { return m_grabbing; }
  std::size_t SubscriberCount() const { return m_subscribers.size(); }
  int ConnectionFd() const;

  // Hands each key received under the grab to the subscribers.
  void Dispatch();
  // Sends message 1654 to each enabled subscriber whose window still exists,
  // in order; the first non-zero answer ends the round. Returns 1 when the key
  // was kept, 0 when it goes on (always 0 while not installed).
  int Deliver(unsigned keyMessage, const CapturedKey& key);

 private:
  struct Entry {
    std::shared_ptr<CaptureSubscriber> window;
    bool enabled;
    unsigned message;
  };
  std::unique_ptr<KeyboardGrab> m_grab;
  std::vector<Entry> m_subscribers;
  bool m_installed = false;
  bool m_grabbing = false;
};

}  // namespace keltrane::host
