// The key capture hook and its X11 keyboard grab.
#include "host/KeyCaptureHook.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace keltrane::host {

namespace {

constexpr int kVirtualKeyAlt = 18;
constexpr int kVirtualKeyLeftAlt = 164;
constexpr int kVirtualKeyRightAlt = 165;

bool IsAlt(int virtualKey) {
  return virtualKey == kVirtualKeyAlt || virtualKey == kVirtualKeyLeftAlt || virtualKey == kVirtualKeyRightAlt;
}

}  // namespace

unsigned CapturedKeyMessage(int virtualKey, bool released, bool* altHeld) {
  if (IsAlt(virtualKey)) *altHeld = !released;
  const bool system = *altHeld || IsAlt(virtualKey);
  return released ? (system ? kKeyMessageSystemUp : kKeyMessageUp) : (system ? kKeyMessageSystemDown : kKeyMessageDown);
}

namespace {

class XKeyboardGrab : public KeyboardGrab {
 public:
  explicit XKeyboardGrab(Display* display) : m_display(display) {}
  ~XKeyboardGrab() override {
    if (m_display == nullptr) return;
    Release();
    XCloseDisplay(m_display);
  }

  bool Take() override {
    if (m_display == nullptr) return false;
    const int result =
        XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(m_display, False);
    return result == GrabSuccess;
  }

  void Release() override {
    if (m_display == nullptr) return;
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
  }

  void ReadKeys(std::vector<std::pair<unsigned, CapturedKey>>* keys) override {
    if (m_display == nullptr) return;
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      const bool released = event.type == KeyRelease;
      CapturedKey key;
      key.time = static_cast<std::uint32_t>(event.xkey.time);
      const int evdev = static_cast<int>(event.xkey.keycode) - platform::kXKeycodeOffset;
      if (!platform::CaptureRecordFromEvdev(evdev, released, &key.record)) continue;
      keys->emplace_back(CapturedKeyMessage(key.record.virtualKey, released, &m_altHeld), key);
    }
  }

  int ConnectionFd() const override { return m_display ? ConnectionNumber(m_display) : -1; }

 private:
  Display* m_display;
  bool m_altHeld = false;
};

}  // namespace

std::unique_ptr<KeyboardGrab> MakeXKeyboardGrab(const char* displayName) {
  return std::make_unique<XKeyboardGrab>(XOpenDisplay(displayName));
}

KeyCaptureHook::KeyCaptureHook(std::unique_ptr<KeyboardGrab> grab) : m_grab(std::move(grab)) {}

KeyCaptureHook::~KeyCaptureHook() { Uninstall(); }

void KeyCaptureHook::Install() {
  if (m_installed) return;
  m_grabbing = m_grab && m_grab->Take();
  m_installed = true;
}

void KeyCaptureHook::Subscribe(std::shared_ptr<CaptureSubscriber> window) {
  if (m_installed) Uninstall();
  Install();
  if (!window) return;
  const std::uintptr_t id = window->WindowId();
  const bool known = std::any_of(m_subscribers.begin(), m_subscribers.end(), [id](const Entry& e) {
    return e.window->WindowId() == id && e.enabled && e.message == kMessageCapturedKey;
  });
  if (!known) m_subscribers.push_back({std::move(window), true, kMessageCapturedKey});
}

void KeyCaptureHook::UnsubscribeAll() { m_subscribers.clear(); }

void KeyCaptureHook::Uninstall() {
  if (!m_installed) return;
  m_installed = false;
  if (m_grabbing && m_grab) m_grab->Release();
  m_grabbing = false;
}

int KeyCaptureHook::ConnectionFd() const { return m_grab ? m_grab->ConnectionFd() : -1; }

void KeyCaptureHook::Dispatch() {
  if (!m_grab) return;
  std::vector<std::pair<unsigned, CapturedKey>> keys;
  m_grab->ReadKeys(&keys);
  for (const auto& [message, key] : keys) Deliver(message, key);
}

int KeyCaptureHook::Deliver(unsigned keyMessage, const CapturedKey& key) {
  if (!m_installed) return 0;
  // A handler may unsubscribe while it runs; walk a copy.
  const std::vector<Entry> subscribers = m_subscribers;
  for (const Entry& entry : subscribers) {
    if (!entry.enabled || !entry.window->WindowExists()) continue;
    if (entry.window->OnCaptureMessage(entry.message, keyMessage, key) != 0) return 1;
  }
  return 0;
}

}  // namespace keltrane::host
