// The dialog that asks once what the main window's close button is to do: hide to the tray or exit.
#pragma once

#include <lumoui/LumoUI.h>

#include <vector>

#include "ui/ControlTable.h"

namespace keltrane::ui {

inline constexpr const char* kCloseTipTitle = "CloseWindowTipDlg";
inline constexpr LumoUI::UINT kCloseTipHideId = 31;
inline constexpr LumoUI::UINT kCloseTipExitId = 32;
inline constexpr LumoUI::UINT kCloseTipConfirmId = 33;

class CloseWindowTipDlg : public LumoUI::MDialog {
 public:
  static std::vector<ControlSpec> Rows(int w, int h);

  int OnInitDialog() override;
  void InitUI(LumoUI::CRect client) override;
  void UISize(LumoUI::CRect) override {}
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;

 private:
  LumoUI::CRadioButton* m_hide = nullptr;
  LumoUI::CRadioButton* m_exit = nullptr;
};

// Shows the dialog modally over `owner`; a confirmation stores "exit_mode"
// ("1" hide to the tray, "2" exit); any other close stores nothing. The caller
// reads the setting again afterwards.
void ShowCloseTipDialog(LumoUI::HWND owner);

}  // namespace keltrane::ui
