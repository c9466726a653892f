// The key-function dialog: gives one key of a profile a macro or a system shortcut.
#pragma once

#include <lumoui/LumoUI.h>

#include <string>
#include <vector>

#include "ui/ControlTable.h"

namespace keltrane {
class ProfileStore;
}

namespace keltrane::ui {

inline constexpr const char* kCustomKeyDlgTitle = "CustomKeyDlg";
inline constexpr int kCustomKeyDlgWidth = 660;
inline constexpr int kCustomKeyDlgHeight = 360;

// Modes (the function kinds the dialog is opened for).
inline constexpr int kCustomKeyMacroMode = 3;
inline constexpr int kCustomKeyShortcutMode = 7;

// Control ids.
inline constexpr LumoUI::UINT kIdKeyDlgTitleBand = 30;
inline constexpr LumoUI::UINT kIdKeyDlgTitle = 31;
inline constexpr LumoUI::UINT kIdKeyDlgClose = 32;
inline constexpr LumoUI::UINT kIdKeyDlgKeyBand = 33;
inline constexpr LumoUI::UINT kIdKeyDlgKeyName = 34;
inline constexpr LumoUI::UINT kIdKeyDlgKindLabel = 35;
inline constexpr LumoUI::UINT kIdKeyDlgKind = 36;
inline constexpr LumoUI::UINT kIdKeyDlgValues = 37;
inline constexpr LumoUI::UINT kIdKeyDlgConfirm = 44;

// Results of the modal run.
inline constexpr int kCustomKeyConfirmed = 1;
inline constexpr int kCustomKeyCancelled = 2;

// The dialog for `keyCode` (a HID usage) of profile `profileId`, layer 0, in macro or shortcut mode. Only those two
// kinds exist: the program opens the dialog for no other kind. Confirming writes the key's mapping and closes with
// kCustomKeyConfirmed; a macro without steps is refused with a message and the dialog stays open; a write the store
// refuses shows a message and the dialog stays open. The close button writes nothing. Window thread only.
class CustomKeyDlg : public LumoUI::MDialog {
 public:
  CustomKeyDlg(ProfileStore& store, int keyCode, int profileId, int mode);

  // The control rows in a client area of w x h (for the mode's title).
  std::vector<ControlSpec> Rows(int w, int h) const;

  LumoUI::LRESULT OnWindowMessage(LumoUI::UINT msg, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;
  int OnInitDialog() override;
  void InitUI(LumoUI::CRect client) override;
  void UISize(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;

 private:
  // Refills the value list for the kind combo's data (3: the macros, 7: the 15 shortcuts).
  void FillValues(long kind);
  void Confirm();

  ProfileStore& m_store;
  int m_keyCode;
  int m_profileId;
  int m_mode;
  std::string m_keyName;
  LumoUI::MComboBox* m_kind = nullptr;
  LumoUI::MComboBox* m_values = nullptr;
};

// Runs the dialog modally over `owner`; returns kCustomKeyConfirmed when a mapping was written, else
// kCustomKeyCancelled (also when the window could not be made).
int ShowCustomKeyDlg(LumoUI::HWND owner, ProfileStore& store, int keyCode, int profileId, int mode);

}  // namespace keltrane::ui
