// Per-user settings ("LCID", "exit_mode") kept in a key file under
// $XDG_CONFIG_HOME/<device name>/, and the autostart entry.
#pragma once

#include <string>

namespace keltrane::platform {

inline constexpr const char* kSettingLanguage = "LCID";
inline constexpr const char* kSettingExitMode = "exit_mode";
// The screen cast portal's restore token: the next screen cast starts without asking the user again.
inline constexpr const char* kSettingScreenCastToken = "screencast_restore_token";

// $XDG_CONFIG_HOME (default ~/.config), ending in '/'.
std::string ConfigHome();

// The settings key file of the device name: ConfigHome() + "<name>/settings.conf"
// ("keltrane" stands in for an empty name so the file never lands in ConfigHome itself).
std::string SettingsFilePath(const std::string& deviceName);

// The decimal value of `valueName`; 0 when it is missing or not a number. When
// the settings file does not exist yet it is created (empty) and 0 is returned.
int ReadSetting(const std::string& deviceName, const std::string& valueName);

// The text of `valueName`; empty when it is missing. Creates a missing settings file as ReadSetting does.
std::string ReadSettingText(const std::string& deviceName, const std::string& valueName);

// Writes `text` as the value. The settings file is not created here: when it
// does not exist the write is skipped and false is returned. The file is
// replaced atomically, so a crash never leaves half a file.
bool WriteSetting(const std::string& deviceName, const std::string& valueName, const std::string& text);

// Writes the language id as "LCID".
bool WriteLanguageId(const std::string& deviceName, int lcid);

// $XDG_CONFIG_HOME/autostart/<device name>.desktop
std::string AutostartEntryPath(const std::string& deviceName);

// Whether the autostart entry exists (its content is not compared).
bool AutostartState(const std::string& deviceName);

// The argument the autostart entry starts the program with: hidden in the tray.
inline constexpr const char* kAutostartArgument = "--minimized";

// On: writes the entry with Exec = `executablePath` followed by kAutostartArgument (the path quoted as the desktop
// entry format requires). Off: removes it. False when the file could not be
// written or removed, or the device name is empty.
bool ApplyAutostart(const std::string& deviceName, bool on, const std::string& executablePath);

}  // namespace keltrane::platform
