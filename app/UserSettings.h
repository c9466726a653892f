// The program's settings functions on top of the platform settings file, named
// by the current device name: language id, close behaviour and autostart.
#pragma once

#include <string>

#include "model/LanguageIds.h"

namespace keltrane {

// What the close button does ("exit_mode").
enum ExitMode { kExitModeAsk = 0, kExitModeHideToTray = 1, kExitModeExit = 2 };

// The languages the settings page offers, in list order.
struct LanguageOption {
  const char* text;
  int lcid;
};
inline constexpr LanguageOption kLanguageOptions[] = {
    {"English", kLanguageEnglish},
    {"Português brasileiro", kLanguagePortugueseBrazil},
};

// Value of a setting of the device name's settings file; 0 when missing. The
// file is created on the first read that does not find it.
int ReadSetting(const std::string& valueName);
// Writes a setting; skipped when the settings file does not exist yet.
void WriteSetting(const std::string& valueName, const std::string& text);
// Writes "LCID".
void WriteLanguageId(int lcid);

// Whether the program starts with the desktop session.
bool AutostartState();
// Adds or removes the autostart entry (Exec = this executable's full path).
void ApplyAutostart(bool on);

// Language change from the settings page: sets the current language id and
// writes it. The caller reloads the window's texts.
void ChangeLanguage(int lcid);

// The settings page's controls that the reset touches; the page implements them.
class SettingsResetView {
 public:
  virtual ~SettingsResetView() = default;
  // Selects the language item with this id and returns the id of the item now selected.
  virtual int SelectLanguage(int lcid) = 0;
  // Sets the page's other drop-down list to its first item.
  virtual void SelectFirstOption() = 0;
  // Reloads every text of the window in the current language.
  virtual void ReloadTexts() = 0;
  // Unticks the autostart box.
  virtual void UncheckAutostart() = 0;
  // Whether a keyboard model is selected, and resetting its database.
  virtual bool HasSelectedModel() = 0;
  virtual void ResetModelDatabase() = 0;
};

// The settings half of the reset, run after the user confirmed it: close
// behaviour back to "ask", language back to English, autostart off, then the
// selected model's database reset.
void ResetSettings(SettingsResetView& view);

}  // namespace keltrane
