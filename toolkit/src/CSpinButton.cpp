// CSpinButton: numeric rich edit with a range and two picture buttons, reporting NOTIFY_SPIN.
#include "lumoui/CSpinButton.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lumoui/ControlFactory.h"
#include "lumoui/MButton.h"
#include "lumoui/MEdit.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CSpinButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CSpinButton(a.visible, a.enabled); })

namespace {
constexpr int kButtonWidth = 16;

bool ParseDigits(const CString& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  out = std::atoi(text.c_str());
  return true;
}
}  // namespace

void CSpinButton::InitControl(PaintManager* manager) {
  MRichEdit::InitControl(manager);
  if (m_edit) {
    m_edit->SetNumberOnly(1);
    m_edit->SetLimitText(9);
  }
  // The picture buttons; without their pictures they show arrows.
  const struct {
    UINT id;
    const char* image;
    const char* arrow;
  } buttons[] = {{kUpId, "img_spin_up.png", "\u25B2"}, {kDownId, "img_spin_down.png", "\u25BC"}};
  for (const auto& b : buttons) {
    auto* button = static_cast<MButton*>(CreateControl("MButton", b.id, CRect(), "", 1, m_enabled));
    if (!button) continue;
    if (!button->SetImage(b.image, 4)) {
      button->m_fontSize = 7;
      button->SetTitle(b.arrow);
    }
    (b.id == kUpId ? m_up : m_down) = button;
  }
  SetControlRect(m_rect);
  SetCurValue(m_value);
}

CRect CSpinButton::TextArea() const {
  CRect r = m_rect;
  r.right -= kButtonWidth;
  r.DeflateRect(4, 2);
  return r;
}

void CSpinButton::SetControlRect(CRect rect) {
  MRichEdit::SetControlRect(rect);
  int half = rect.Height() / 2;
  if (m_up) m_up->SetControlRect(CRect(rect.right - kButtonWidth, rect.top, rect.right, rect.top + half));
  if (m_down) m_down->SetControlRect(CRect(rect.right - kButtonWidth, rect.top + half, rect.right, rect.bottom));
}

void CSpinButton::SetRange(int low, int high) {
  if (low > high) std::swap(low, high);
  m_min = low;
  m_max = high;
  SetCurValue(m_value);
}

void CSpinButton::SetCurValue(int value) {
  m_value = std::clamp(value, m_min, m_max);
  SetControlTitle(std::to_string(m_value).c_str());
}

void CSpinButton::Change(int value) {
  value = std::clamp(value, m_min, m_max);
  if (value == m_value) return;
  m_value = value;
  MPanel::SendMessageW(NOTIFY_SPIN, 0, 0);
}

int CSpinButton::OnControlScroll(int amount, UINT, CPoint) {
  if (!m_enabled) return 0;
  Change(m_value + (amount > 0 ? 1 : -1));
  SetCurValue(m_value);
  return 1;
}

LRESULT CSpinButton::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if ((id == kUpId || id == kDownId) && code == NOTIFY_CLICK) {
    Change(m_value + (id == kUpId ? 1 : -1));
    SetCurValue(m_value);
    return 0;
  }
  if (id == kUpId || id == kDownId) return 0;
  int typed = 0;
  if (id == kEditId && m_edit && code == NOTIFY_TEXTCHANGE && ParseDigits(m_edit->GetTitle(), typed) &&
      typed >= m_min && typed <= m_max) {
    Change(typed);
  }
  if (id == kEditId && m_edit && code == NOTIFY_EDITEND) {
    // What was typed is settled: out of range goes to the nearest end, nonsense back to the value.
    if (ParseDigits(m_edit->GetTitle(), typed)) Change(typed);
    SetCurValue(m_value);
  }
  return MRichEdit::OnBaseMessage(id, code, wParam, lParam);
}

}  // namespace LumoUI
