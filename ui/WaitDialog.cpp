// The wait dialog: the animated picture, centring on the owner, and the close that may come before the window.
#include "ui/WaitDialog.h"

namespace keltrane::ui {

using namespace LumoUI;

namespace {
constexpr UINT kIdAnimation = 30;
constexpr COLORREF kFill = RGB(0x33, 0x33, 0x33);
}  // namespace

void WaitDlg::InitUI(CRect) {
  SetLayeredWindow(1);
  GetPaintManager().SetBackColor(kFill, kFill);
  if (auto* gif =
          static_cast<CGifPicture*>(CreateControl("CGifPicture", kIdAnimation, CRect(1, 1, 101, 101), "", 1, 1))) {
    gif->SetImage("loading.gif", 1);
    gif->SetRunState(1, 0);
    gif->AddMTimer();
  }
  SetMTimer(10);
  EnableWndDrag(1);
}

void WaitDialogSlot::Arm() {
  std::lock_guard lock(m_mutex);
  m_closePending = false;
}

void WaitDialogSlot::Show(HWND owner) {
  CRect ownerRect;
  if (MWindow* window = GetWindowObject(owner)) window->GetWindowRect(&ownerRect);
  const int left = ownerRect.left + (ownerRect.Width() - kWaitDialogSize) / 2;
  const int top = ownerRect.top + (ownerRect.Height() - kWaitDialogSize) / 2;
  WaitDlg* dialog = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (m_current) m_current->DestroyWindow();
    m_current = std::make_unique<WaitDlg>();
    if (m_closePending) return;  // the task has run already
    dialog = m_current.get();
    if (!dialog->Create(owner, kWaitDialogTitle, 0x96000000, 0x80 | WS_EX_TOPMOST,
                        CRect(left, top, left + kWaitDialogSize, top + kWaitDialogSize)))
      return;
  }
  dialog->ShowModal(SW_SHOW);
}

void WaitDialogSlot::Close() {
  std::lock_guard lock(m_mutex);
  if (m_current && m_current->GetSafeHwnd()) {
    m_current->DoOK();  // posts: the window thread closes it
  } else {
    m_closePending = true;
  }
}

bool WaitDialogSlot::IsOpen() {
  std::lock_guard lock(m_mutex);
  return m_current && IsWindow(m_current->GetSafeHwnd());
}

}  // namespace keltrane::ui
