// CComboBoxWnd: creation of the drop-down list, picking, and closing on deactivation.
#include "lumoui/CComboBoxWnd.h"

#include "lumoui/CComboBoxList.h"
#include "lumoui/MComboBox.h"
#include "lumoui/Notify.h"

namespace LumoUI {

// A pop-up like the menus: placed where it is asked to be (a window manager would place a managed window
// itself), holding the input while open and closed by a press elsewhere.
CComboBoxWnd::CComboBoxWnd(MComboBox* combo) : m_combo(combo) { m_windowKind = WINDOW_KIND_POPUP; }

CComboBoxWnd::~CComboBoxWnd() {
  // The window goes while this object's overrides still run; it must not report to the combo
  // box, which is deleting this object.
  m_combo = nullptr;
  if (m_hWnd) DestroyWindow();
}

void CComboBoxWnd::InitUI(CRect client) {
  m_pm.SetLayeredWindow(1);
  EnableWndDrag(0);
  CRect r(client.left + 3, client.top + 6, client.right - 3, client.bottom - 6);
  m_list = static_cast<CComboBoxList*>(CreateControl("CComboBoxList", COMBO_LIST_ID, r, "", 1, 1));
}

LRESULT CComboBoxWnd::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id == COMBO_LIST_ID && code == NOTIFY_CLICK && lParam == COMBO_LIST_MARK) {
    if (m_combo) m_combo->OnBaseMessage(0, NOTIFY_CLICK, wParam, COMBO_LIST_MARK);
    PostMessageW(WM_CLOSE);
  }
  return 0;
}

LRESULT CComboBoxWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A click outside the pop-up takes the activation from it: it closes.
  if (msg == WM_ACTIVATE && wParam == 0) PostMessageW(WM_CLOSE);
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    PostMessageW(WM_CLOSE);
    return 0;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

LRESULT CComboBoxWnd::OnDestroy() {
  m_list = nullptr;
  if (m_combo) m_combo->OnBaseMessage(0, COMBO_WND_CLOSED, 0, 0);
  return MDialog::OnDestroy();
}

}  // namespace LumoUI
