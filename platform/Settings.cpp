// Settings key file on GKeyFile.
#include "platform/Settings.h"

#include "base/Text.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"

#include <glib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace keltrane::platform {

namespace {
constexpr const char* kGroup = "Settings";

bool FileExists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR); }

}  // namespace

std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string SettingsFilePath(const std::string& deviceName) {
  const std::string name = SafeFileName(deviceName);
  return ConfigHome() + (name.empty() ? std::string("keltrane") : name) + "/settings.conf";
}

namespace {
// The key file at `path`, read through the bounded reader (a FIFO or a huge
// file there must not stall or flood the program).
bool LoadKeyFile(GKeyFile* kf, const std::string& path, GKeyFileFlags flags) {
  std::string bytes;
  if (!ReadRegularFile(path, kMaxSettingsFileBytes, bytes).ok()) return false;
  return g_key_file_load_from_data(kf, bytes.data(), bytes.size(), flags, nullptr);
}
}  // namespace

std::string ReadSettingText(const std::string& deviceName, const std::string& valueName) {
  std::string path = SettingsFilePath(deviceName);
  if (!FileExists(path)) {
    std::string folder = path.substr(0, path.rfind('/'));
    if (EnsureDirectory(folder)) {
      std::string header = std::string("[") + kGroup + "]\n";
      g_file_set_contents(path.c_str(), header.c_str(), -1, nullptr);
    }
    return {};
  }
  GKeyFile* kf = g_key_file_new();
  std::string result;
  if (LoadKeyFile(kf, path, G_KEY_FILE_NONE)) {
    gchar* value = g_key_file_get_value(kf, kGroup, valueName.c_str(), nullptr);
    if (value) result = value;
    g_free(value);
  }
  g_key_file_free(kf);
  return result;
}

int ReadSetting(const std::string& deviceName, const std::string& valueName) {
  return text::ParseDecimal(ReadSettingText(deviceName, valueName));
}

bool WriteSetting(const std::string& deviceName, const std::string& valueName, const std::string& text) {
  std::string path = SettingsFilePath(deviceName);
  if (!FileExists(path)) return false;
  GKeyFile* kf = g_key_file_new();
  // A damaged file is replaced by one holding the new value rather than refusing every write.
  LoadKeyFile(kf, path, G_KEY_FILE_KEEP_COMMENTS);
  g_key_file_set_value(kf, kGroup, valueName.c_str(), text.c_str());
  gboolean ok = g_key_file_save_to_file(kf, path.c_str(), nullptr);
  g_key_file_free(kf);
  return ok;
}

bool WriteLanguageId(const std::string& deviceName, int lcid) {
  return WriteSetting(deviceName, kSettingLanguage, std::to_string(lcid));
}

std::string AutostartEntryPath(const std::string& deviceName) {
  return ConfigHome() + "autostart/" + SafeFileName(deviceName) + ".desktop";
}

bool AutostartState(const std::string& deviceName) {
  return !deviceName.empty() && FileExists(AutostartEntryPath(deviceName));
}

namespace {
// Quotes an Exec argument as the desktop entry format asks: double quotes
// around it, with '"', '`', '$' and '\' escaped; '%' doubled in every case.
std::string QuoteExecArgument(const std::string& arg) {
  bool needsQuotes = arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string out;
  if (needsQuotes) out.push_back('"');
  for (char c : arg) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
    out.push_back(c);
  }
  if (needsQuotes) out.push_back('"');
  return out;
}

// Escapes a value for the key file syntax (backslashes and line breaks).
std::string EscapeValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out.push_back(c);
  }
  return out;
}
}  // namespace

bool ApplyAutostart(const std::string& deviceName, bool on, const std::string& executablePath) {
  if (deviceName.empty()) return false;
  std::string path = AutostartEntryPath(deviceName);
  if (!on) return std::remove(path.c_str()) == 0 || errno == ENOENT;
  if (!EnsureDirectory(ConfigHome() + "autostart")) return false;
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(deviceName) +
                      "\nExec=" + EscapeValue(QuoteExecArgument(executablePath)) + " " + kAutostartArgument +
                      "\nIcon=keltrane\nTerminal=false\nStartupWMClass=Keltrane\nX-GNOME-Autostart-enabled=true\n";
  return g_file_set_contents(path.c_str(), entry.c_str(), -1, nullptr);
}

}  // namespace keltrane::platform
