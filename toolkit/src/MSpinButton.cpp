// MSpinButton: a number edit with two arrow buttons; value kept in range and reported as NOTIFY_SPIN.
#include "lumoui/MSpinButton.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lumoui/ControlFactory.h"
#include "lumoui/MButton.h"
#include "lumoui/MEdit.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MSpinButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MSpinButton(a.visible); })

namespace {
constexpr int kArrowWidth = 16;

// The number in `text`, false when it is empty or not all digits (a leading minus allowed).
bool ParseSignedNumber(const CString& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  out = std::atoi(text.c_str());
  return true;
}
}  // namespace

MSpinButton::MSpinButton(int visible) : MPanel(visible) { SetEnableScroll(0); }

void MSpinButton::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  m_edit = static_cast<MEdit*>(CreateControl("MEdit", kEditId, CRect(), "", 1, m_enabled));
  m_up = static_cast<MButton*>(CreateControl("MButton", kUpId, CRect(), "\u25B2", 1, m_enabled));
  m_down = static_cast<MButton*>(CreateControl("MButton", kDownId, CRect(), "\u25BC", 1, m_enabled));
  for (MButton* arrow : {m_up, m_down}) {
    if (arrow) arrow->m_fontSize = 7;
  }
  if (m_edit) {
    m_edit->SetNumberOnly(1);
    m_edit->SetLimitText(m_limit);
  }
  Layout();
  SetCurValue(m_value);
}

void MSpinButton::Layout() {
  if (!m_edit || !m_up || !m_down) return;
  CRect r = m_rect;
  int half = r.Height() / 2;
  m_edit->SetControlRect(CRect(r.left, r.top, r.right - kArrowWidth, r.bottom));
  m_up->SetControlRect(CRect(r.right - kArrowWidth, r.top, r.right, r.top + half));
  m_down->SetControlRect(CRect(r.right - kArrowWidth, r.top + half, r.right, r.bottom));
}

void MSpinButton::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  Layout();
}

void MSpinButton::SetTextColor(Color colour) {
  MPanel::SetTextColor(colour);
  if (m_edit) m_edit->SetTextColor(colour);
}

int MSpinButton::SetImage(const char* file, int count) {
  int ok = m_edit ? m_edit->SetImage(file, count) : 0;
  for (MButton* arrow : {m_up, m_down}) {
    if (!arrow || !arrow->SetImage(file, count)) continue;
    arrow->SetFrameSize(3);
  }
  return ok;
}

void MSpinButton::SetRange(int low, int high) {
  if (low > high) std::swap(low, high);
  m_min = low;
  m_max = high;
  SetCurValue(m_value);
}

void MSpinButton::SetCurValue(int value) {
  m_value = std::clamp(value, m_min, m_max);
  if (m_edit) m_edit->SetTitle(std::to_string(m_value).c_str());
}

void MSpinButton::SetLimitLength(int length) {
  m_limit = std::max(1, length);
  if (m_edit) m_edit->SetLimitText(m_limit);
}

void MSpinButton::Change(int value) {
  value = std::clamp(value, m_min, m_max);
  if (value == m_value) return;
  m_value = value;
  MPanel::SendMessageW(NOTIFY_SPIN, 0, 0);
}

int MSpinButton::OnControlScroll(int amount, UINT, CPoint) {
  if (!m_enabled) return 0;
  Change(m_value + (amount > 0 ? 1 : -1));
  SetCurValue(m_value);
  return 1;
}

LRESULT MSpinButton::OnBaseMessage(UINT id, UINT code, WPARAM, LPARAM) {
  if ((id == kUpId || id == kDownId) && code == NOTIFY_CLICK) {
    Change(m_value + (id == kUpId ? 1 : -1));
    SetCurValue(m_value);
  } else if (id == kEditId && m_edit) {
    int typed = 0;
    if (code == NOTIFY_TEXTCHANGE && ParseSignedNumber(m_edit->GetTitle(), typed) && typed >= m_min && typed <= m_max) {
      Change(typed);
    } else if (code == NOTIFY_EDITEND) {
      // What was typed is settled: out of range goes to the nearest end, nonsense back to the value.
      if (ParseSignedNumber(m_edit->GetTitle(), typed)) Change(typed);
      SetCurValue(m_value);
    }
    if (code == NOTIFY_EDITBEGIN || code == NOTIFY_EDITEND) MPanel::SendMessageW(code, 0, 0);
  }
  return 0;
}

}  // namespace LumoUI
