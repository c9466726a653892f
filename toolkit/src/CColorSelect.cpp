// CColorSelect: seven preset colour buttons in a row and the colour report of a press.
#include "lumoui/CColorSelect.h"

#include "lumoui/CColorButton.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CColorSelect, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CColorSelect(a.visible); })

namespace {
constexpr COLORREF kSelectPresets[CColorSelect::kCount] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                           0xFF00FF, 0xFFFF00, 0xFFFFFF};
}

CColorSelect::CColorSelect(int visible) : MPanel(visible) { SetEnableScroll(0); }

void CColorSelect::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  for (int i = 0; i < kCount; ++i) {
    int x = m_rect.left + i * 25;
    CRect r(x, m_rect.top + 5, x + 20, m_rect.top + 25);
    auto* b = static_cast<CColorButton*>(CreateControl("CColorButton", kFirstId + i, r, "", 1, 1));
    if (!b) continue;
    b->SetColor(kSelectPresets[i]);
    if (i == kCount - 1) {
      b->SetGroupName("clr_palette_group");
      b->SetVisibleBorder(true);
    }
  }
}

CColorButton* CColorSelect::Button(int index) {
  MControl* c = GetControl(kFirstId + index);
  return c && c->IsClass("ColorButton") ? static_cast<CColorButton*>(c) : nullptr;
}

void CColorSelect::SetColorIndex(int index) {
  if (index < -1 || index >= kCount) return;
  for (int i = 0; i < kCount; ++i) {
    if (CColorButton* b = Button(i)) b->SetControlCheck(i == index ? 1 : 0);
  }
}

COLORREF CColorSelect::GetSelectColor() {
  for (int i = 0; i < kCount; ++i) {
    if (CColorButton* b = Button(i); b && b->GetCheck()) return b->GetColor();
  }
  return 0;
}

LRESULT CColorSelect::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (code == NOTIFY_LBUTTONDOWN && id >= kFirstId && id < kFirstId + kCount) {
    for (int i = 0; i < kCount; ++i) {
      CColorButton* b = Button(i);
      if (!b || !b->GetCheck()) continue;
      if (b->GetColor() != 0) MPanel::SendMessageW(NOTIFY_COLOR, i, static_cast<LPARAM>(b->GetColor()));
      break;
    }
  }
  return MPanel::OnBaseMessage(id, code, wParam, lParam);
}

}  // namespace LumoUI
