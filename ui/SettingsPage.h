// The settings page: language, start at login, the resets, the two update buttons and the keyboard picture.
#pragma once

#include <lumoui/LumoUI.h>

#include <map>
#include <vector>

#include "app/UserSettings.h"
#include "ui/ControlTable.h"
#include "ui/KeyboardViewAdapter.h"
#include "ui/Page.h"

namespace keltrane::ui {

// Control ids of the page.
inline constexpr LumoUI::UINT kIdSettingsBack = 235;
inline constexpr LumoUI::UINT kIdLanguageLabel = 236;
inline constexpr LumoUI::UINT kIdLanguageCombo = 237;
inline constexpr LumoUI::UINT kIdAutostartCheck = 238;
inline constexpr LumoUI::UINT kIdResetKeysButton = 239;
inline constexpr LumoUI::UINT kIdFactoryResetButton = 240;
inline constexpr LumoUI::UINT kIdSoftwareUpdateButton = 241;
inline constexpr LumoUI::UINT kIdFirmwareUpdateButton = 242;
inline constexpr LumoUI::UINT kIdSettingsView = 243;

// Tab index 4. Every choice takes effect at once. Window thread only.
class SettingsPage : public Page {
 public:
  explicit SettingsPage(PageContext& context);

  void Build(LumoUI::MPanel& panel, LumoUI::CRect client) override;
  void Layout(LumoUI::CRect client) override;
  bool OnNotify(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  void ReloadTexts() override;
  LayoutKeyboardView* KeyboardViewFor(int featureBit) override;

  // The badge of button 241 (software) or 242 (firmware); it stays once set to 1.
  void SetUpgradeStatus(bool firmware, int status);
  int UpgradeStatus(bool firmware) const;
  // Button 242 shows only when the layout names a firmware version and file.
  void ShowFirmwareUpdate(bool visible);

  LumoUI::MControl* Control(LumoUI::UINT id) const;

  // The factory reset after the user confirmed it (the question's answer, or the command line's --yes): the
  // settings and the model's database back to their defaults, then the keyboard's reset task with the wait dialog.
  void FactoryReset();

 private:
  std::vector<ControlSpec> Rows(LumoUI::CRect client) const;
  void OnLanguage();
  void OnAutostart();
  void OnResetKeys();
  void OnFactoryReset();

  void OnSoftwareUpdate();
  void OnFirmwareUpdate();
  int Ask(int textKey, int titleKey, int type);

  // The controls the settings half of the factory reset changes.
  class ResetView;

  PageContext& m_context;
  KeyboardViewAdapter m_adapter;
  std::vector<ControlSpec> m_rows;
  std::map<LumoUI::UINT, LumoUI::MControl*> m_controls;
};

}  // namespace keltrane::ui
