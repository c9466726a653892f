// xkbcommon-backed key names.
#include "platform/XkbKeyNames.h"

#include "base/TextCodec.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

#include "platform/KeyCodeTable.h"

namespace keltrane::platform {
namespace {

struct SymName {
  const char* keysym;
  const char* name;
};

// Readable names of the keysyms that are not characters.
constexpr SymName kSymNames[] = {
    {"Escape", "Esc"},
    {"BackSpace", "Backspace"},
    {"Tab", "Tab"},
    {"ISO_Left_Tab", "Tab"},
    {"Return", "Enter"},
    {"Control_L", "Ctrl"},
    {"Control_R", "Right Ctrl"},
    {"Shift_L", "Shift"},
    {"Shift_R", "Right Shift"},
    {"Alt_L", "Alt"},
    {"Alt_R", "Right Alt"},
    {"ISO_Level3_Shift", "Right Alt"},
    {"Meta_L", "Left Windows"},
    {"Super_L", "Left Windows"},
    {"Super_R", "Right Windows"},
    {"Meta_R", "Right Windows"},
    {"Menu", "Application"},
    {"Caps_Lock", "Caps Lock"},
    {"Num_Lock", "Num Lock"},
    {"Scroll_Lock", "Scroll Lock"},
    {"Pause", "Pause"},
    {"Print", "Prnt Scrn"},
    {"space", "Space"},
    {"Home", "Home"},
    {"End", "End"},
    {"Prior", "Page Up"},
    {"Next", "Page Down"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"Up", "Up"},
    {"Down", "Down"},
    {"Left", "Left"},
    {"Right", "Right"},
};

bool IsKeypad(int evdev) {
  switch (evdev) {
    case KEY_KP0:
    case KEY_KP1:
    case KEY_KP2:
    case KEY_KP3:
    case KEY_KP4:
    case KEY_KP5:
    case KEY_KP6:
    case KEY_KP7:
    case KEY_KP8:
    case KEY_KP9:
    case KEY_KPDOT:
    case KEY_KPPLUS:
    case KEY_KPMINUS:
    case KEY_KPASTERISK:
    case KEY_KPSLASH:
    case KEY_KPENTER:
      return true;
    default:
      return false;
  }
}

// Keypad keys are named by their Num Lock character: "Num 7", "Num +".
std::string KeypadName(int evdev) {
  switch (evdev) {
    case KEY_KPDOT:
      return "Num Del";
    case KEY_KPPLUS:
      return "Num +";
    case KEY_KPMINUS:
      return "Num -";
    case KEY_KPASTERISK:
      return "Num *";
    case KEY_KPSLASH:
      return "Num /";
    case KEY_KPENTER:
      return "Num Enter";
    case KEY_KP0:
      return "Num 0";
    case KEY_KP1:
      return "Num 1";
    case KEY_KP2:
      return "Num 2";
    case KEY_KP3:
      return "Num 3";
    case KEY_KP4:
      return "Num 4";
    case KEY_KP5:
      return "Num 5";
    case KEY_KP6:
      return "Num 6";
    case KEY_KP7:
      return "Num 7";
    case KEY_KP8:
      return "Num 8";
    case KEY_KP9:
      return "Num 9";
    default:
      return {};
  }
}

// Upper-cases ASCII and Latin-1 letters; other code points stay as they are.
char32_t UpperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

std::string Utf8(char32_t c) {
  std::string out;
  text::AppendUtf8(out, c);
  return out;
}

}  // namespace

bool XkbLayoutNamesFromXServer(const char* displayName, XkbLayoutNames* names) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return false;
  bool found = false;
  const Atom atom = XInternAtom(display, "_XKB_RULES_NAMES", True);
  if (atom != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The value is five NUL-separated texts: rules, model, layout, variant, options.
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1024, False, XA_STRING, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == XA_STRING && format == 8 && data) {
      std::string fields[5];
      int field = 0;
      for (unsigned long i = 0; i < count && field < 5; ++i) {
        if (data[i] == 0) {
          ++field;
        } else {
          fields[field] += static_cast<char>(data[i]);
        }
      }
      names->rules = fields[0];
      names->model = fields[1];
      names->layout = fields[2];
      names->variant = fields[3];
      names->options = fields[4];
      found = true;
    }
    if (data) XFree(data);
  }
  XCloseDisplay(display);
  return found;
}

XkbKeyNames::XkbKeyNames(const XkbLayoutNames& names) {
  m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!m_context) return;
  xkb_rule_names rmlvo{};
  rmlvo.rules = names.rules.empty() ? nullptr : names.rules.c_str();
  rmlvo.model = names.model.empty() ? nullptr : names.model.c_str();
  rmlvo.layout = names.layout.empty() ? nullptr : names.layout.c_str();
  rmlvo.variant = names.variant.empty() ? nullptr : names.variant.c_str();
  rmlvo.options = names.options.empty() ? nullptr : names.options.c_str();
  m_keymap = xkb_keymap_new_from_names(m_context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

XkbKeyNames::~XkbKeyNames() {
  if (m_keymap) xkb_keymap_unref(m_keymap);
  if (m_context) xkb_context_unref(m_context);
}

std::string XkbKeyNames::KeyName(int virtualKey) const {
  if (!m_keymap) return {};
  const int evdev = VirtualKeyToEvdev(virtualKey);
  if (evdev == 0) return {};
  if (IsKeypad(evdev)) return KeypadName(evdev);
  const xkb_keycode_t keycode = static_cast<xkb_keycode_t>(evdev + kXKeycodeOffset);
  const xkb_keysym_t* syms = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms);
  if (count <= 0 || !syms) return {};
  const xkb_keysym_t sym = syms[0];
  char symName[64] = {};
  if (xkb_keysym_get_name(sym, symName, sizeof symName) > 0) {
    for (const SymName& entry : kSymNames) {
      if (std::strcmp(entry.keysym, symName) == 0) return entry.name;
    }
  }
  const char32_t c = xkb_keysym_to_utf32(sym);
  if (c > 0x20 && c != 0x7F) return Utf8(UpperCase(c));
  // Function keys and the rest keep the keysym's own name ("F5", "XF86AudioMute").
  return symName;
}

}  // namespace keltrane::platform
