// The text rules of the toolkit's own text model (used where the window system has no entry):
// typing and erasing at the end of a UTF-8 text, number-only and a limit in characters.
#pragma once

#include <glib.h>

#include "lumoui/Types.h"

namespace LumoUI::TextModel {

inline CString Utf8(uint32_t ch) {
  char buf[8];
  int n = g_unichar_to_utf8(ch, buf);
  return CString(buf, n);
}

inline long CharCount(const CString& s) { return g_utf8_strlen(s.c_str(), static_cast<gssize>(s.size())); }

// Appends `ch` unless it is a control character, a non-digit in number-only mode, or the text
// already holds `limit` characters (0: no limit). True when the text changed.
inline bool Type(CString& text, uint32_t ch, bool numberOnly, int limit) {
  if (!g_unichar_validate(ch) || (ch != '\n' && g_unichar_iscntrl(ch))) return false;
  if (numberOnly && (ch < '0' || ch > '9')) return false;
  if (limit > 0 && CharCount(text) >= limit) return false;
  text += Utf8(ch);
  return true;
}

// Removes the last whole character; false when the text is empty.
inline bool Erase(CString& text) {
  if (text.empty()) return false;
  const char* start = text.c_str();
  const char* last = g_utf8_find_prev_char(start, start + text.size());
  text.resize(last ? static_cast<size_t>(last - start) : 0);
  return true;
}

}  // namespace LumoUI::TextModel
