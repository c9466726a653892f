// MListBox: the mouse reports of the older list; everything else is DListBox's.
#include "lumoui/MListBox.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MListBox, FACTORY_WINDOW | FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  auto* list = new MListBox();
  // Like every panel, the list takes only the visible flag.
  list->SetControlVisible(a.visible ? 1 : 0);
  return list;
})

MListBox::MListBox() {
  m_rowHeight = 30;
  m_editBackColor = 0x222222;
  m_dblClk = 1;  // a second press arrives as a double click
}

int MListBox::SetEditImage(const char*, int) { return 0; }

int MListBox::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled) return 1;
  int row = RowAt(point);
  m_hover = row;
  if (row >= 0) {
    m_selected = row;
    HideEdit(0);
  }
  SendMessageW(NOTIFY_LBUTTONDOWN, static_cast<WPARAM>(row), 0);
  UpdateControl(1, 0);
  return 1;
}

int MListBox::OnControlLButtonUp(UINT, CPoint point) { return m_rect.PtInRect(point) ? 1 : 0; }

int MListBox::OnControlLButtonDblClk(UINT flags, CPoint point) {
  if (!m_enabled) return 1;
  // The second press selects like the first, then the double click is reported.
  OnControlLButtonDown(flags, point);
  if (RowAt(point) >= 0) SendMessageW(NOTIFY_DBLCLK, static_cast<WPARAM>(m_selected), 0);
  return 1;
}

int MListBox::OnControlRButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  int row = RowAt(point);
  if (row < 0) return m_rect.PtInRect(point) ? 1 : 0;
  if (row != m_selected) {
    m_selected = row;
    UpdateControl(1, 0);
  }
  SendMessageW(NOTIFY_RBUTTONUP, static_cast<WPARAM>(row), 0);
  return 1;
}

}  // namespace LumoUI
