// The custom-key page: the keyboard picture with the current profile's key mappings, the key-function list, the key
// context menu, and storing and applying each new key function.
#pragma once

#include <lumoui/LumoUI.h>

#include <vector>

#include "model/Records.h"
#include "ui/ControlTable.h"
#include "ui/KeyboardViewAdapter.h"
#include "ui/Page.h"
#include "ui/ProfilePanel.h"

namespace keltrane::ui {

// Control ids of the page.
inline constexpr LumoUI::UINT kIdCustomKeyView = 67;
inline constexpr LumoUI::UINT kIdKeyFunctionList = 69;

// The key context menu's owner message (lParam: the chosen item id) and its items.
inline constexpr LumoUI::UINT KM_KEY_MENU = 0x0721;
inline constexpr int kKeyMenuRestoreDefault = 606;
inline constexpr int kKeyMenuDisable = 607;
inline constexpr int kKeyMenuMacro = 608;
inline constexpr int kKeyMenuShortcut = 609;
inline constexpr int kKeyMenuCombination = 610;
inline constexpr int kKeyMenuMouseButton = 611;
inline constexpr int kKeyMenuProgram = 612;
inline constexpr int kKeyMenuWebPage = 613;
inline constexpr int kKeyMenuText = 614;
inline constexpr int kKeyMenuProfile = 615;

// True for the key values the Fn key is known by (the layout's HID usage and the legacy value 255): its function
// cannot be changed.
bool IsFnKey(int keyValue);

// The mapping the key-function list's item (`code`, `value1`, `value2`, `text`) gives `keyCode` of `profile` on
// layer 0: kind 2 for codes below 500, else kind 12.
KeyMapping ListItemMapping(int profile, int keyCode, int code, int value1, int value2, const std::string& text);

// Tab index 1. Every choice is written to the store at once as a key mapping of the current profile, layer 0, and
// the host remapping table is refreshed from the store. A write the store refuses shows a message and the page then
// shows what is stored. Window thread only.
class CustomKeyPage : public Page {
 public:
  explicit CustomKeyPage(PageContext& context);

  void Build(LumoUI::MPanel& panel, LumoUI::CRect client) override;
  void Layout(LumoUI::CRect client) override;
  bool OnNotify(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  bool OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam,
                       LumoUI::LRESULT* result) override;
  void ReloadTexts() override;
  // Loads the profile list from the store: its active profile becomes current, and its mappings are shown and
  // applied.
  void Reload() override;
  LayoutKeyboardView* KeyboardViewFor(int featureBit) override;

  // Clears every key mark, tip and the list's check mark, then marks every layer-0 mapping of the current profile
  // with its tip.
  void ShowMappings();

  LumoUI::KeyboardCtrl* KeyView() const { return m_view; }
  LumoUI::KeyFuncControl* FunctionList() const { return m_list; }
  ProfilePanel& Profiles() { return m_profiles; }

 private:
  std::vector<ControlSpec> Rows(LumoUI::CRect client) const;
  void SetItemDescriptions();
  void SelectKey(int keyValue, bool rightClick);
  void ShowFnKeyMessage();
  void AssignFromList();
  // Writes `mapping` and shows the outcome on the view; false when the store did not end up holding it (a message
  // was shown and the view shows what is stored).
  bool StoreMapping(const KeyMapping& mapping, int titleKey);
  void ShowKeyTip(const KeyMapping& mapping);
  void ClearListCheck();
  void OpenKeyMenu(int keyValue);
  LumoUI::CPoint MenuPoint(int keyValue);
  void OnKeyMenu(int itemId);
  KeyMapping MappingFor(int keyCode, int macroType, int value, const std::string& description) const;
  void Repaint();

  PageContext& m_context;
  KeyboardViewAdapter m_adapter;
  std::vector<ControlSpec> m_rows;
  LumoUI::KeyboardCtrl* m_view = nullptr;
  LumoUI::KeyFuncControl* m_list = nullptr;
  ProfilePanel m_profiles;
};

}  // namespace keltrane::ui
