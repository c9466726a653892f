// The close-behaviour dialog: its rows, the stored choice shown at opening, and storing the confirmed one.
#include "ui/CloseTipDialog.h"

#include "app/Language.h"
#include "app/UserSettings.h"
#include "platform/Settings.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {
constexpr int kTextCaption = 170;
constexpr int kTextHide = 171;
constexpr int kTextExit = 170;  // the exit choice shows the caption's text
constexpr int kTextConfirm = 22;
constexpr const char* kExitGroup = "exit_mode";

ControlSpec Radio(UINT id, CRect rect, int textKey) {
  ControlSpec r;
  r.id = id;
  r.cls = "CRadioButton";
  r.rect = rect;
  r.textKey = textKey;
  r.image = "btn_radiobox.png";
  r.imageCount = 8;
  r.setup = [](MControl& c) { static_cast<CRadioButton&>(c).SetGroupName(kExitGroup); };
  return r;
}
}  // namespace

std::vector<ControlSpec> CloseWindowTipDlg::Rows(int w, int h) {
  std::vector<ControlSpec> rows;
  ControlSpec caption;
  caption.id = 30;
  caption.cls = "MText";
  caption.layer = Layer::kArea;
  caption.rect = CRect(w / 2 - 130, 5, w / 2 + 130, 35);
  caption.textKey = kTextCaption;
  caption.align = ALIGN_CENTER | VALIGN_CENTER;
  rows.push_back(caption);
  rows.push_back(Radio(kCloseTipHideId, CRect(30, 60, 355, 90), kTextHide));
  rows.push_back(Radio(kCloseTipExitId, CRect(30, 95, 355, 125), kTextExit));
  ControlSpec confirm;
  confirm.id = kCloseTipConfirmId;
  confirm.cls = "MButton";
  confirm.rect = CRect(w - 120, h - 50, w - 20, h - 20);
  confirm.textKey = kTextConfirm;
  confirm.image = "btn_apply.png";
  confirm.imageCount = 4;
  rows.push_back(confirm);
  return rows;
}

void CloseWindowTipDlg::InitUI(CRect client) {
  auto made = BuildControls(HostOf(*this, LanguageText), Rows(client.Width(), client.Height()));
  m_hide = dynamic_cast<CRadioButton*>(made[1]);
  m_exit = dynamic_cast<CRadioButton*>(made[2]);
  if (m_hide) m_hide->SetCheck(1);
}

int CloseWindowTipDlg::OnInitDialog() {
  int result = MDialog::OnInitDialog();
  const bool exit = ReadSetting(platform::kSettingExitMode) == kExitModeExit;
  if (m_exit && m_hide) (exit ? m_exit : m_hide)->SetCheck(1);
  return result;
}

LRESULT CloseWindowTipDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  if (id == kCloseTipConfirmId && code == NOTIFY_CLICK) {
    const bool hide = m_hide && m_hide->GetCheck();
    WriteSetting(platform::kSettingExitMode, hide ? "1" : "2");
    DoOK();
  }
  return 0;
}

void ShowCloseTipDialog(HWND owner) {
  CloseWindowTipDlg dialog;
  if (!dialog.Create(owner, kCloseTipTitle, 0x96000000, WS_EX_TOPMOST, CRect(0, 0, 360, 200))) return;
  dialog.CenterWindow();
  dialog.ShowModal(SW_SHOW);
}

}  // namespace keltrane::ui
