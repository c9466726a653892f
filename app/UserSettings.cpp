// Settings functions named by the device name.
#include "app/UserSettings.h"

#include "app/AppState.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace keltrane {

int ReadSetting(const std::string& valueName) { return platform::ReadSetting(DeviceName(), valueName); }

void WriteSetting(const std::string& valueName, const std::string& text) {
  platform::WriteSetting(DeviceName(), valueName, text);
}

void WriteLanguageId(int lcid) { platform::WriteLanguageId(DeviceName(), lcid); }

bool AutostartState() { return platform::AutostartState(DeviceName()); }

void ApplyAutostart(bool on) { platform::ApplyAutostart(DeviceName(), on, platform::ExecutablePath()); }

void ChangeLanguage(int lcid) {
  SetCurrentLanguageId(lcid);
  WriteLanguageId(lcid);
}

void ResetSettings(SettingsResetView& view) {
  WriteSetting(platform::kSettingExitMode, "0");
  SetCurrentLanguageId(kLanguageEnglish);
  WriteLanguageId(kLanguageEnglish);
  int selected = view.SelectLanguage(kLanguageEnglish);
  view.SelectFirstOption();
  SetCurrentLanguageId(selected);
  WriteLanguageId(selected);
  view.ReloadTexts();
  view.UncheckAutostart();
  ApplyAutostart(false);
  if (view.HasSelectedModel()) view.ResetModelDatabase();
}

}  // namespace keltrane
