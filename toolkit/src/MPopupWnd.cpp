// MPopupWnd: pop-up creation style, closing on deactivation or Escape, translucency, parent reports.
#include "lumoui/MPopupWnd.h"

namespace LumoUI {

MPopupWnd::MPopupWnd() {
  m_windowKind = WINDOW_KIND_POPUP;
  m_colourKey = 0xF1F1F1;
}

MPopupWnd::~MPopupWnd() {
  // Destroy the window while this object's overrides still exist.
  if (m_hWnd) DestroyWindow();
}

int MPopupWnd::OnInitDialog() {
  m_pm.Init(m_hWnd, this);
  m_pm.EnableWndDrag(0);  // a press on an empty spot must not move a pop-up
  SetupBackTranslucent();
  GetClientRect(&m_clientRect);
  InitUI(m_clientRect);
  return 1;
}

LRESULT MPopupWnd::OnCreate(void*) {
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0x06000008);
  ModifyExStyle(0xFFFFFFFF, WS_EX_TOOLWINDOW);
  return 0;
}

LRESULT MPopupWnd::OnNcActivate(int active) {
  if (!active) PostMessageW(WM_CLOSE, 0, 0);
  return 0;
}

LRESULT MPopupWnd::OnKeyDown(UINT vk, UINT, UINT) {
  if (vk == VK_ESCAPE) PostMessageW(WM_CLOSE, 0, 0);
  return 0;
}

const char* MPopupWnd::GetClassNameW() const { return "MPopupWnd"; }

LRESULT MPopupWnd::SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam) {
  return m_parentObject ? m_parentObject->OnBaseMessage(0, code, wParam, lParam) : 0;
}

void MPopupWnd::SetBackTranslucent(COLORREF key, int alpha) {
  m_colourKey = key & 0xFFFFFF;
  m_windowAlpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  SetupBackTranslucent();
}

void MPopupWnd::SetupBackTranslucent() {
  MDialog::SetupBackTranslucent();  // the whole-window alpha
  bool keyed = m_windowAlpha == 255 && m_colourKey != 0xFFFFFF;
  m_pm.SetColorKey(keyed ? m_colourKey : 0xFFFFFFFF);
  if (keyed && !m_pm.IsLayered()) SetLayeredWindow(1);
  InvalidateRect(nullptr, 0);
}

}  // namespace LumoUI
