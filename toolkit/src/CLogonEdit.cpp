// CLogonEdit: one-line rounded-frame edit.
#include "lumoui/CLogonEdit.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/MEdit.h"

namespace LumoUI {

// Created at window level only.
LUMO_REGISTER_CONTROL(CLogonEdit, FACTORY_WINDOW,
                      [](const ControlArgs& a) -> MControl* { return new CLogonEdit(a.visible, a.enabled); })

void CLogonEdit::InitControl(PaintManager* manager) {
  MEditEx::InitControl(manager);
  if (m_edit) m_edit->SetLimitText(120);
}

CRect CLogonEdit::TextArea() const {
  CRect r = m_rect;
  r.DeflateRect(10, 2);
  return r;
}

void CLogonEdit::EnablePassWord(int enable) {
  if (m_edit) m_edit->EnablePassWord(enable);
}

}  // namespace LumoUI
