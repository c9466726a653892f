// CRadioButton: check-box frames with group behaviour: checking one unchecks its group.
#include "lumoui/CRadioButton.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CRadioButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CRadioButton(a.title, a.visible, a.enabled); })

CRadioButton::CRadioButton(const char* title, int visible, int enabled) : CCheckButton(title, visible, enabled) {}

int CRadioButton::SetCheck(int check) {
  if (!m_enabled) return m_check;
  int before = m_check;
  CCheckButton::SetCheck(check);
  if (m_check != before) ResetGroupCheck();
  return m_check;
}

int CRadioButton::SetControlCheck(int check) {
  m_check = check ? 1 : 0;
  SetState(Frame(m_enabled ? 0 : 3));
  return m_check;
}

void CRadioButton::ResetGroupCheck() {
  std::vector<MControl*> siblings;
  if (m_parent && m_parent->IsClass("MDialog")) {
    if (m_manager) siblings = m_manager->GetControls();
  } else if (auto* parent = dynamic_cast<MControl*>(m_parent)) {
    siblings = parent->GetControls();
  }
  for (MControl* c : siblings) {
    if (c == this || !c->IsClass("RadioButton")) continue;
    auto* other = static_cast<CRadioButton*>(c);
    if (other->m_group != m_group) continue;
    other->m_check = 0;
    other->m_state = 0;
    other->UpdateControl(0, 0);
  }
}

void CRadioButton::OnClicked() {
  // A click only ever checks: clicking the checked button keeps it checked.
  m_check = 1;
  ResetGroupCheck();
  SendMessageW(NOTIFY_CLICK, 0, 0);
}

void CRadioButton::OnKeyPressed() {
  m_check = 1;
  SetState(Frame(0));
  ResetGroupCheck();
  SendMessageW(NOTIFY_CHECKKEY, 0, m_check);
}

CRect CRadioButton::TitleBox(int frameX, int w, int h, int imageW, CSize text) const {
  CRect outer(frameX + imageW + 8, 2, frameX + w, h + 2);
  CPoint at = MRender::GetOriginPoint(outer.Width(), outer.Height(), text.cx, text.cy, m_hAlign, m_vAlign);
  return CRect(outer.left + at.x, outer.top + at.y, outer.left + at.x + text.cx, outer.top + at.y + text.cy);
}

}  // namespace LumoUI
