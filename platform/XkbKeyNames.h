// Key names from the keyboard layout through xkbcommon.
#pragma once

#include <string>

#include "platform/KeyNameSource.h"

struct xkb_context;
struct xkb_keymap;

namespace keltrane::platform {

// The names and layout of an xkb keymap; empty texts pick xkbcommon's defaults
// (which follow the XKB_DEFAULT_* environment variables).
struct XkbLayoutNames {
  std::string rules;
  std::string model;
  std::string layout;
  std::string variant;
  std::string options;
};

// The layout names the X server announces on its root window (the
// "_XKB_RULES_NAMES" property set by the server and setxkbmap). False, and
// `names` untouched, when the display cannot be opened or has no such property.
// `displayName` null means $DISPLAY.
bool XkbLayoutNamesFromXServer(const char* displayName, XkbLayoutNames* names);

// Names keys the way the capture and the key-function dialog show them: the
// unshifted character of a character key in upper case ("A", "1", "[") and a
// readable name for the others ("Esc", "Page Up", "Num 7"). Owned and used by
// one thread at a time.
class XkbKeyNames : public KeyNameSource {
 public:
  explicit XkbKeyNames(const XkbLayoutNames& names = {});
  ~XkbKeyNames() override;
  XkbKeyNames(const XkbKeyNames&) = delete;
  XkbKeyNames& operator=(const XkbKeyNames&) = delete;

  // Whether the keymap was compiled; without it every name is empty.
  bool IsValid() const { return m_keymap != nullptr; }

  std::string KeyName(int virtualKey) const override;

 private:
  xkb_context* m_context = nullptr;
  xkb_keymap* m_keymap = nullptr;
};

}  // namespace keltrane::platform
