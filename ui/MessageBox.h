// The skinned message box every page uses for notices and questions.
#pragma once

#include <lumoui/LumoUI.h>

#include <string>
#include <vector>

#include "ui/ControlTable.h"

namespace keltrane::ui {

inline constexpr const char* kMessageBoxTitle = "MessageBox";
inline constexpr int kMessageBoxNotice = 0;    // one button
inline constexpr int kMessageBoxQuestion = 4;  // two buttons
inline constexpr int kMessageBoxWidth = 380;
inline constexpr int kMessageBoxHeight = 200;

// Results of ShowMessageBox.
inline constexpr int kMessageBoxYes = 1;  // button 33
inline constexpr int kMessageBoxNo = 2;   // button 34, or closed by the main window

class CUIMessageBox : public LumoUI::MDialog {
 public:
  CUIMessageBox(std::string title, std::string body, int type);

  // The rows of a box of `type` in a client area of w x h.
  static std::vector<ControlSpec> Rows(int type, int w, int h, const std::string& title, const std::string& body);

  int OnInitDialog() override;
  void InitUI(LumoUI::CRect client) override;
  LumoUI::LRESULT OnMessage(LumoUI::UINT id, LumoUI::UINT code, LumoUI::WPARAM wParam, LumoUI::LPARAM lParam) override;

 private:
  std::string m_title;
  std::string m_body;
  int m_type;
};

// Shows a modal message box owned by `owner` (centred, on top) and returns
// kMessageBoxYes, kMessageBoxNo, or 0 when it was closed another way. Callers
// that ask a question take kMessageBoxNo as "no" and anything else as "yes".
// While the box runs, `*shown` (when given) holds its window; it is null again once ShowMessageBox returns.
int ShowMessageBox(LumoUI::HWND owner, const std::string& body, const std::string& title, int type,
                   LumoUI::HWND* shown = nullptr);

// The box the virtual input device's set-up shows when the driver cannot be installed.
int ShowDriverErrorBox(LumoUI::HWND owner, LumoUI::HWND* shown = nullptr);

}  // namespace keltrane::ui
