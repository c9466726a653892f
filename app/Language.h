// Language texts: every user-visible text is named by a decimal key in the
// section "KB.DIALOG" of the current language file "language/<id>.lan".
#pragma once

#include <string>

namespace keltrane {

inline constexpr const char* kDialogSection = "KB.DIALOG";

// The text numbered `key` in `section` of the current language file (module
// folder + "language/<CurrentLanguageId()>.lan"), UTF-8, at most 259 code points.
// A missing file, section or key gives the empty text. A change of the file or
// of the language id takes effect with the next lookup.
std::string LanguageString(const char* section, int key);

// Shorthand for LanguageString(kDialogSection, key).
inline std::string LanguageText(int key) { return LanguageString(kDialogSection, key); }

}  // namespace keltrane

namespace keltrane {
// Module folder + "language/<lcid>.lan".
std::string LanguageFilePath(int lcid);
}  // namespace keltrane
